#include "game/scene/SoundBank.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Scene.h"
#include "game/board/Sound.h"

namespace com::quennerbolt::morvantis {

namespace synth = engine::synth;
using Samples = std::vector<float>;

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.28318530718f;

Samples Silence(float seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0f); }

// A small deterministic generator, so the clips are the same at every start.
struct Rng {
  uint32_t s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
  }
};

Samples BandNoise(float seconds, float low, float high, float amplitude, uint32_t seed) {
  Samples s = synth::Noise(seconds, amplitude, kRate, seed);
  synth::HighPass(s, low, kRate);
  synth::LowPass(s, high, kRate);
  synth::LowPass(s, high * 1.5f, kRate);
  return s;
}

// Shapes a clip with a curve over its normalised time.
template <class F>
void Shape(Samples& s, F curve) {
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) s[i] *= curve(n > 1 ? static_cast<float>(i) / (n - 1) : 0.0f);
}

// A pea whistle: a bright tone trilled by the pea (fast frequency and level wobble) with breath.
Samples PeaWhistle(float seconds, float pitch, uint32_t seed) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  Samples out(n);
  Rng r{seed};
  double phase = 0;
  float breath = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float trill = std::sin(kTau * 34.0f * t);
    float f = pitch * (1.0f + 0.035f * trill);
    phase += f / kRate;
    float tone = std::sin(kTau * static_cast<float>(phase)) +
                 0.18f * std::sin(2 * kTau * static_cast<float>(phase));
    breath = breath * 0.7f + r.Next() * 0.3f;
    float level = 0.75f + 0.25f * trill;
    out[i] = (tone * level + breath * 0.25f) * 0.5f;
  }
  synth::ApplyEnvelope(out, {0.015f, 0.04f, 0.85f, std::min(0.08f, seconds * 0.3f)}, kRate);
  return out;
}

// An air horn: detuned saws of a chord through a low-pass, with a swell.
Samples Horn(float seconds, std::initializer_list<float> notes, uint32_t seed) {
  Samples out;
  uint32_t k = seed;
  for (float f : notes) {
    synth::MixInto(out, synth::Tone(synth::Wave::Saw, f, f * 0.995f, seconds, 0.22f, kRate, k++), 1,
                   0, kRate);
    synth::MixInto(out,
                   synth::Tone(synth::Wave::Saw, f * 1.006f, f * 1.0f, seconds, 0.16f, kRate, k++),
                   1, 0, kRate);
  }
  synth::LowPass(out, 1800, kRate);
  synth::ApplyEnvelope(out, {0.04f, 0.1f, 0.85f, 0.12f}, kRate);
  return out;
}

// A crowd roar that swells and fades: many band-limited noises with slow, uneven level changes.
Samples Crowd(float seconds, float peakAt, uint32_t seed) {
  Samples out = BandNoise(seconds, 250, 1400, 0.5f, seed);
  Samples high = BandNoise(seconds, 1200, 3800, 0.25f, seed + 7);
  synth::MixInto(out, high, 1, 0, kRate);
  Rng r{seed * 3 + 1};
  float wobble[8];
  for (float& w : wobble) w = 0.5f + 0.5f * r.Next();
  Shape(out, [&](float u) {
    float swell = u < peakAt ? std::pow(u / peakAt, 1.6f)
                             : std::pow(1.0f - (u - peakAt) / (1.0f - peakAt), 1.3f);
    float t = u * seconds;
    float chant = 1.0f + 0.18f * std::sin(kTau * 2.1f * t + wobble[0] * 6) +
                  0.12f * std::sin(kTau * 3.7f * t + wobble[1] * 6);
    return (0.12f + 0.88f * swell) * chant;
  });
  return out;
}

Samples Celebration(int variant) {
  const float length = 4.2f;
  Samples out = Crowd(length, variant == 1 ? 0.3f : 0.4f, 100 + variant * 17);
  switch (variant) {
    case 0:  // two blasts of an air horn over the roar
      synth::MixInto(out, Horn(0.55f, {233.1f, 293.7f, 349.2f}, 11), 0.9f, 0.35f, kRate);
      synth::MixInto(out, Horn(0.9f, {233.1f, 293.7f, 349.2f}, 13), 0.9f, 1.1f, kRate);
      break;
    case 1:  // the referee's trill, then a rising trumpet call
      synth::MixInto(out, PeaWhistle(0.5f, 2900, 5), 0.6f, 0.2f, kRate);
      {
        const float notes[] = {392.0f, 523.3f, 659.3f, 784.0f};
        float at = 0.9f;
        for (int i = 0; i < 4; ++i) {
          float len = i == 3 ? 0.7f : 0.18f;
          Samples n =
              synth::Tone(synth::Wave::Square, notes[i], notes[i], len, 0.18f, kRate, 20 + i);
          synth::LowPass(n, 2500, kRate);
          synth::ApplyEnvelope(n, {0.01f, 0.05f, 0.8f, 0.06f}, kRate);
          synth::MixInto(out, n, 1, at, kRate);
          at += len + 0.04f;
        }
      }
      break;
    default:  // a long low horn and whistles from the stands
      synth::MixInto(out, Horn(1.6f, {146.8f, 220.0f}, 31), 0.8f, 0.3f, kRate);
      for (int i = 0; i < 3; ++i)
        synth::MixInto(out, PeaWhistle(0.22f, 3100 + i * 150, 40 + i), 0.35f, 2.0f + i * 0.35f,
                       kRate);
      break;
  }
  synth::ApplyEnvelope(out, {0.05f, 0.1f, 1.0f, 0.6f}, kRate);
  synth::Normalize(out, 0.85f);
  return out;
}

// One heartbeat: the deep "lub" and a softer "dub", then silence up to the next beat (looped).
Samples HeartBeat() {
  Samples out = Silence(0.85f);
  auto thump = [](float f, float len, float amp) {
    Samples s = synth::Tone(synth::Wave::Sine, f, f * 0.55f, len, amp, kRate, 1);
    synth::ApplyEnvelope(s, {0.004f, 0.05f, 0.4f, len * 0.6f}, kRate);
    synth::LowPass(s, 400, kRate);
    return s;
  };
  synth::MixInto(out, thump(70, 0.16f, 0.95f), 1, 0.0f, kRate);
  synth::MixInto(out, thump(58, 0.14f, 0.65f), 1, 0.22f, kRate);
  out.resize(static_cast<size_t>(0.85f * kRate));
  synth::Normalize(out, 0.9f);
  return out;
}

// The coin on a metal nail: a short bright ring of inharmonic partials.
Samples NailHit() {
  Samples out;
  const float partials[] = {2350, 3720, 5410, 7930};
  const float amps[] = {0.5f, 0.35f, 0.25f, 0.15f};
  for (int i = 0; i < 4; ++i) {
    Samples p =
        synth::Tone(synth::Wave::Sine, partials[i], partials[i] * 0.998f, 0.32f, amps[i], kRate, 1);
    float decay = 14.0f + i * 9.0f;
    Shape(p, [&](float u) { return std::exp(-decay * u * 0.32f); });
    synth::MixInto(out, p, 1, 0, kRate);
  }
  Samples click = BandNoise(0.01f, 2000, 9000, 0.5f, 3);
  synth::MixInto(out, click, 1, 0, kRate);
  synth::ApplyEnvelope(out, {0.0005f, 0.01f, 1.0f, 0.05f}, kRate);
  synth::Normalize(out, 0.8f);
  return out;
}

// The coin on a plastic head: a dull tick.
Samples PlasticHit() {
  Samples out = BandNoise(0.05f, 600, 3500, 0.7f, 9);
  Samples body = synth::Tone(synth::Wave::Triangle, 1250, 900, 0.06f, 0.4f, kRate, 1);
  synth::MixInto(out, body, 1, 0, kRate);
  Shape(out, [](float u) { return std::exp(-6.0f * u); });
  synth::ApplyEnvelope(out, {0.0005f, 0.01f, 1.0f, 0.02f}, kRate);
  synth::Normalize(out, 0.75f);
  return out;
}

// The coin on wood: a hollow knock.
Samples WoodHit() {
  Samples out = synth::Tone(synth::Wave::Sine, 240, 170, 0.12f, 0.7f, kRate, 1);
  synth::MixInto(out, synth::Tone(synth::Wave::Sine, 620, 480, 0.07f, 0.35f, kRate, 1), 1, 0,
                 kRate);
  synth::MixInto(out, BandNoise(0.03f, 300, 2500, 0.5f, 4), 1, 0, kRate);
  Shape(out, [](float u) { return std::exp(-5.0f * u); });
  synth::ApplyEnvelope(out, {0.0008f, 0.01f, 1.0f, 0.03f}, kRate);
  synth::Normalize(out, 0.8f);
  return out;
}

// The coin sliding on the board: a steady soft rasp, made to loop without a seam.
Samples Slide() {
  const float seconds = 1.5f;
  Samples out = BandNoise(seconds + 0.2f, 180, 1600, 0.6f, 21);
  Shape(out, [&](float u) { return 0.85f + 0.15f * std::sin(kTau * 9.0f * u * seconds + 0.3f); });
  // Cross-fade the tail into the head.
  const size_t n = static_cast<size_t>(seconds * kRate), fade = static_cast<size_t>(0.2f * kRate);
  Samples loop(out.begin(), out.begin() + static_cast<long>(n));
  for (size_t i = 0; i < fade; ++i) {
    float w = static_cast<float>(i) / fade;
    loop[i] = loop[i] * w + out[n + i] * (1 - w);
  }
  synth::Normalize(loop, 0.7f);
  return loop;
}

Samples Click() {
  Samples s = synth::Tone(synth::Wave::Triangle, 880, 520, 0.08f, 0.5f, kRate, 1);
  synth::ApplyEnvelope(s, {0.002f, 0.03f, 0.3f, 0.04f}, kRate);
  return s;
}

std::mutex& BankMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::shared_ptr<engine::AudioClip>>& Clips() {
  static std::map<std::string, std::shared_ptr<engine::AudioClip>> clips;
  return clips;
}

}  // namespace

std::vector<std::string> SoundBank::ClipNames() {
  return {"whistle-short",
          "whistle-final",
          "goal-celebration-1",
          "goal-celebration-2",
          "goal-celebration-3",
          "heartbeat",
          "coin-hit-nail",
          "coin-hit-plastic",
          "coin-hit-wood",
          "coin-drag",
          "ui-click"};
}

std::shared_ptr<engine::AudioClip> SoundBank::Make(const std::string& name) {
  Samples s;
  if (name == "whistle-short")
    s = PeaWhistle(0.42f, 2800, 1);
  else if (name == "whistle-final") {
    synth::MixInto(s, PeaWhistle(0.28f, 2800, 2), 1, 0.0f, kRate);
    synth::MixInto(s, PeaWhistle(0.28f, 2800, 3), 1, 0.4f, kRate);
    synth::MixInto(s, PeaWhistle(1.1f, 2750, 4), 1, 0.8f, kRate);
  } else if (name == "goal-celebration-1")
    s = Celebration(0);
  else if (name == "goal-celebration-2")
    s = Celebration(1);
  else if (name == "goal-celebration-3")
    s = Celebration(2);
  else if (name == "heartbeat")
    s = HeartBeat();
  else if (name == "coin-hit-nail")
    s = NailHit();
  else if (name == "coin-hit-plastic")
    s = PlasticHit();
  else if (name == "coin-hit-wood")
    s = WoodHit();
  else if (name == "coin-drag")
    s = Slide();
  else if (name == "ui-click")
    s = Click();
  else
    return nullptr;
  return synth::MakeClip(name, std::move(s), kRate);
}

std::shared_ptr<engine::AudioClip> SoundBank::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  {
    std::lock_guard lock(BankMutex());
    auto it = Clips().find(name);
    if (it != Clips().end()) return it->second;
  }
  // Made outside the lock (a preload on another thread does not hold up other clips); when two
  // threads make the same clip, the first one stored stands.
  auto clip = Make(name);
  std::lock_guard lock(BankMutex());
  auto [it, inserted] = Clips().emplace(name, clip);  // an unknown name is remembered as none
  return it->second;
}

void SoundBank::Preload() {
  for (const auto& n : ClipNames()) Get(n);
}

// ---- SoundVoice ----

void SoundVoice::Awake() {
  if (!source) source = GetComponent<SoundSource>();
  if (!output) output = GetComponent<engine::AudioSource>();
  if (!output) output = gameObject().AddComponent<engine::AudioSource>();
  if (source) seenOneShots_ = source->oneShots;
}

void SoundVoice::LateUpdate() {
  if (!source || !output) return;
  output->volume = std::clamp(source->Volume(), 0.0f, 1.0f);
  output->pitch = std::clamp(source->Pitch(), 0.25f, 4.0f);
  output->loop = source->loop;
  const bool wantPlaying = source->isPlaying();
  if (wantPlaying && (!playing_ || source->clip != clip_)) {
    clip_ = source->clip;
    output->clip = SoundBank::Get(clip_);
    if (output->clip) output->Play();
  } else if (!wantPlaying && playing_) {
    output->Stop();
  }
  playing_ = wantPlaying;
  // One-shots asked for since the last frame (at most a few: the last one's clip and volume).
  int fresh = source->oneShots - seenOneShots_;
  seenOneShots_ = source->oneShots;
  if (fresh > 0) {
    auto clip = SoundBank::Get(source->lastOneShot);
    float volume = std::clamp(source->lastOneShotVolume, 0.0f, 1.0f);
    if (clip && volume > 0.01f)
      for (int i = 0; i < std::min(fresh, 2); ++i) output->PlayOneShot(clip, volume);
  }
}

void AttachSoundVoices(engine::Scene& scene) {
  for (SoundSource* s : scene.FindObjectsOfType<SoundSource>(true)) {
    if (s->GetComponent<SoundVoice>()) continue;
    auto* v = s->gameObject().AddComponent<SoundVoice>();
    v->source = s;
  }
}

}  // namespace com::quennerbolt::morvantis
