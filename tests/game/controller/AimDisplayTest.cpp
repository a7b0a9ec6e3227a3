// What the aim display shows at each stage of a gesture, headless.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "game/controller/AimGuides.h"

#include <cmath>

#include "PointerWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"

namespace pointer_test {
namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

constexpr float kEps = 1e-3f;

// Compares channel by channel, alpha included, because blended colours carry float error; the text
// in `what` tells apart the several colour checks made within one test.
void ExpectColor(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, kEps) << what;
  EXPECT_NEAR(actual.g, expected.g, kEps) << what;
  EXPECT_NEAR(actual.b, expected.b, kEps) << what;
  EXPECT_NEAR(actual.a, expected.a, kEps) << what;
}

// What is on screen: the display object and each of its markers.
struct Visible {
  // A false `pieces` means at least one piece is hidden, not that they all are. The other flags
  // each stand for a single object or renderer.
  bool display, pieces, finger, cancel, boost, glow;
};

class AimDisplay : public ::testing::Test {
 protected:
  AimDisplay() : w(PointerWorld::Display::TestRig), d(w.displays()) {}
  // The frame after Enable lets the display react before a test looks at it, so each test starts
  // from an enabled pointer with no gesture.
  void SetUp() override {
    w.pointer().Enable();
    w.world().Frame();
  }
  Visible Seen() {
    bool pieces = true;
    for (auto* p : d.pieces) pieces = pieces && p->gameObject().activeInHierarchy();
    // The display object is read by its own switch, while the markers are read through the
    // hierarchy, so hiding the arrow object hides them too. The glow is judged by its renderer,
    // which can be off while its object is still active.
    return {d.arrow->gameObject().activeSelf(), pieces,
            d.finger->activeInHierarchy(),      d.cancel->activeInHierarchy(),
            d.boost->activeInHierarchy(),       d.glow->sprite->isActiveAndEnabled()};
  }
  void ExpectSeen(Visible e, const char* stage) {
    Visible s = Seen();
    EXPECT_EQ(s.display, e.display) << stage;
    EXPECT_EQ(s.pieces, e.pieces) << stage;
    EXPECT_EQ(s.finger, e.finger) << stage;
    EXPECT_EQ(s.cancel, e.cancel) << stage;
    EXPECT_EQ(s.boost, e.boost) << stage;
    EXPECT_EQ(s.glow, e.glow) << stage;
  }
  // Queues one move per frame, so the pointer gets a fresh position in each frame and its timers
  // advance by `frames` steps of 0.02 s.
  void Hold(Vector2 at, int frames) {
    for (int i = 0; i < frames; ++i) {
      w.input().MouseMove(at);
      w.world().Frame();
    }
  }
  Color PowerColor(float power) { return Color::Lerp(d.arrow->minColor, d.arrow->maxColor, power); }
  Vector3 CoinPos() { return w.coin().transform().position(); }

  // `w` must stay declared before `d`: members are initialised in declaration order, and `d` is
  // bound to what `w.displays()` returns.
  PointerWorld w;
  Displays& d;
};

TEST_F(AimDisplay, FollowsEachStageOfTheGesture) {
  ExpectSeen({true, false, false, false, false, false}, "enabled, no gesture");

  // A drag counts from 1 unit and is full at 4, so 0.6 lies short of the minimum and gives no
  // power.
  Vector2 near = w.AtDistance(0.6f);
  w.input().MouseDown(near);
  w.world().Frame();
  ExpectSeen({true, false, false, false, false, false}, "pressed");

  // Ten frames make 0.2 s, past the 0.15 s trigger delay that turns a press into an aim.
  Hold(near, 10);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  ExpectSeen({true, true, false, true, false, false}, "aiming short of the minimum");
  ExpectColor(d.pieces[0]->material().color(), d.arrow->minColor, "no power");
  EXPECT_NEAR(glm::length(d.arrow->transform().position() - CoinPos()), 0.0f, kEps);
  EXPECT_NEAR(glm::length(d.cancel->transform().position() - CoinPos()), 0.0f, kEps);

  // 2.5 is halfway between 1 and 4. The default sensitivity squares that half, which gives the
  // power of 0.25 expected below.
  Vector2 mid = w.AtDistance(2.5f);
  Hold(mid, 1);
  ExpectSeen({true, true, true, false, false, false}, "aiming at mid length");
  ASSERT_NEAR(w.pointer().PowerPercentage(), 0.25f, kEps);
  for (auto* piece : d.pieces)
    ExpectColor(piece->material().color(), PowerColor(0.25f), "quarter power");
  ExpectColor(d.arrow->fingerSprite->material().color(), PowerColor(0.25f), "finger tint");
  ExpectColor(d.colors->mat->color(), Color::Lerp(d.colors->start, d.colors->end, 0.25f),
              "power mesh");
  EXPECT_NEAR(glm::length(d.finger->transform().position() - w.pointer().Pointer()), 0.0f, kEps);
  // The arrow points along the shot.
  EXPECT_NEAR(glm::length(d.arrow->transform().forward() - w.pointer().Direction()), 0.0f, kEps);

  // The 6 units are cut to the full length of 4, so the power is exactly 1. One frame there starts
  // the boost cycle, whose first 0.1 s yields zero: the boost marker shows, the glow does not.
  Vector2 far = w.AtDistance(6);
  Hold(far, 1);
  ExpectSeen({true, true, true, false, true, false}, "full length, boost in its dead time");
  ExpectColor(d.pieces[1]->material().color(), d.arrow->maxColor, "full power");

  // Twenty more frames bring the cycle to 0.4 s, so the boost is about (0.4 - 0.1) / 1.4 = 0.21.
  Hold(far, 20);
  float boost = w.pointer().Boost();
  ASSERT_GT(boost, 0.0f);
  ExpectSeen({true, true, true, false, true, true}, "full length, boost rising");
  auto* glow = d.glow->mat;
  // The lerp value falls from 10 towards 0 as the boost rises; a boost of 0.21 gives about 10 -
  // 4.6 = 5.4. The start colour goes into slot B and the end colour into slot A.
  EXPECT_NEAR(glow->GetFloat("_GradientLerp"), 10.0f - 10.0f * std::sqrt(boost), kEps);
  ExpectColor(glow->GetColor("_GradientB"), d.glow->start, "glow start");
  ExpectColor(glow->GetColor("_GradientA"), d.glow->end, "glow end");

  w.Release(far);
  ASSERT_EQ(w.table().shots, 1);
  ExpectSeen({false, false, false, false, false, false},
             "shot: the game controller disabled the input");

  // The next turn: the display is back, and the boost left over from the last shot shows nothing.
  w.pointer().Enable();
  w.world().Frame();
  ASSERT_GT(w.pointer().Boost(), 0.0f);
  ExpectSeen({true, false, false, false, false, false}, "next turn, no gesture yet");
}

TEST_F(AimDisplay, FingerOverTheCoinKeepsThePreviousHeading) {
  // This is the way the finger is pulled. The shot goes the opposite way, hence the negated vector
  // in the heading check.
  Vector3 towards = glm::normalize(Vector3{-1, 0, -1});
  w.PressAndAim(w.AtDistance(2, towards), w.AtDistance(3, towards));
  Vector3 heading = d.arrow->transform().forward();
  EXPECT_NEAR(glm::length(heading - (-towards)), 0.0f, kEps);
  // Straight over the coin the aim has no direction; the arrow stays as it was.
  w.body().Sleep();
  // With the camera straight above the coin and looking down, the middle of the screen falls
  // exactly on the coin. The camera has to be moved before the pointer position is sent, because
  // the same pixel means another board point afterwards.
  Vector3 c = CoinPos();
  w.camera().transform().SetPosition({c.x, 10, c.z});
  w.camera().transform().SetRotation(engine::math::Euler(90, 0, 0));
  Hold({640, 360}, 1);
  ASSERT_EQ(w.pointer().Direction(), Vector3(0, 0, 0));
  EXPECT_NEAR(glm::length(d.arrow->transform().forward() - heading), 0.0f, kEps);
  // A pull of no length is short of the minimum, so the cancel marker replaces the finger marker
  // while the pieces stay.
  ExpectSeen({true, true, false, true, false, false}, "over the coin");
}

TEST_F(AimDisplay, SecondaryButtonHidesTheIndicators) {
  Vector2 far = w.AtDistance(6);
  w.PressAndAim(w.AtDistance(2), far);
  ExpectSeen({true, true, true, false, true, false}, "aiming");
  w.input().MouseDown(far, 1);
  w.world().Frame();
  // Cancelling leaves the pointer enabled, so the display object stays active and only its
  // indicators go. After a shot the object itself is switched off.
  ExpectSeen({true, false, false, false, false, false}, "cancelled");
}

TEST_F(AimDisplay, BoostGlowNeverShowsWithTheBoostSwitchedOff) {
  engine::Prefs::SetInt("EnableBoost", 0);
  // SetUp has already enabled the pointer with the earlier setting, so it has to go off and on
  // again after the preference is written.
  w.pointer().Disable();
  w.pointer().Enable();  // the glow reads the switch as the display comes back
  Vector2 far = w.AtDistance(6);
  // Sixty frames are about 1.2 s, past the 0.1 s dead time and short of the 1.5 s cycle, so a
  // boost that was switched on would be glowing here.
  w.PressAndAim(far, far, 10, 60);
  EXPECT_EQ(d.glow->useBoost, 0);
  // The boost marker depends on the full pull alone; only the glow follows the setting.
  ExpectSeen({true, true, true, false, true, false}, "full length without boost");
}

TEST_F(AimDisplay, PowerMeshScrollsItsMetalTexture) {
  // SetUp has already run a frame, so the scroll is measured as a difference. No press is made:
  // the texture moves without a gesture.
  Vector2 start = d.colors->mat->GetTextureOffset("_MetalTex");
  w.world().Frames(10);
  Vector2 moved = d.colors->mat->GetTextureOffset("_MetalTex") - start;
  // Speed times time: 0.5 and 1 per second over 10 frames of 0.02 s give 0.1 and 0.2.
  EXPECT_NEAR(moved.x, 0.5f * 10 * 0.02f, kEps);
  EXPECT_NEAR(moved.y, 1.0f * 10 * 0.02f, kEps);
  // The renderer draws with its own copy of the material.
  EXPECT_TRUE(d.colors->GetComponent<engine::MeshRenderer>()->hasInstancedMaterial());
}

TEST_F(AimDisplay, StretchedSpriteSpansFromTheCoinRimToTheMarker) {
  // The size is the unscaled length of the sprite's quad, and the scale check below divides by it.
  ASSERT_NEAR(d.stretch->size, 2.0f, kEps);
  Vector3 towards{0, 0, -1};
  Vector2 far = w.AtDistance(6, towards);
  w.PressAndAim(w.AtDistance(2, towards), far);
  // The rim of the coin (radius 0.3) facing the drag, at the height of the coin's centre.
  Vector3 rim = CoinPos() + towards * 0.3f;
  EXPECT_NEAR(glm::length(d.stretch->StartPoint() - rim), 0.0f, 1e-2f);
  Vector3 marker = w.pointer().Pointer();
  EXPECT_NEAR(glm::length(d.stretch->transform().position() - (rim + marker) * 0.5f), 0.0f, 1e-2f);
  // With the marker held at 4 units and the rim at 0.3, the gap is about 3.7, so the 2-unit sprite
  // is scaled to about 1.85.
  EXPECT_NEAR(d.stretch->transform().localScale().y, glm::length(marker - rim) / 2.0f, 1e-2f);
}

// The game's own display, as the match scene builds it.
TEST(GameAimDisplay, IsBoundToThePointerAndShowsOnlyWhileAiming) {
  PointerWorld w(PointerWorld::Display::GameArt);
  auto* arrow = w.gameArt();
  ASSERT_NE(arrow, nullptr);
  ASSERT_EQ(w.pointer().controllerAnimations.size(), 1u);
  // The link must hold both ways: the pointer lists the display, and the display refers back to
  // the pointer it reads.
  EXPECT_EQ(w.pointer().controllerAnimations[0], arrow);
  EXPECT_EQ(arrow->inputController, &w.pointer());
  ASSERT_NE(arrow->fingerSprite, nullptr);
  auto* bar =
      arrow->transform().Find("PowerBar")->gameObject().GetComponent<engine::MeshRenderer>();
  auto* line = arrow->transform().Find("AimLine")->gameObject().GetComponent<SpriteStrectch>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(line, nullptr);

  w.pointer().Enable();
  w.world().Frame();
  // Enabling shows the display object alone; its bar and pieces wait for an aim.
  EXPECT_TRUE(arrow->gameObject().activeSelf());
  EXPECT_FALSE(bar->isActiveAndEnabled());
  for (auto* piece : arrow->arrows) EXPECT_FALSE(piece->gameObject().activeSelf());

  Vector2 far = w.AtDistance(6);
  w.PressAndAim(w.AtDistance(1), far, 10, 30);
  ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
  EXPECT_TRUE(bar->isActiveAndEnabled());
  for (auto* piece : arrow->arrows) EXPECT_TRUE(piece->gameObject().activeSelf());
  EXPECT_TRUE(arrow->finger->activeSelf());
  EXPECT_TRUE(arrow->boost->activeSelf());
  EXPECT_FALSE(arrow->cancel->activeSelf());
  // The aim line reaches from the coin's rim to the finger ring.
  Vector3 rim = w.coin().transform().position() + Vector3{0, 0, -0.3f};
  EXPECT_NEAR(glm::length(line->StartPoint() - rim), 0.0f, 1e-2f);
  EXPECT_NEAR(glm::length(line->transform().position() - (rim + w.pointer().Pointer()) * 0.5f),
              0.0f, 1e-2f);
  // Unlike the test rig's sprite, this one needs no division: its scale equals the distance
  // itself.
  EXPECT_NEAR(line->transform().localScale().y, glm::length(w.pointer().Pointer() - rim), 1e-2f);

  w.Release(far);
  EXPECT_FALSE(arrow->gameObject().activeSelf());
}

// The power gauge fills with the pull (the boost part only at full pull), and the dotted guide
// runs along the shot from the coin's rim up to the first nail in its way.
TEST(GameAimDisplay, GaugeFollowsThePowerAndTheGuideRunsAlongTheShot) {
  PointerWorld w(PointerWorld::Display::GameArt);
  auto* arrow = w.gameArt();
  auto* gauge =
      arrow->GetComponentInChildren<com::quennerbolt::morvantis::controller::PowerGauge>(true);
  auto* guide =
      arrow->GetComponentInChildren<com::quennerbolt::morvantis::controller::ShotGuide>(true);
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(guide, nullptr);
  engine::LayerMask::Define(9, "Nail");
  engine::LayerMask::Define(10, "Wall");
  w.pointer().Enable();

  struct Case {
    float distance;  // of the drag from the coin, units
    bool boostShown;
  };
  // The pulls give powers of about 0.004, 0.11 and 1, from ((distance - 1) / 3) squared and cut at
  // full length. Each is beyond the minimum, so each release is a shot.
  for (const Case& c : {Case{1.2f, false}, Case{2.0f, false}, Case{6.0f, true}}) {
    SCOPED_TRACE(c.distance);
    w.PressAndAim(w.AtDistance(1), w.AtDistance(c.distance), 10, 30);
    ASSERT_EQ(w.pointer().State(), PointerState::Aiming);
    EXPECT_TRUE(gauge->Shown());
    EXPECT_FLOAT_EQ(gauge->shownPower, w.pointer().PowerPercentage());
    EXPECT_NEAR(gauge->fill->transform().localScale().y,
                gauge->length * w.pointer().PowerPercentage(), 1e-4f);
    EXPECT_EQ(gauge->boostFill->activeSelf(), c.boostShown && w.pointer().Boost() > 0);
    // The same length is expected at each power: the guide shows the direction and the obstacles,
    // not the strength.
    EXPECT_NEAR(guide->shownLength, guide->maxLength, 1e-4f) << "nothing in the way";
    w.Release(w.AtDistance(c.distance));
    w.world().Frame();
    EXPECT_FALSE(gauge->Shown());
    EXPECT_EQ(guide->VisibleDots(), 0);
    // The shot disabled the pointer, so the next case would get no gesture without this.
    w.pointer().Enable();
  }
}

TEST(GameAimDisplay, GuideStopsWhereTheCoinWouldFirstTouchANail) {
  PointerWorld w(PointerWorld::Display::GameArt);
  auto* guide =
      w.gameArt()->GetComponentInChildren<com::quennerbolt::morvantis::controller::ShotGuide>(true);
  ASSERT_NE(guide, nullptr);
  // The layer needs its name before NameToLayer looks it up for the nail below.
  engine::LayerMask::Define(9, "Nail");
  engine::LayerMask::Define(10, "Wall");
  w.pointer().Enable();
  // A nail 1.5 units straight ahead of the shot: the guide ends where the coin would touch it.
  const Vector3 coin = w.coin().transform().position();
  auto* nail = w.world().scene().CreateObject("Nail");
  nail->layer = engine::LayerMask::NameToLayer("Nail");
  nail->transform().SetPosition(coin + Vector3{0, 0.25f, 1.5f});
  nail->AddComponent<engine::CylinderCollider>(0.05f, 0.5f, 1);
  w.PressAndAim(w.AtDistance(1), w.AtDistance(2), 10, 30);
  ASSERT_GT(w.pointer().Direction().z, 0.99f) << "the shot goes along +z";
  w.world().Frame();
  const float radius = 0.3f;  // the test coin's
  // The length is how far the coin's centre travels until the two surfaces meet: 1.5 - 0.05 - 0.3
  // = 1.15.
  EXPECT_NEAR(guide->shownLength, 1.5f - 0.05f - radius, 0.03f);
  // The first dot lies half a spacing beyond the rim and the others follow one spacing apart. With
  // a spacing of 0.2, for example, (1.15 - 0.3 - 0.1) / 0.2 = 3.75, cut to 3, plus the first makes
  // 4 dots.
  EXPECT_EQ(
      guide->VisibleDots(),
      static_cast<int>((guide->shownLength - radius - guide->spacing * 0.5f) / guide->spacing) + 1);
}

TEST(GameAimDisplay, CanBeAddedToAPointerThatAlreadyRuns) {
  PointerWorld w;
  auto* arrow =
      ArrowControllerAnimation::CreateAimDisplay(w.world().scene(), nullptr, &w.pointer());
  // No frame has run since the display was created, so creation itself must have filled this in.
  EXPECT_NE(arrow->fingerSprite, nullptr);
  w.pointer().Enable();
  w.PressAndAim(w.AtDistance(1), w.AtDistance(2));
  EXPECT_TRUE(arrow->finger->activeSelf());
  // The new display is expected at the end of the pointer's list.
  EXPECT_EQ(w.pointer().controllerAnimations.back(), arrow);
}

}  // namespace
}  // namespace pointer_test
