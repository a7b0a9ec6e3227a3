#pragma once
// The coin's sliding and impact sounds, on the board's table source, the coin's own source and
// the scene's generic source (silent SoundSources until the audio module plays them).
#include <array>

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/board/Sound.h"

namespace com::quennerbolt::morvantis {

class Environment;

class CoinAudioManager : public engine::Behaviour {
 public:
  AudioClips* sources = nullptr;
  SoundSource* tableAudioSource = nullptr;
  SoundSource* audioSource = nullptr;
  SoundSource* genericAudioSource = nullptr;
  engine::Rigidbody* rbody = nullptr;
  bool onTable = false;
  int nailLayer = -1;
  int wallSound = 0;
  int fieldLayer = -1;
  Environment* environment = nullptr;

  void Awake() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void Pause();

 private:
  SoundSource* Source() const;
};

}  // namespace com::quennerbolt::morvantis
