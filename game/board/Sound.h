#pragma once
// The sound sources of the board and the coin. Until the audio module plays them, a source is
// silent: it only keeps what it was last asked to do (clip, volume, pitch, playing, the last
// one-shot), which is what the game reads back and what tests check. The audio module derives
// from SoundSource and overrides the virtual calls to make them heard.
#include <string>

#include "engine/core/GameObject.h"

namespace com::quennerbolt::morvantis {

class SoundSource : public engine::Behaviour {
 public:
  std::string clip;
  bool loop = false;

  virtual void SetVolume(float v) { volume_ = v; }
  float Volume() const { return volume_; }
  virtual void SetPitch(float p) { pitch_ = p; }
  float Pitch() const { return pitch_; }
  virtual void Play() { playing_ = true; }
  virtual void Pause() { playing_ = false; }
  virtual void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Plays `c` once at `volume` over whatever the source plays.
  virtual void PlayOneShot(const std::string& c, float volume) {
    lastOneShot = c;
    lastOneShotVolume = volume;
    ++oneShots;
  }

  // What was played last, for the game's own checks.
  std::string lastOneShot;
  float lastOneShotVolume = 0;
  int oneShots = 0;

 private:
  float volume_ = 1, pitch_ = 1;
  bool playing_ = false;
};

// The scene's holder of the coin's clips (clip names the audio module resolves).
class AudioClips : public engine::Behaviour {
 public:
  std::string coinHitNail = "coin-hit-nail";
  std::string coinHitWood = "coin-hit-wood";
  std::string coinDrag = "coin-drag";
  std::string coinHitPlastic = "coin-hit-plastic";
};

}  // namespace com::quennerbolt::morvantis
