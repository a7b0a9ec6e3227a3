#pragma once
// Sound: clips of PCM samples (made in code with the synth helpers), sources that play them on the
// object they sit on, and the listener's global volume. The device backend mixes through
// SDL2_mixer; the silent backend plays nothing but keeps every voice's state (playing until its
// clip's length has passed in real time), so headless runs and tests behave like the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"

namespace engine {

class AudioClip {
 public:
  // `samples` in -1..1 (beyond is clipped), kept as 16-bit PCM, as the sound device plays them:
  // half the memory of floats.
  AudioClip(std::string name, const std::vector<float>& samples, int channels = 1,
            int sampleRate = 44100);
  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return rate_; }
  // Interleaved 16-bit samples.
  const std::vector<int16_t>& pcm() const { return pcm_; }
  // Interleaved samples in -1..1 (made from the 16-bit ones).
  std::vector<float> samples() const;
  size_t sampleCount() const { return channels_ ? pcm_.size() / channels_ : 0; }
  float length() const { return rate_ ? static_cast<float>(sampleCount()) / rate_ : 0.0f; }

 private:
  std::string name_;
  std::vector<int16_t> pcm_;
  int channels_;
  int rate_;
};

// Small synthesiser for sound effects.
namespace synth {
enum class Wave { Sine, Square, Triangle, Saw, Noise };
struct Envelope {
  float attack = 0.005f;  // seconds to full level
  float decay = 0.05f;    // seconds down to the sustain level
  float sustain = 0.7f;   // level
  float release = 0.1f;   // seconds of fade at the end
};
// A tone whose frequency glides exponentially from `from` to `to` Hz over `seconds`.
std::vector<float> Tone(Wave wave, float from, float to, float seconds, float amplitude = 0.5f,
                        int rate = 44100, uint32_t seed = 1);
std::vector<float> Noise(float seconds, float amplitude = 0.5f, int rate = 44100,
                         uint32_t seed = 1);
void ApplyEnvelope(std::vector<float>& s, const Envelope& env, int rate = 44100);
// One-pole filters.
void LowPass(std::vector<float>& s, float cutoffHz, int rate = 44100);
void HighPass(std::vector<float>& s, float cutoffHz, int rate = 44100);
// Adds `src` × gain into `dst` starting at `offsetSeconds`, growing dst as needed.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, float gain = 1,
             float offsetSeconds = 0, int rate = 44100);
// Scales so the largest magnitude is `peak`.
void Normalize(std::vector<float>& s, float peak = 0.9f);
std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> mono, int rate = 44100);
}  // namespace synth

// Where voices go.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string name() const = 0;
  // Starts a voice; returns its id (> 0), or 0 when it could not start.
  virtual int Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch,
                   bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Pause(int voice) = 0;
  virtual void Resume(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) const = 0;  // false while paused
  virtual bool IsPaused(int voice) const = 0;
  // Seconds played of the voice's clip.
  virtual float Time(int voice) const = 0;
  virtual int ActiveVoices() const = 0;
};

enum class AudioBackendKind { Silent, Device };

// The audio loop subsystem: owns the backend. With no AudioSystem alive, sources use a shared
// silent backend.
class AudioSystem : public Subsystem {
 public:
  // `Device` opens the sound device through SDL2_mixer; when the machine has no sound card it falls
  // back to SDL's dummy driver, and when even that fails, to the silent backend.
  AudioSystem(Engine& engine, AudioBackendKind kind);
  ~AudioSystem() override;
  static AudioSystem* Current() { return current_; }
  AudioBackend& backend() { return *backend_; }
  // The backend sources use: the current system's, else the shared silent one.
  static AudioBackend& Backend();
  void EndFrame() override;

 private:
  static inline AudioSystem* current_ = nullptr;
  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
};

// The global listener volume (0..1) and pause, applied to every source.
class AudioListener : public Behaviour {
 public:
  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool paused);
  // Bumped on every change, so sources refresh their voices.
  static uint64_t generation();
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;  // playback rate: 2 plays an octave higher and twice as fast
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  // Starts the clip from the beginning (restarting it when it plays).
  void Play();
  // Plays `oneShot` over whatever plays; it is not the source's clip, so isPlaying ignores it.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  void Pause();
  void UnPause();
  // Stops the clip and every one-shot of this source.
  void Stop();
  bool isPlaying() const;
  bool isPaused() const;
  float time() const;
  int oneShotsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  float EffectiveVolume(float scale = 1.0f) const;
  int voice_ = 0;
  std::vector<std::pair<int, float>> oneShots_;  // voice, volume scale
  float appliedVolume_ = -1;
  uint64_t appliedGeneration_ = 0;
  bool pausedByUser_ = false;
};

}  // namespace engine
