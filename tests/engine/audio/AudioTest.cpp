#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/Audio.h"
#include "support/World.h"

using namespace engine;

namespace {
class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioListener::SetVolume(1);
    AudioListener::SetPause(false);
    source = world.scene().CreateObject("speaker")->AddComponent<AudioSource>();
    source->clip = synth::MakeClip("beep", synth::Tone(synth::Wave::Sine, 440, 440, 0.5f));
  }
  void TearDown() override { AudioListener::SetPause(false); }
  testing_support::World world{0.05f};
  AudioSystem audio{world.engine(), AudioBackendKind::Silent};
  AudioSource* source = nullptr;
};
}  // namespace

TEST_F(Audio, SilentBackendPlaysForTheClipsLength) {
  EXPECT_EQ(audio.backend().name(), "silent");
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  world.RunFor(0.4f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.4f, 1e-3f);
  world.RunFor(0.15f);
  EXPECT_FALSE(source->isPlaying());

  source->pitch = 2;  // twice as fast: done in half the time
  source->Play();
  world.RunFor(0.3f);
  EXPECT_FALSE(source->isPlaying());

  source->pitch = 1;
  source->loop = true;
  source->Play();
  world.RunFor(2.0f);
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Audio, PauseHoldsThePlaceAndResumes) {
  source->Play();
  world.RunFor(0.2f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  world.RunFor(1.0f);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  world.RunFor(0.25f);
  EXPECT_TRUE(source->isPlaying());  // 0.45 s played of 0.5
  world.RunFor(0.1f);
  EXPECT_FALSE(source->isPlaying());

  // The listener's pause holds every source; the source's own pause survives the listener's resume.
  source->Play();
  AudioListener::SetPause(true);
  world.Frame();
  EXPECT_FALSE(source->isPlaying());
  AudioListener::SetPause(false);
  world.Frame();
  EXPECT_TRUE(source->isPlaying());
  source->Pause();
  AudioListener::SetPause(true);
  world.Frame();
  AudioListener::SetPause(false);
  world.Frame();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(Audio, OneShotsAreNotTheClipAndDisablingStopsAll) {
  auto tick = synth::MakeClip("tick", synth::Noise(0.3f));
  source->PlayOneShot(tick);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotsPlaying(), 1);
  source->Play();
  source->PlayOneShot(tick, 0.5f);
  EXPECT_EQ(source->oneShotsPlaying(), 2);
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->oneShotsPlaying(), 0);

  source->SetEnabled(true);
  source->clip = nullptr;
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(world.log().Count(LogLevel::Warning, "AudioSource on 'speaker' has no clip to play"),
            1u);
}

TEST_F(Audio, PlayOnAwakeAndTheSharedFallback) {
  auto* go = world.scene().CreateObject("ambient");
  go->SetActive(false);
  auto* s = go->AddComponent<AudioSource>();
  s->clip = source->clip;
  s->playOnAwake = true;
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
}

TEST(AudioNoSystem, SourcesStillTrackTheirState) {
  testing_support::World world(0.05f);
  auto* s = world.scene().CreateObject("x")->AddComponent<AudioSource>();
  s->clip = synth::MakeClip("c", std::vector<float>(4410, 0.1f));  // 0.1 s
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  world.RunFor(0.15f);
  EXPECT_FALSE(s->isPlaying());
}

TEST(Synth, TonesEnvelopesAndFilters) {
  auto tone = synth::Tone(synth::Wave::Square, 1000, 1000, 0.1f, 0.5f, 10000);
  ASSERT_EQ(tone.size(), 1000u);
  float peak = 0;
  for (float v : tone) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(peak, 0.5f, 1e-6f);

  auto env = tone;
  synth::ApplyEnvelope(env, {0.01f, 0.0f, 1.0f, 0.02f}, 10000);
  EXPECT_NEAR(env.front(), 0, 1e-6f);      // fades in
  EXPECT_LT(std::abs(env.back()), 0.01f);  // and out
  EXPECT_NEAR(std::abs(env[500]), 0.5f, 1e-6f);

  // A low-pass at 200 Hz takes most of the energy out of a 4 kHz tone; a high-pass keeps it.
  auto high = synth::Tone(synth::Wave::Sine, 4000, 4000, 0.2f, 1, 44100);
  auto energy = [](const std::vector<float>& s) {
    double e = 0;
    for (float v : s) e += v * v;
    return e;
  };
  auto lp = high, hp = high;
  synth::LowPass(lp, 200);
  synth::HighPass(hp, 200);
  EXPECT_LT(energy(lp), energy(high) * 0.01);
  EXPECT_GT(energy(hp), energy(high) * 0.9);

  std::vector<float> mix;
  synth::MixInto(mix, {1, 1}, 0.5f, 0.001f, 1000);
  EXPECT_EQ(mix, (std::vector<float>{0, 0.5f, 0.5f}));
  synth::Normalize(mix, 0.9f);
  EXPECT_FLOAT_EQ(mix[1], 0.9f);
  auto clip = synth::MakeClip("x", std::vector<float>(22050), 44100);
  EXPECT_FLOAT_EQ(clip->length(), 0.5f);
}

// A clip keeps 16-bit samples: what it gives back is within one step of what it was made from,
// and samples beyond full scale are clipped to it.
TEST(Synth, ClipsKeepSixteenBitSamplesClippedToFullScale) {
  const std::vector<float> made = {0, 0.5f, -0.25f, 1, -1, 1.7f, -3, 1e-6f};
  const std::vector<float> kept = AudioClip("x", made, 2, 1000).samples();
  ASSERT_EQ(kept.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_NEAR(kept[i], std::clamp(made[i], -1.0f, 1.0f), 1.0f / 32767) << i;
  EXPECT_EQ(AudioClip("x", made, 2, 1000).sampleCount(), 4u);
}

// The device backend opens on any machine: without a sound card it falls back to SDL's dummy
// driver (or, failing that, to the silent backend), and voices still start and finish.
TEST(AudioDevice, OpensAndPlaysEvenWithoutASoundCard) {
  testing_support::World world(0.05f);
  AudioSystem audio(world.engine(), AudioBackendKind::Device);
  std::string name = audio.backend().name();
  EXPECT_TRUE(name.rfind("sdl-mixer:", 0) == 0 || name == "silent") << name;
  auto* s = world.scene().CreateObject("x")->AddComponent<AudioSource>();
  s->clip = synth::MakeClip("blip", synth::Tone(synth::Wave::Sine, 660, 660, 0.1f, 0.2f));
  s->pitch = 1.5f;
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  AudioListener::SetVolume(0.5f);
  // Let real time pass (the device plays in real time) until the voice ends; generous bound.
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    SDL_Delay(10);
    world.Frame();
    ended = !s->isPlaying();
  }
  AudioListener::SetVolume(1);
  EXPECT_TRUE(ended);
}
