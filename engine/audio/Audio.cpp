/*
 * Makes sound clips from float samples, offers small synthesis and filter functions to create
 * those samples, and plays clips through SDL_mixer or through a silent backend that only keeps
 * time. The audio system chooses the backend when constructed, and sources reach it through a
 * static accessor that falls back to a shared silent one when no system is current. Starting a
 * clip yields an integer voice, with 0 meaning that nothing was started, and the source hands that
 * number back for every later operation. Listener volume and pause are global; a change raises a
 * generation counter, which each source compares in its update before adjusting its voices.
 */
#include "engine/audio/Audio.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

// ---------------- clips and synth ----------------
AudioClip::AudioClip(std::string name, const std::vector<float>& samples, int channels,
                     int sampleRate)
    : name_(std::move(name)),
      pcm_(samples.size()),
      channels_(std::max(1, channels)),
      rate_(std::max(1, sampleRate)) {
  // Samples beyond ±1 are clipped before scaling, since they would not fit 16 bits. The cast
  // truncates towards zero: 0.5 becomes 16383.
  for (size_t i = 0; i < samples.size(); ++i)
    pcm_[i] = static_cast<int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767);
}

// Divides by the same 32767 the constructor multiplies by, so ±1 comes back exactly and other
// values within one 16-bit step: 0.5 returns as about 0.49997.
std::vector<float> AudioClip::samples() const {
  std::vector<float> out(pcm_.size());
  for (size_t i = 0; i < pcm_.size(); ++i) out[i] = pcm_[i] / 32767.0f;
  return out;
}

namespace synth {
namespace {
// Advances the caller's state, relying on unsigned wrap-around, and drops the low 8 bits, which
// are the least random in a generator of this kind. The remaining 24 bits, 0 to 16777215, are
// divided into 0 to 2 and shifted to -1 to 1.
float Rand(uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return ((s >> 8) & 0xffffff) / 8388607.5f - 1.0f;
}
}  // namespace

// Generates a mono wave gliding from one frequency to the other. The seed is taken by value, so
// the same arguments give the same samples, noise included.
std::vector<float> Tone(Wave wave, float from, float to, float seconds, float amplitude, int rate,
                        uint32_t seed) {
  size_t n = static_cast<size_t>(std::max(0.0f, seconds) * rate);
  std::vector<float> out(n);
  double phase = 0;
  // Both ends are raised to at least 1 Hz, because the glide divides by one and takes a power of
  // their ratio.
  from = std::max(1.0f, from);
  to = std::max(1.0f, to);
  for (size_t i = 0; i < n; ++i) {
    // Runs from 0 on the first sample to 1 on the last; a single sample would otherwise divide by
    // zero.
    double t = n > 1 ? static_cast<double>(i) / (n - 1) : 0;
    // Glides by equal ratios, not equal steps, which the ear hears as even: halfway from 440 to
    // 880 Hz is about 622, not 660.
    double f = from * std::pow(static_cast<double>(to) / from, t);
    // Phase is accumulated sample by sample so that the wave stays continuous while the frequency
    // changes. Only its fraction, the position within one cycle, is used below.
    phase += f / rate;
    double p = phase - std::floor(phase);
    float v = 0;
    switch (wave) {
      case Wave::Sine:
        v = static_cast<float>(std::sin(2 * M_PI * p));
        break;
      case Wave::Square:
        v = p < 0.5 ? 1.0f : -1.0f;
        break;
      case Wave::Triangle:
        // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back, crossing 0 at 0.25 and 0.75.
        v = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        break;
      case Wave::Saw:
        v = static_cast<float>(2 * p - 1);
        break;
      case Wave::Noise:
        v = Rand(seed);
        break;
    }
    out[i] = v * amplitude;
  }
  return out;
}

std::vector<float> Noise(float seconds, float amplitude, int rate, uint32_t seed) {
  // The two frequencies are placeholders: the noise branch ignores the phase.
  return Tone(Wave::Noise, 1, 1, seconds, amplitude, rate, seed);
}

// Scales the samples in place: up from 0 to 1 during attack, down to the sustain level during
// decay, then level. With attack 0.1, decay 0.2 and sustain 0.5, the gain at 0.2 s is 1 - 0.5 *
// 0.5 = 0.75.
void ApplyEnvelope(std::vector<float>& s, const Envelope& e, int rate) {
  size_t n = s.size();
  float total = static_cast<float>(n) / rate;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / rate;
    float g;
    if (t < e.attack)
      g = e.attack > 0 ? t / e.attack : 1;
    else if (t < e.attack + e.decay)
      g = 1 - (1 - e.sustain) * ((t - e.attack) / std::max(1e-6f, e.decay));
    else
      g = e.sustain;
    float left = total - t;
    // Release is counted back from the end of the buffer and multiplied onto the other stages, so
    // a sound too short to reach sustain still fades out.
    if (e.release > 0 && left < e.release) g *= std::max(0.0f, left / e.release);
    s[i] *= g;
  }
}

// One-pole filter: the output moves a fixed fraction of the way to each input, so fast changes are
// smoothed. A 1000 Hz cutoff at rate 44100 gives a fraction of about 0.125. The cutoff is held at
// 1 Hz or more to avoid dividing by zero.
void LowPass(std::vector<float>& s, float cutoff, int rate) {
  float rc = 1.0f / (2 * static_cast<float>(M_PI) * std::max(1.0f, cutoff));
  float dt = 1.0f / rate, a = dt / (rc + dt);
  float y = 0;
  for (auto& v : s) {
    y += a * (v - y);
    v = y;
  }
}

// Counterpart of LowPass: it passes on the change between inputs and lets the rest decay, so a
// constant level fades to zero.
void HighPass(std::vector<float>& s, float cutoff, int rate) {
  float rc = 1.0f / (2 * static_cast<float>(M_PI) * std::max(1.0f, cutoff));
  float dt = 1.0f / rate, a = rc / (rc + dt);
  float y = 0, prev = 0;
  for (auto& v : s) {
    y = a * (y + v - prev);
    // The raw input must be saved before v is overwritten with the output, as the next step needs
    // the difference between inputs.
    prev = v;
    v = y;
  }
}

// Adds src to dst from the given offset in seconds, lengthening dst with silence where needed. At
// rate 44100 an offset of 0.5 starts at sample 22050. Sums are not limited here and may pass ±1.
void MixInto(std::vector<float>& dst, const std::vector<float>& src, float gain, float offset,
             int rate) {
  size_t o = static_cast<size_t>(std::max(0.0f, offset) * rate);
  if (dst.size() < o + src.size()) dst.resize(o + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[o + i] += src[i] * gain;
}

// Scales up as well as down so that the loudest sample reaches the given peak. A buffer that is
// practically silent is left alone, since the division would blow up its residue or fail on zero.
void Normalize(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m <= 1e-9f) return;
  for (auto& v : s) v *= peak / m;
}

std::shared_ptr<AudioClip> MakeClip(std::string name, std::vector<float> mono, int rate) {
  return std::make_shared<AudioClip>(std::move(name), mono, 1, rate);
}
}  // namespace synth

// ---------------- silent backend ----------------
namespace {
// Plays nothing but answers as if it did, working out each voice's progress from the real-time
// clock. A finished voice keeps its entry until Stop, so Time then reports the full clip length.
class SilentBackend : public AudioBackend {
 public:
  std::string name() const override { return "silent"; }
  int Play(const std::shared_ptr<AudioClip>& clip, float, float pitch, bool loop) override {
    if (!clip) return 0;
    int id = next_++;
    voices_[id] = Voice{clip->length(), std::max(0.01f, pitch), loop, Now(), 0, false, 0};
    return id;
  }
  void Stop(int v) override { voices_.erase(v); }
  void Pause(int v) override {
    auto it = voices_.find(v);
    // A second pause must not move pausedAt, which would count paused time as played, and a voice
    // that has ended must not come to report itself as paused.
    if (it == voices_.end() || it->second.paused || !Alive(it->second)) return;
    it->second.paused = true;
    it->second.pausedAt = Now();
  }
  void Resume(int v) override {
    auto it = voices_.find(v);
    if (it == voices_.end() || !it->second.paused) return;
    it->second.paused = false;
    it->second.pausedTotal += Now() - it->second.pausedAt;
  }
  void SetVolume(int, float) override {}
  bool IsPlaying(int v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && !it->second.paused && Alive(it->second);
  }
  bool IsPaused(int v) const override {
    auto it = voices_.find(v);
    return it != voices_.end() && it->second.paused;
  }
  float Time(int v) const override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return 0;
    double played = Played(it->second);
    // The length test protects fmod from a zero divisor, for which it returns NaN.
    if (it->second.loop && it->second.length > 0)
      return static_cast<float>(std::fmod(played, it->second.length));
    return static_cast<float>(std::min<double>(played, it->second.length));
  }
  int ActiveVoices() const override {
    int n = 0;
    for (auto& [id, v] : voices_) n += Alive(v) ? 1 : 0;
    return n;
  }

 private:
  struct Voice {
    float length, pitch;
    bool loop;
    double start, pausedTotal;
    bool paused;
    double pausedAt;
  };
  static double Now() { return Time::realtimeSinceStartup(); }
  // Position in clip seconds, frozen at pausedAt during a pause. A voice started at 10, paused
  // from 12 to 15 and asked at 16 with pitch 2 gives (16 - 10 - 3) * 2 = 6.
  double Played(const Voice& v) const {
    double end = v.paused ? v.pausedAt : Now();
    return std::max(0.0, end - v.start - v.pausedTotal) * v.pitch;
  }
  // The small margin absorbs rounding at the end, and makes a clip of zero length count as
  // finished at once. Loops live until stopped.
  bool Alive(const Voice& v) const { return v.loop || Played(v) < v.length - 1e-6; }
  std::map<int, Voice> voices_;
  int next_ = 1;
};

// ---------------- SDL2_mixer backend ----------------
class MixerBackend : public AudioBackend {
 public:
  static constexpr int kRate = 44100;
  // Whether the system offers any sound output to try: a sound server's socket or a sound card.
  // Without one, SDL's drivers would fail one after another, and the ALSA library writes eight
  // lines of errors to the console on the way; the probe lets the silent driver be chosen at once.
  static bool SoundOutputPresent() {
    // A driver chosen through the environment counts as present, so that the probe does not
    // override that choice.
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) return true;
    // With an error code, exists reports an unreadable path as false instead of throwing.
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
      const std::filesystem::path dir(runtime);
      for (const char* socket : {"pulse/native", "pipewire-0"})
        if (std::filesystem::exists(dir / socket, ec)) return true;
    }
    if (std::filesystem::exists("/run/pulse/native", ec)) return true;
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    if (cards && std::getline(cards, line)) return line.find("no soundcards") == std::string::npos;
    return std::filesystem::exists("/dev/snd", ec);
  }

  // Tries the real device first and SDL's dummy driver next, at either of the two points where
  // opening can fail. It returns null only when the dummy fails as well, and the audio system then
  // uses the silent backend.
  static std::unique_ptr<MixerBackend> Open() {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && !SoundOutputPresent()) {
      // Must come before the subsystem is initialised, because SDL reads the variable at that
      // moment.
      SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
      silentByProbe_ = true;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("Audio driver failed (") + SDL_GetError() +
                   "), using the dummy driver");
      SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
      // No sound card: the ALSA open fails. Reopen on SDL's dummy driver so the game still runs.
      Log::Warning(std::string("Cannot open the sound device (") + Mix_GetError() +
                   "), using the dummy driver");
      SDL_AudioQuit();
      if (SDL_AudioInit("dummy") != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Error(std::string("Audio unavailable: ") + Mix_GetError());
        return nullptr;
      }
    }
    // Caps how many sounds play at once; when all 32 channels are busy, Play returns 0.
    Mix_AllocateChannels(32);
    auto b = std::unique_ptr<MixerBackend>(new MixerBackend());
    b->driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
    // Said once: which driver plays, or that nothing will be heard.
    if (b->driver_ == "dummy")
      Log::Info(silentByProbe_ ? "No sound device found: silent (audio driver dummy)"
                               : "Sound device unavailable: silent (audio driver dummy)");
    else
      Log::Info("Audio driver: " + b->driver_);
    // The device may run at another rate or channel count than asked; chunks are made to match.
    int freq = kRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    if (Mix_QuerySpec(&freq, &format, &channels) != 0) {
      b->rate_ = freq;
      b->channels_ = std::max(1, channels);
    }
    return b;
  }
  // Channels are halted first because the mixer reads the chunks' samples while they play. The
  // sample buffers belong to the cache entries and are released after this body, once the device
  // is closed.
  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    for (auto& [k, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::string name() const override { return "sdl-mixer:" + driver_; }
  static inline bool silentByProbe_ = false;
  int Play(const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override {
    if (!clip || clip->sampleCount() == 0) return 0;
    Mix_Chunk* chunk = ChunkFor(clip, pitch);
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) return 0;
    int id = next_++;
    // Takes the channel over from whichever voice had it before; that older number is from now on
    // stale to Channel.
    owner_[ch] = id;
    // Length is stored in real seconds after pitch: a 2 s clip at pitch 2 lasts 1 s.
    voices_[id] = {ch, chunk, clip->length() / std::max(0.01f, pitch), loop, SDL_GetTicks()};
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    return id;
  }
  void Stop(int v) override {
    if (int ch = Channel(v); ch >= 0) Mix_HaltChannel(ch);
    voices_.erase(v);
  }
  void Pause(int v) override {
    if (int ch = Channel(v); ch >= 0) Mix_Pause(ch);
  }
  void Resume(int v) override {
    if (int ch = Channel(v); ch >= 0) Mix_Resume(ch);
  }
  void SetVolume(int v, float volume) override {
    if (int ch = Channel(v); ch >= 0)
      Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
  }
  bool IsPlaying(int v) const override {
    int ch = Channel(v);
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
  }
  bool IsPaused(int v) const override {
    int ch = Channel(v);
    return ch >= 0 && Mix_Paused(ch);
  }
  float Time(int v) const override {
    auto it = voices_.find(v);
    if (it == voices_.end()) return 0;
    float t = (SDL_GetTicks() - it->second.started) / 1000.0f;
    return it->second.loop ? std::fmod(t, std::max(1e-3f, it->second.length))
                           : std::min(t, it->second.length);
  }
  int ActiveVoices() const override { return Mix_Playing(-1); }

 private:
  MixerBackend() = default;
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
    float length;
    bool loop;
    uint32_t started;
  };
  // The channel a voice still owns (a finished channel may be reused by a later voice).
  int Channel(int v) const {
    // A stale number yields -1, which turns Stop, Pause, Resume and SetVolume into no-ops on the
    // mixer. Without the owner test, stopping a long-finished voice could silence a newer one on
    // the same channel.
    auto it = voices_.find(v);
    if (it == voices_.end()) return -1;
    auto o = owner_.find(it->second.channel);
    if (o == owner_.end() || o->second != v) return -1;
    if (Mix_GetChunk(it->second.channel) != it->second.chunk) return -1;
    return it->second.channel;
  }
  // Returns the clip resampled for the device, converting it on first use for each pitch. Pitch is
  // limited to 0.05 to 8 and rounded to hundredths, so 1.231 and 1.234 share the entry for 123.
  Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip, float pitch) {
    int p = static_cast<int>(std::lround(std::clamp(pitch, 0.05f, 8.0f) * 100));
    auto key = std::make_pair(clip.get(), p);
    auto it = chunks_.find(key);
    // The key holds a bare address, which a new clip can inherit after the old one is freed. The
    // weak pointer tells them apart, and a leftover entry is dropped and rebuilt.
    if (it != chunks_.end() && it->second.owner.lock() == clip) return it->second.chunk;
    if (it != chunks_.end()) {
      Mix_FreeChunk(it->second.chunk);
      chunks_.erase(it);
    }
    // Resample to the device rate, applying the pitch as a playback-rate change; stereo out.
    double step = static_cast<double>(clip->frequency()) / rate_ * (p / 100.0);
    size_t inN = clip->sampleCount();
    size_t outN = static_cast<size_t>(inN / step);
    Entry e;
    e.owner = clip;
    e.pcm.resize(outN * channels_);
    const auto& s = clip->pcm();
    int ch = clip->channels();
    for (size_t i = 0; i < outN; ++i) {
      double x = i * step;
      // Blends the two nearest frames: at x = 2.25, frame 2 weighs 0.75 and frame 3 weighs 0.25.
      // Both indices stop at the last frame, so the end of the clip is not read past.
      size_t i0 = std::min(static_cast<size_t>(x), inN - 1);
      size_t i1 = std::min(i0 + 1, inN - 1);
      float f = static_cast<float>(x - i0);
      for (int c = 0; c < channels_; ++c) {
        // Device channels the clip lacks repeat its last one, so mono is heard on both sides.
        int sc = std::min(c, ch - 1);
        float v = s[i0 * ch + sc] * (1 - f) + s[i1 * ch + sc] * f;
        e.pcm[i * channels_ + c] = static_cast<int16_t>(std::clamp(v, -32767.0f, 32767.0f));
      }
    }
    // The chunk points into pcm without copying it, so the vector must neither be resized nor
    // freed while the chunk exists. The size is in bytes, two per sample.
    e.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(e.pcm.data()),
                                static_cast<Uint32>(e.pcm.size() * 2));
    auto& slot = chunks_[key];
    // Moving keeps the vector's heap buffer where it is, so the chunk's pointer stays valid; a
    // copy would leave it pointing at freed memory.
    slot = std::move(e);
    return slot.chunk;
  }
  struct Entry {
    std::weak_ptr<AudioClip> owner;
    std::vector<int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<std::pair<const AudioClip*, int>, Entry> chunks_;
  std::map<int, Voice> voices_;
  // Channel to the voice that last started on it.
  std::map<int, int> owner_;
  int next_ = 1;
  std::string driver_;
  int rate_ = kRate;
  int channels_ = 2;
};

// Stands in when no audio system is current, so sources can call a backend without testing for
// one. Voices are numbered per backend, so a number has meaning only to the one that gave it.
SilentBackend& SharedSilent() {
  static SilentBackend b;
  return b;
}

// Shared by all sources. The generation rises on a change, so sources need not be registered
// anywhere to notice it.
struct ListenerState {
  float volume = 1;
  bool paused = false;
  uint64_t generation = 1;
};
ListenerState& LS() {
  static ListenerState s;
  return s;
}
}  // namespace

// ---------------- system ----------------
AudioSystem::AudioSystem(Engine& engine, AudioBackendKind kind) : engine_(engine) {
  if (kind == AudioBackendKind::Device) backend_ = MixerBackend::Open();
  if (!backend_) backend_ = std::make_unique<SilentBackend>();
  Log::Info("Audio backend: " + backend_->name());
  current_ = this;
  engine_.AddSubsystem(this);
}

AudioSystem::~AudioSystem() {
  engine_.RemoveSubsystem(this);
  // Cleared only if still current, so destroying an older system does not disconnect a newer one.
  if (current_ == this) current_ = nullptr;
}

AudioBackend& AudioSystem::Backend() {
  if (current_) return *current_->backend_;
  return SharedSilent();
}

void AudioSystem::EndFrame() {}

float AudioListener::volume() { return LS().volume; }
void AudioListener::SetVolume(float v) {
  LS().volume = std::clamp(v, 0.0f, 1.0f);
  LS().generation++;
}
bool AudioListener::pause() { return LS().paused; }
void AudioListener::SetPause(bool p) {
  if (LS().paused == p) return;
  LS().paused = p;
  LS().generation++;
}
uint64_t AudioListener::generation() { return LS().generation; }

// ---------------- source ----------------
float AudioSource::EffectiveVolume(float scale) const {
  if (mute) return 0;
  // The source's own part is clamped before the listener's is applied: volume 0.8 with scale 2
  // counts as 1, and a listener at 0.5 makes it 0.5.
  return std::clamp(volume * scale, 0.0f, 1.0f) * AudioListener::volume();
}

// Restarts the source's main voice; one-shots already sounding are left to finish. Pitch and loop
// are handed over here, and later changes to them wait for the next Play.
void AudioSource::Play() {
  auto& b = AudioSystem::Backend();
  if (voice_) b.Stop(voice_);
  voice_ = 0;
  pausedByUser_ = false;
  if (!clip) {
    Log::Warning("AudioSource on '" + gameObject().name + "' has no clip to play");
    return;
  }
  voice_ = b.Play(clip, EffectiveVolume(), pitch, loop);
  appliedVolume_ = EffectiveVolume();
  appliedGeneration_ = AudioListener::generation();
  // Under a paused listener the voice is started and held at once, so that it begins when the
  // listener resumes.
  if (voice_ && AudioListener::pause()) b.Pause(voice_);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float scale) {
  if (!oneShot) return;
  auto& b = AudioSystem::Backend();
  // Drops finished one-shots before adding another, which keeps the list short. Paused ones are
  // neither playing nor finished and must stay, or Update could not resume them.
  oneShots_.erase(
      std::remove_if(oneShots_.begin(), oneShots_.end(),
                     [&](auto& v) { return !b.IsPlaying(v.first) && !b.IsPaused(v.first); }),
      oneShots_.end());
  int v = b.Play(oneShot, EffectiveVolume(scale), pitch, false);
  // The scale is kept beside the voice because Update needs it to recompute the volume.
  if (v) oneShots_.push_back({v, scale});
}

void AudioSource::Pause() {
  if (!voice_) return;
  AudioSystem::Backend().Pause(voice_);
  // Records that this source was paused by request, so that lifting the listener's pause does not
  // restart it.
  pausedByUser_ = true;
}

void AudioSource::UnPause() {
  if (!voice_) return;
  pausedByUser_ = false;
  // While the listener is paused only the flag is cleared; Update resumes the voice once the
  // listener does.
  if (!AudioListener::pause()) AudioSystem::Backend().Resume(voice_);
}

void AudioSource::Stop() {
  auto& b = AudioSystem::Backend();
  if (voice_) b.Stop(voice_);
  voice_ = 0;
  pausedByUser_ = false;
  for (auto& [v, s] : oneShots_) b.Stop(v);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const { return voice_ && AudioSystem::Backend().IsPlaying(voice_); }
bool AudioSource::isPaused() const { return voice_ && AudioSystem::Backend().IsPaused(voice_); }
float AudioSource::time() const { return voice_ ? AudioSystem::Backend().Time(voice_) : 0.0f; }
int AudioSource::oneShotsPlaying() const {
  int n = 0;
  for (auto& [v, s] : oneShots_) n += AudioSystem::Backend().IsPlaying(v) ? 1 : 0;
  return n;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
  auto& b = AudioSystem::Backend();
  uint64_t gen = AudioListener::generation();
  float v = EffectiveVolume();
  // Backend calls are made only after a change. Listener changes show in the generation, and
  // changes to the source's own volume or mute show in the computed value.
  if (gen != appliedGeneration_ || v != appliedVolume_) {
    if (voice_) {
      b.SetVolume(voice_, v);
      if (AudioListener::pause())
        b.Pause(voice_);
      else if (!pausedByUser_)
        b.Resume(voice_);
    }
    // One-shots follow the listener's pause alone; Pause on the source does not touch them, so
    // pausedByUser_ is not consulted.
    for (auto& [ov, s] : oneShots_) {
      b.SetVolume(ov, EffectiveVolume(s));
      if (AudioListener::pause())
        b.Pause(ov);
      else
        b.Resume(ov);
    }
    appliedGeneration_ = gen;
    appliedVolume_ = v;
  }
}

}  // namespace engine
