/*
 * Gives each test a fresh scene: SetUp fills the static locale and colour state, adds the bus and
 * the Invoker and runs one frame before the test body, and TearDown clears the static state, which
 * would otherwise outlive the fixture.
 */
#pragma once
// A headless world with the bus, the Invoker, four player colours and the shipped texts.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "game/events/EventQueue.h"
#include "game/events/Invoker.h"
#include "game/locale/LocaleManager.h"
#include "game/match/MatchState.h"
#include "game/match/Setting.h"
#include "game/ui/ColorTemplate.h"
#include "support/World.h"

namespace match_test {

using namespace com::quennerbolt::morvantis;
using engine::Prefs;

inline ui::ColorTemplate Colour(float r, float g, float b) {
  return ui::ColorTemplate{{r, g, b, 1}, {0, 0, 0, 1}, {r, g, b, 1}};
}

class MatchFixture : public ::testing::Test {
 protected:
  // Frames of 0.25 s keep the clocks exact.
  MatchFixture() : world(0.25f) {}

  void SetUp() override {
    engine::Platform::SetLanguage(engine::SystemLanguage::English);
    ui::LocaleManager::ResetForTests();
    // Order matters to tests that pick by index: 0 red, 1 blue, 2 green, 3 yellow.
    ui::ColorTemplateList::SetPlayerColors(
        std::make_shared<ui::ColorTemplateList>(std::vector<ui::ColorTemplate>{
            Colour(1, 0, 0), Colour(0, 0, 1), Colour(0, 1, 0), Colour(1, 1, 0)}));
    bus = world.scene().CreateObject("EventQueue")->AddComponent<EventQueue>();
    world.scene().CreateObject("Invoker")->AddComponent<Invoker>();
    // One step has already run when a test body begins, so measure times from there, not from
    // zero.
    world.Frame();
  }
  void TearDown() override {
    ui::LocaleManager::ResetForTests();
    ui::ColorTemplateList::SetPlayerColors(nullptr);
  }

  // 0.25 is a power of two, so four frames sum to exactly 1 s without rounding.
  testing_support::World world;
  // Belongs to its scene object; don't delete it.
  EventQueue* bus = nullptr;
};

}  // namespace match_test
