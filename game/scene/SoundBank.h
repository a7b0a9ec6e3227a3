#pragma once
// The game's sounds, all synthesised at start-up: the whistles, three goal celebrations (a crowd
// swelling with horn and whistle motifs), the heartbeat, the coin's hits on nails, plastic heads
// and wood, its sliding sound and the interface click. Sources of the board, the coin and the
// match name their clips; SoundVoice makes such a named source heard through the engine's audio.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"

namespace engine {
class Scene;
}

namespace com::quennerbolt::morvantis {

class SoundSource;

class SoundBank {
 public:
  // The names every clip is known by.
  static std::vector<std::string> ClipNames();
  // The clip of that name (synthesised on first use), nullptr for an unknown or empty name.
  static std::shared_ptr<engine::AudioClip> Get(const std::string& name);
  // Synthesises every clip now (so the first goal does not stall a frame). Safe on any thread.
  static void Preload();

 private:
  static std::shared_ptr<engine::AudioClip> Make(const std::string& name);
};

// Plays what its object's SoundSource is asked to play: its looping or held clip with the
// source's volume and pitch, and every one-shot (volume clamped to 0..1).
class SoundVoice : public engine::Behaviour {
 public:
  SoundSource* source = nullptr;
  engine::AudioSource* output = nullptr;

  void Awake() override;
  void LateUpdate() override;

 private:
  int seenOneShots_ = 0;
  bool playing_ = false;
  std::string clip_;
};

// Gives every sound source of the scene (inactive ones included) its voice.
void AttachSoundVoices(engine::Scene& scene);

}  // namespace com::quennerbolt::morvantis
