// The challenge display through real frames: the clock's rounding, the digit drums turning to
// their value, the rows of drums, and the popups (their order, colour, text and end).
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/UI.h"
#include "game/challenge/ChallengeController.h"
#include "game/challenge/ChallengeDisplay.h"
#include "game/challenge/ChallengeScene.h"
#include "game/challenge/ChallengeState.h"
#include "game/match/MatchFlowFixture.h"

namespace challenge {

namespace m = com::quennerbolt::morvantis;

// Follows the challenge's numbers to the screen, starting with the rounding helper by itself and
// going on to spinning drums and a running challenge scene. Drums builds bare drum rows and drives
// them through world frames. Display starts a real challenge, after which its tests push goals or
// a remaining time into state() and look at the popups or wheels that result. Its SetUp has to
// finish first, because state() dereferences the current challenge without a check.
TEST(ChallengeDisplay, TheClockRoundsHalvesToTheEvenNumber) {
  EXPECT_EQ(m::RoundHalfEven(42.5f), 42);
  EXPECT_EQ(m::RoundHalfEven(43.5f), 44);
  EXPECT_EQ(m::RoundHalfEven(42.4f), 42);
  EXPECT_EQ(m::RoundHalfEven(0.5f), 0);
}

class Drums : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  // A row of `count` drums, lowest first.
  std::vector<SpinWheel*> Row(int count, bool reversible) {
    std::vector<SpinWheel*> row;
    world.scene().Build([&] {
      auto* root = world.scene().CreateObject("Row");
      for (int i = 0; i < count; ++i) {
        auto* w = world.scene()
                      .CreateObject("Drum" + std::to_string(i), &root->transform())
                      ->AddComponent<SpinWheel>();
        w->reversible = reversible;
        row.push_back(w);
      }
      return root;
    });
    // Each drum points to the one for the next higher digit, so a number given to row[0] can
    // travel up the row. A row of one gets no link, and the bound keeps row[i + 1] inside the
    // vector.
    for (int i = 0; i + 1 < count; ++i) row[static_cast<size_t>(i)]->next = row[i + 1];
    return row;
  }
};

TEST_F(Drums, ATurnGoesForwardOrTheShortWayBackAsTheDrumAllows) {
  struct Case {
    bool reversible;
    int from, to;
    float turn;
  } cases[] = {{false, 8, 2, 144}, {true, 2, 8, -144}, {true, 8, 2, -576}, {false, 2, 8, 216}};
  // One digit is 36 degrees. Going forward from 8 to 2 passes 9, 0 and 1, four steps or 144
  // degrees; 2 to 8 is six steps or 216 forward, but four steps or -144 on a reversible drum.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reversible << " " << c.from << "→" << c.to);
    auto row = Row(1, c.reversible);
    // The starting digit must be in place before Spin, which works out the turn from it. No frame
    // runs here, so toRotate still holds the full turn when it is read.
    row[0]->currentValue = c.from;
    row[0]->Spin(c.to, 2);
    EXPECT_FLOAT_EQ(row[0]->toRotate, c.turn);
  }
}

TEST_F(Drums, ARowTurnsToItsValueDigitByDigitAndRestsSquare) {
  auto row = Row(4, false);
  // Only the lowest drum is given the number. The others get their digits through next, so 1234
  // ends as 4, 3, 2, 1 from row[0] upwards.
  row[0]->spinValue = 1234;
  world.RunFor(1.0f);
  EXPECT_GT(row[0]->remainingTime, 0);
  world.RunFor(1.2f);
  const int digits[] = {4, 3, 2, 1};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(row[static_cast<size_t>(i)]->currentValue, digits[i]);
    // Whole turns are taken off before comparing, since a drum may go round more than once. Digit
    // 4 has to rest at 4 * 36 = 144 degrees.
    EXPECT_NEAR(std::fmod(row[static_cast<size_t>(i)]->rotation.x, 360.0f), digits[i] * 36.0f,
                1e-3);
  }
  // Only the units change between 1234 and 1239, so the tens drum must still show 3 afterwards.
  row[0]->spinValue = 1239;
  world.RunFor(2.2f);
  EXPECT_EQ(row[0]->currentValue, 9);
  EXPECT_EQ(row[1]->currentValue, 3);
}

class Display : public ::testing::Test {
 protected:
  testing_support::World world{0.02f};
  std::unique_ptr<m::scene::ChallengeScene> scene;
  m::EventAnimation* popups = nullptr;
  int made = 0;

  void SetUp() override {
    m::scene::ChallengeSceneOptions options;
    options.playerInput = [](engine::Scene& s) -> m::controller::IInputController* {
      return s.CreateObject("TestInput")->AddComponent<matchflow::TestInput>();
    };
    scene = std::make_unique<m::scene::ChallengeScene>(world.engine(), options);
    m::ChallengeDescription d;
    auto map = std::make_shared<m::GridMap>();
    map->positions = {{0, 0, 0}};
    d.map = map;
    // The long interval keeps timed spawns out of tests that run for only a few seconds.
    d.spawnTime = 100;
    scene->Choose(d);
    auto& s = world.scene();
    s.Build([&] {
      auto* o = s.CreateObject("Popups");
      o->AddComponent<engine::ui::RectTransform>();
      popups = o->AddComponent<m::EventAnimation>();
      popups->controller = scene->challenge;
      // Runs once per popup, and made counts the calls. It captures the fixture, so it must not be
      // called after the fixture is gone.
      popups->popupTemplate = [this](engine::Scene& sc, engine::Transform* parent) {
        ++made;
        auto* p = sc.CreateObject("Popup", parent);
        p->AddComponent<engine::ui::RectTransform>();
        p->AddComponent<engine::ui::Text>();
        auto* destructor = p->AddComponent<m::EventDestructor>();
        (void)destructor;
        return p->AddComponent<m::EventAnimator>();
      };
      return o;
    });
    scene->challenge->StartChallenge();
    // The first coin appears during these frames, and the popup test relies on it being there.
    world.Frames(2);
  }
  void TearDown() override { scene.reset(); }
  m::ChallengeState& state() { return *scene->challenge->CurrentChallenge(); }
  // A popup that is made but still waiting for its release is not found, which is why made can be
  // 3 while this list is empty.
  std::vector<m::EventAnimator*> Shown() {
    std::vector<m::EventAnimator*> out;
    for (auto* a : world.scene().FindObjectsOfType<m::EventAnimator>()) out.push_back(a);
    return out;
  }
};

TEST_F(Display, AGoalsNoticesComeOutOneByOneAndGoAway) {
  ASSERT_NE(scene->challenge->CurrentCoin(), nullptr);
  state().Score(0, 0);  // points, multiplier, time bonus: three notices, two with a value
  state().AddBonus(3);
  EXPECT_EQ(made, 3);
  EXPECT_TRUE(Shown().empty());
  ASSERT_EQ(popups->animators.size(), 3u);
  // Just past the first release at 0.2 s. The next two steps of 0.2 s each pass one more release.
  world.RunFor(0.21f);
  auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->eventText, "+ 100");
  EXPECT_EQ(shown[0]->color, engine::Color(1, 1, 1, 1));
  world.RunFor(0.2f);
  shown = Shown();
  ASSERT_EQ(shown.size(), 2u);
  // The popup is picked out by its text, so its place in the search result does not matter.
  for (auto* a : shown)
    if (a->eventText == "+ 15") {
      EXPECT_EQ(a->color, engine::Color(1, 0, 0, 1));
    }
  world.RunFor(0.2f);
  EXPECT_EQ(Shown().size(), 3u);
  // Each lives two seconds from its release (0.2, 0.4 and 0.6 s).
  world.RunFor(1.7f);
  // About 2.31 s have passed: the first popup ended at 2.2 s, while the second lasts until 2.4 s.
  EXPECT_EQ(Shown().size(), 2u);
  world.RunFor(0.5f);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(Display, TheWheelsShowMinutesAndSecondsOfTheClock) {
  auto& s = world.scene();
  std::vector<SpinWheel*> wheels;
  SpinWheelController* rows = nullptr;
  s.Build([&] {
    auto* o = s.CreateObject("Rows");
    for (int i = 0; i < 2; ++i) wheels.push_back(o->AddComponent<SpinWheel>());
    rows = o->AddComponent<SpinWheelController>();
    rows->secondsRemaining = wheels[0];
    rows->minutesRemaining = wheels[1];
    rows->controller = scene->challenge;
    return o;
  });
  struct Case {
    float remaining;
    // Seconds are rounded after the minutes are split off, so 59.6 shows 0 minutes and 60 seconds
    // and does not carry over to 1 and 0.
    int minutes, seconds;
  } cases[] = {{61.4f, 1, 1}, {59.6f, 0, 60}};
  for (const auto& c : cases) {
    // Remaining time is the total less the elapsed time, so moving the total sets it exactly.
    // Update is called directly so that no frame moves the clock before the check.
    state().totalTime = state().GameTimer.Elapsed() + c.remaining;
    rows->Update();
    EXPECT_EQ(wheels[0]->spinValue, c.seconds) << c.remaining;
    EXPECT_EQ(wheels[1]->spinValue, c.minutes) << c.remaining;
  }
}

}  // namespace challenge
