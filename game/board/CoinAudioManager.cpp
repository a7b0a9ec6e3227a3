/*
 * Turns the coin's motion and contacts into sound. Awake finds the sources and starts the table's
 * drag clip as a silent loop; from then on Update just moves that loop's volume and pitch, while
 * collisions play one-shot hits. The contact callbacks share onTable with Update, so the drag is
 * heard only while the coin touches the field and lies flat.
 */
#include "game/board/CoinAudioManager.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/board/Environment.h"

namespace com::quennerbolt::morvantis {

void CoinAudioManager::Awake() {
  engine::Scene& scene = gameObject().scene();
  sources = scene.FindObjectOfType<AudioClips>(true);
  if (auto* g = scene.Find("GenericAudioSource"))
    genericAudioSource = g->GetComponent<SoundSource>();
  audioSource = GetComponent<SoundSource>();
  rbody = GetComponent<engine::Rigidbody>();
  environment = scene.FindObjectOfType<Environment>(true);
  // FieldSource is filled by Field::Initialize, so both objects are initialised before it is read.
  // Each returns at once on a repeated call, so another object may have done it first.
  if (environment) {
    environment->Initialize();
    if (environment->Field) {
      environment->Field->Initialize();
      tableAudioSource = environment->Field->FieldSource;
    }
  }
  if (tableAudioSource) {
    if (sources) tableAudioSource->clip = sources->coinDrag;
    tableAudioSource->loop = true;
    tableAudioSource->SetVolume(0);
    tableAudioSource->Play();
  }
  nailLayer = engine::LayerMask::NameToLayer("Nail");
  wallSound = engine::LayerMask::GetMask({"Objective", "Wall", "Backwall", "Field"});
  fieldLayer = engine::LayerMask::NameToLayer("Field");
}

void CoinAudioManager::Update() {
  if (engine::Time::timeScale() <= 0 || !tableAudioSource || !rbody) return;
  float a = std::fmod(gameObject().transform().eulerAngles().x, 360.0f);
  if (a < 0) a += 360.0f;
  // Within 2 degrees of 90 or 270 the coin lies on a face. A tilt of -90 has become 270 above.
  bool flat = (a >= 268 && a <= 272) || (a >= 88 && a <= 92);
  if (onTable && flat) {
    float v = glm::length(rbody->velocity());
    tableAudioSource->SetVolume(std::min(v, 10.0f) / 10.0f);
    // The two branches meet at speed 3, where 1 + 3/15 is also 1.2. Pitch then rises to 2.0 at
    // speed 15, while volume is already full at 10.
    tableAudioSource->SetPitch(v < 3 ? 1.2f : 1.0f + std::min(v, 15.0f) / 15.0f);
  } else {
    tableAudioSource->SetVolume(0);
  }
}

SoundSource* CoinAudioManager::Source() const {
  if (audioSource && audioSource->isActiveAndEnabled()) return audioSource;
  return genericAudioSource;
}

void CoinAudioManager::OnCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject) return;
  int layer = collision.gameObject->layer;
  float speed = glm::length(collision.relativeVelocity);
  if (layer == nailLayer) {
    if (auto* s = Source()) {
      bool plastic = collision.gameObject->CompareTag("Plastic");
      std::string clip =
          sources ? (plastic ? sources->coinHitPlastic : sources->coinHitNail) : std::string();
      s->PlayOneShot(clip, speed * 0.125f);
    }
  } else if (layer >= 0 && (wallSound & (1 << layer))) {
    if (auto* s = Source())
      s->PlayOneShot(sources ? sources->coinHitWood : std::string(), speed * 0.25f);
  }
  // Kept outside the chain above because the field is also in wallSound: landing on it plays the
  // wood hit and starts the drag.
  if (layer == fieldLayer) onTable = true;
}

void CoinAudioManager::OnCollisionExit(const engine::Collision& collision) {
  if (collision.gameObject && collision.gameObject->layer == fieldLayer) onTable = false;
}

void CoinAudioManager::Pause() {
  if (tableAudioSource) tableAudioSource->SetVolume(0);
}

}  // namespace com::quennerbolt::morvantis
