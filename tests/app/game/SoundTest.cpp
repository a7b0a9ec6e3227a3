// The synthesised clips and the voices that make the board's and the match's named sources heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/audio/Audio.h"
#include "game/board/Sound.h"
#include "game/scene/SoundBank.h"
#include "support/World.h"

namespace m = com::quennerbolt::morvantis;

namespace {

// Takes the largest absolute sample, so a negative swing counts as much as a positive one: samples
// 0.2 and -0.7 give 0.7. An empty clip gives 0, which fails the loudness check below.
float Peak(const engine::AudioClip& c) {
  float p = 0;
  for (float s : c.samples()) p = std::max(p, std::abs(s));
  return p;
}

TEST(SoundBank, EveryNamedClipIsMadeAudibleAndWithinRange) {
  struct Case {
    const char* name;
    float minSeconds, maxSeconds;
  };
  // Lengths are in seconds and both bounds are inclusive. The table is also the expected size of
  // the bank, so a new clip needs a row here.
  const Case cases[] = {
      {"whistle-short", 0.2f, 1.0f},      {"whistle-final", 1.5f, 3.0f},
      {"goal-celebration-1", 3.0f, 6.0f}, {"goal-celebration-2", 3.0f, 6.0f},
      {"goal-celebration-3", 3.0f, 6.0f}, {"heartbeat", 0.5f, 1.2f},
      {"coin-hit-nail", 0.05f, 0.5f},     {"coin-hit-plastic", 0.02f, 0.3f},
      {"coin-hit-wood", 0.05f, 0.3f},     {"coin-drag", 0.5f, 3.0f},
      {"ui-click", 0.02f, 0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = m::SoundBank::Get(c.name);
    // Fatal, unlike the range checks after it, because the clip is dereferenced on the next line.
    ASSERT_NE(clip, nullptr);
    EXPECT_GE(clip->length(), c.minSeconds);
    EXPECT_LE(clip->length(), c.maxSeconds);
    float peak = Peak(*clip);
    EXPECT_GT(peak, 0.3f) << "too quiet";
    EXPECT_LE(peak, 1.0f) << "would clip";
    // Peak cannot catch a NaN: std::max(p, NaN) compares false and keeps p, so each sample is
    // tested by itself.
    for (float s : clip->samples()) ASSERT_TRUE(std::isfinite(s));
  }
  // Together with the lookups above, this catches a clip added to the bank but not to the table.
  EXPECT_EQ(m::SoundBank::ClipNames().size(), sizeof(cases) / sizeof(cases[0]));
  EXPECT_EQ(m::SoundBank::Get("no-such-clip"), nullptr);
  EXPECT_EQ(m::SoundBank::Get(""), nullptr);
  // The same name gives the same clip; the three celebrations differ.
  EXPECT_EQ(m::SoundBank::Get("heartbeat"), m::SoundBank::Get("heartbeat"));
  auto a = m::SoundBank::Get("goal-celebration-1")->samples();
  auto b = m::SoundBank::Get("goal-celebration-2")->samples();
  auto c3 = m::SoundBank::Get("goal-celebration-3")->samples();
  EXPECT_NE(a, b);
  EXPECT_NE(b, c3);
}

TEST(SoundVoice, PlaysOneShotsAndHeldClipsOfItsSource) {
  testing_support::World world;
  auto* go = world.scene().CreateObject("Source");
  auto* source = go->AddComponent<m::SoundSource>();
  m::AttachSoundVoices(world.scene());
  auto* voice = go->GetComponent<m::SoundVoice>();
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(voice->output, nullptr);
  // Attaching again must leave the source with the voice it already has; a second one would play
  // every sound twice.
  m::AttachSoundVoices(world.scene());
  EXPECT_EQ(go->GetComponents<m::SoundVoice>().size(), 1u) << "one voice per source";

  // An impact louder than full scale plays at full volume; an unknown clip plays nothing.
  source->PlayOneShot("coin-hit-nail", 3.5f);
  world.Frame();
  EXPECT_EQ(voice->output->oneShotsPlaying(), 1);
  source->PlayOneShot("no-such-clip", 1);
  world.Frame();
  // The 1 is still the nail hit, which has to outlast this second frame; had the unknown name
  // started anything, the count would be 2.
  EXPECT_EQ(voice->output->oneShotsPlaying(), 1);

  // A held, looping clip follows Play, volume, pitch and Stop.
  source->clip = "coin-drag";
  source->loop = true;
  source->SetVolume(0.4f);
  source->SetPitch(1.5f);
  source->Play();
  world.Frame();
  EXPECT_TRUE(voice->output->isPlaying());
  // Compares pointers, so the voice must hold the bank's own shared clip, not a copy with equal
  // samples.
  EXPECT_EQ(voice->output->clip, m::SoundBank::Get("coin-drag"));
  EXPECT_FLOAT_EQ(voice->output->volume, 0.4f);
  EXPECT_FLOAT_EQ(voice->output->pitch, 1.5f);
  EXPECT_TRUE(voice->output->loop);
  source->Stop();
  // The stop is checked after another frame, as the start was.
  world.Frame();
  EXPECT_FALSE(voice->output->isPlaying());
}

}  // namespace
