/*
 * Exercises the widget system from layout to input on a small scripted world. Tests build a canvas
 * and widgets in the fixture's scene; the layout ones read rectangles straight away, while the
 * input ones script mouse, touch or key events, run frames and then look at callbacks and widget
 * state. Scripted events take effect as frames run, so a check made too early would see the old
 * state. Screen coordinates start at the bottom left with y upwards. The screen size is global to
 * the process, so the fixture restores it around each test.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "engine/ui/UISystem.h"
#include "support/World.h"

using namespace engine;
using namespace engine::ui;

namespace {
class Ui : public ::testing::Test {
 protected:
  void SetUp() override { Platform::SetScreenSize(1280, 720); }
  // Runs even when a fatal assertion ends the test early, so a resized screen never leaks into the
  // next one.
  void TearDown() override { Platform::SetScreenSize(1280, 720); }

  // With the default reference equal to the 1280×720 screen the scale is 1, so canvas units are
  // pixels and expected values can be read off directly.
  Canvas* MakeCanvas(Vector2 reference = {1280, 720}, int order = 0) {
    auto* go = world.scene().CreateObject("Canvas");
    auto* c = go->AddComponent<Canvas>();
    c->referenceResolution = reference;
    c->sortingOrder = order;
    return c;
  }
  // Takes any component as parent and hangs the new object under that component's transform. The
  // pivot stays at its default, the centre; a test that needs another sets it afterwards.
  GameObject* Widget(const char* name, Component* parent, Vector2 anchor, Vector2 pos,
                     Vector2 size) {
    auto* go = world.scene().CreateObject(name, &parent->transform());
    go->AddComponent<RectTransform>()->Anchor(anchor, pos, size);
    return go;
  }
  Image* ImageWidget(const char* name, Component* parent, Vector2 anchor, Vector2 pos,
                     Vector2 size) {
    return Widget(name, parent, anchor, pos, size)->AddComponent<Image>();
  }

  // Must be declared before ui, which is built from its engine; members are destroyed in reverse
  // order, so the world also outlives it.
  testing_support::World world;
  UISystem ui{world.engine()};
};

// Allows a hundredth of a pixel, as the rectangles come out of float scaling.
void ExpectRect(ScreenRect r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 0.01f);
  EXPECT_NEAR(r.y, y, 0.01f);
  EXPECT_NEAR(r.width, w, 0.01f);
  EXPECT_NEAR(r.height, h, 0.01f);
}
}  // namespace

// The size is the anchor span plus sizeDelta, and the pivot is placed at the anchor plus the
// position. Top-right row: 1280 - 10 - 100 = 1170 and 720 - 10 - 50 = 660. Padding row: 1280 - 40
// = 1240 wide, centred, so it starts at 20.
TEST_F(Ui, AnchorsPivotAndPositionPlaceRectangles) {
  Canvas* canvas = MakeCanvas();
  struct Case {
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    ScreenRect expect;
  };
  const Case cases[] = {
      // Centre anchor, centre pivot.
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
      // Top-right corner, pivot top-right, pushed in by 10.
      {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1170, 660, 100, 50}},
      // Bottom-left pivot at the centre anchor, offset.
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, -30}, {50, 50}, {660, 330, 50, 50}},
      // Stretched with padding of 20 on every side.
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1240, 680}},
      // Stretched horizontally along the bottom, 80 high.
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {0, 10, 1280, 80}},
  };
  for (auto& c : cases) {
    auto* go = world.scene().CreateObject("w", &canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    // Fields are written directly and no frame runs before the check, so screenRect has to reflect
    // them at once.
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.pos;
    rt->sizeDelta = c.size;
    SCOPED_TRACE(::testing::Message() << "expect " << c.expect.x << "," << c.expect.y);
    ExpectRect(rt->screenRect(), c.expect.x, c.expect.y, c.expect.width, c.expect.height);
  }
}

TEST_F(Ui, ReferenceResolutionScalesTheWholeTree) {
  Canvas* canvas = MakeCanvas({1280, 720});
  auto* panel = Widget("panel", canvas, {1, 0}, {-20, 20}, {300, 200});
  // The bottom-right corner becomes the pivot, so the offset of (-20, 20) is a margin from that
  // corner of the screen.
  panel->GetComponent<RectTransform>()->pivot = {1, 0};
  auto* child =
      Widget("child", panel->GetComponent<RectTransform>(), {0.5f, 1}, {0, -10}, {100, 40});
  child->GetComponent<RectTransform>()->pivot = {0.5f, 1};
  // The resize comes after the tree is built: the scale must follow the screen without anything
  // being created again.
  Platform::SetScreenSize(2560, 1440);  // twice the reference: everything doubles
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
  ExpectRect(panel->GetComponent<RectTransform>()->screenRect(), 2560 - 40 - 600, 40, 600, 400);
  // The panel's centre is at 2560 - 40 - 300 = 2220, less half the child's 200 pixels gives 2120.
  // Its top is at 440, less the doubled offset of 20 and height of 80 gives 340.
  ExpectRect(child->GetComponent<RectTransform>()->screenRect(), 2560 - 40 - 300 - 100,
             40 + 400 - 20 - 80, 200, 80);

  // A different aspect: width match 0 follows the width, 1 the height, 0.5 the geometric mean.
  Platform::SetScreenSize(1280, 1440);
  // On this screen the width ratio is 1280 / 1280 = 1 and the height ratio 1440 / 720 = 2, so the
  // three settings must give 1, 2 and √2.
  canvas->matchWidthOrHeight = 0;
  EXPECT_NEAR(canvas->scaleFactor(), 1.0f, 1e-5f);
  canvas->matchWidthOrHeight = 1;
  EXPECT_NEAR(canvas->scaleFactor(), 2.0f, 1e-5f);
  canvas->matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-5f);
  // The canvas measures itself in its own units, so its height is the screen's divided by the
  // scale, about 1018.
  EXPECT_NEAR(canvas->size().y, 1440 / std::sqrt(2.0f), 1e-3f);
}

TEST_F(Ui, ScreenPointsInARectanglesOwnUnits) {
  Canvas* canvas = MakeCanvas({640, 360});  // canvas scale 2 on the 1280×720 screen
  auto* bar = Widget("slider", canvas, {0.5f, 0.5f}, {0, 0}, {200, 20});
  auto* rt = bar->GetComponent<RectTransform>();
  // An off-centre pivot shows that local coordinates start at the pivot: the left edge is at -0.25
  // × 200 = -50 and the bottom at -0.5 × 20 = -10.
  rt->pivot = {0.25f, 0.5f};
  ScreenRect r = rt->rect();
  ExpectRect(r, -50, -10, 200, 20);
  Vector2 local;
  // The point is 100 pixels right of the pivot and 10 above it; at canvas scale 2 that is 50 and 5
  // local units.
  ASSERT_TRUE(rt->ScreenPointToLocalPoint({640 + 100, 360 + 10}, local));
  EXPECT_NEAR(local.x, 50, 1e-4f);
  EXPECT_NEAR(local.y, 5, 1e-4f);
  // The share of the width, as a slider reads it.
  EXPECT_NEAR((local.x + rt->pivot.x * r.width) / r.width, 0.5f, 1e-5f);
  // A width scaled to zero cannot be inverted, so the conversion must report failure instead of
  // dividing by zero.
  bar->transform().SetLocalScale({0, 1, 1});
  EXPECT_FALSE(rt->ScreenPointToLocalPoint({640, 360}, local));
}

TEST_F(Ui, LocalScaleScalesAroundThePivot) {
  Canvas* canvas = MakeCanvas();
  auto* w = Widget("w", canvas, {0.5f, 0.5f}, {0, 0}, {100, 100});
  // Halves the width and doubles the height about the centre, so the widget reaches 25 pixels to
  // each side and 100 up and down.
  w->transform().SetLocalScale({0.5f, 2, 1});
  ExpectRect(w->GetComponent<RectTransform>()->screenRect(), 640 - 25, 360 - 100, 50, 200);
  // Anchored to the parent's lower left corner, (615, 260) after scaling. The child inherits both
  // factors, so 10 by 10 becomes 5 by 20.
  auto* inner = Widget("inner", w->GetComponent<RectTransform>(), {0, 0}, {0, 0}, {10, 10});
  inner->GetComponent<RectTransform>()->pivot = {0, 0};
  ExpectRect(inner->GetComponent<RectTransform>()->screenRect(), 615, 260, 5, 20);

  // Turns add up through the hierarchy (a spinner inside a turned panel); layout ignores them.
  w->transform().SetLocalEulerAngles({0, 0, 30});
  inner->transform().SetLocalEulerAngles({0, 0, 60});
  EXPECT_NEAR(inner->GetComponent<RectTransform>()->screenRotation(), 90, 1e-3f);
  ExpectRect(w->GetComponent<RectTransform>()->screenRect(), 640 - 25, 360 - 100, 50, 200);
}

// Each step takes the current winner out by a different means and expects the next one below it,
// so the order of the steps matters.
TEST_F(Ui, RaycastFindsTheTopmostTarget) {
  Canvas* low = MakeCanvas({1280, 720}, 0);
  Canvas* high = MakeCanvas({1280, 720}, 5);
  auto* back = ImageWidget("back", low, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* front = ImageWidget("front", low, {0.5f, 0.5f}, {0, 0}, {200, 200});
  // Same rectangle as front and drawn after it, so it would win if texts caught the pointer.
  auto* label = Widget("label", front, {0.5f, 0.5f}, {0, 0}, {200, 200})->AddComponent<Text>();
  label->text = "not a target";
  EXPECT_EQ(ui.Raycast({640, 360}), &front->gameObject());  // later sibling, text ignored
  EXPECT_EQ(ui.Raycast({640 + 150, 360}), &back->gameObject());
  EXPECT_EQ(ui.Raycast({10, 10}), nullptr);

  auto* overlay = ImageWidget("overlay", high, {0.5f, 0.5f}, {0, 0}, {50, 50});
  overlay->color.a = 0;  // invisible widgets still catch the pointer
  EXPECT_EQ(ui.Raycast({640, 360}), &overlay->gameObject());
  // An image that is no target lets the ray through to the canvas below, not just to its own
  // siblings.
  overlay->raycastTarget = false;
  EXPECT_EQ(ui.Raycast({640, 360}), &front->gameObject());
  // The group sits on front alone, so its sibling back must still be found.
  front->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(ui.Raycast({640, 360}), &back->gameObject());
  back->gameObject().SetActive(false);
  EXPECT_EQ(ui.Raycast({640, 360}), nullptr);

  world.input().MouseMove({640 + 10, 360});
  // The scripted move only becomes the current pointer position once a frame has run.
  world.Frame();
  EXPECT_FALSE(UISystem::IsPointerOverUI());
  back->gameObject().SetActive(true);
  // No frame runs after back is switched on again, so the answer must come from the present
  // widgets and not from a result kept from the last frame.
  EXPECT_TRUE(UISystem::IsPointerOverUI());
}

// A click needs both the press and the release on the button; the table leaves out one and then
// the other.
TEST_F(Ui, ButtonsClickThroughScriptedInput) {
  Canvas* canvas = MakeCanvas();
  auto* img = ImageWidget("button", canvas, {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* button = img->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick += [&] { ++clicks; };
  world.Frame();

  struct Case {
    const char* what;
    Vector2 down, up;
    int expected;
  };
  const Case cases[] = {
      {"press and release on it", {640, 360}, {650, 370}, 1},
      {"release outside", {640, 360}, {100, 100}, 0},
      {"press outside, release on it", {100, 100}, {640, 360}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handler stays attached throughout, so the count has to start afresh for each row.
    clicks = 0;
    world.input().MouseDown(c.down);
    world.input().MouseMove(c.up);
    world.input().MouseUp(c.up);
    // Enough frames to play the press, the move and the release before counting.
    world.Frames(4);
    EXPECT_EQ(clicks, c.expected);
  }

  // Not interactable, directly or through a group: no clicks.
  clicks = 0;
  button->SetInteractable(false);
  // A drag from a point to itself is a press and release in place. The frames must run while the
  // button is still disabled, as that is when the input is handled.
  world.input().Drag({640, 360}, {640, 360}, 1);
  world.Frames(4);
  // Enabled again so that only the group can block the second attempt. The group is on the canvas,
  // so it has to act on descendants.
  button->SetInteractable(true);
  auto* group = canvas->gameObject().AddComponent<CanvasGroup>();
  group->interactable = false;
  world.input().Drag({640, 360}, {640, 360}, 1);
  world.Frames(4);
  EXPECT_EQ(clicks, 0);
  group->interactable = true;

  // A tap with one finger clicks; a cancelled touch does not.
  Touch t;
  t.fingerId = 0;
  t.position = {640, 360};
  // Each call adds one snapshot of finger 0. The first two make a full tap and the next two a
  // touch that is cancelled, so exactly one click is expected in total.
  world.input().TouchFrame({t});
  t.phase = TouchPhase::Ended;
  world.input().TouchFrame({t});
  t.phase = TouchPhase::Began;
  world.input().TouchFrame({t});
  t.phase = TouchPhase::Canceled;
  world.input().TouchFrame({t});
  world.Frames(6);
  EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, ButtonTintFollowsHoverAndPress) {
  Canvas* canvas = MakeCanvas();
  auto* img = ImageWidget("button", canvas, {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* button = img->gameObject().AddComponent<Button>();
  // Without a fade the tint reaches its target at once and can be compared exactly.
  button->fadeDuration = 0;
  world.input().MouseMove({640, 360});
  world.Frames(2);
  EXPECT_TRUE(button->isPointerInside());
  EXPECT_EQ(img->tint, button->highlightedColor);
  world.input().MouseDown({640, 360});
  world.Frames(1);
  EXPECT_EQ(img->tint, button->pressedColor);
  // A pressed button also shrinks, and must return to exactly 1 after the release.
  EXPECT_LT(img->gameObject().transform().localScale().x, 1.0f);
  // Released away from the button, so it goes back to the normal colour and not to the highlighted
  // one.
  world.input().MouseUp({10, 10});
  world.Frames(2);
  EXPECT_EQ(img->tint, button->normalColor);
  EXPECT_EQ(img->gameObject().transform().localScale().x, 1.0f);
  button->SetInteractable(false);
  world.Frames(1);
  EXPECT_EQ(img->tint, button->disabledColor);
}

// Records the handlers in the order they fire, as the sequence is what matters here.
TEST_F(Ui, DragEventsStartPastTheThreshold) {
  Canvas* canvas = MakeCanvas();
  auto* img = ImageWidget("pad", canvas, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* ev = img->gameObject().AddComponent<PointerEvents>();
  std::vector<std::string> log;
  ev->onPointerDown += [&](PointerEventData&) { log.push_back("down"); };
  ev->onBeginDrag += [&](PointerEventData&) { log.push_back("begin"); };
  ev->onDrag += [&](PointerEventData& e) { log.push_back("drag"); };
  ev->onEndDrag += [&](PointerEventData&) { log.push_back("end"); };
  ev->onPointerUp += [&](PointerEventData&) { log.push_back("up"); };
  ev->onPointerClick += [&](PointerEventData&) { log.push_back("click"); };
  world.input().MouseDown({640, 360});
  world.input().MouseMove({644, 360});  // below the threshold
  // Now 60 pixels from the press, so this one move yields both the begin and the first drag; the
  // 4-pixel move before it logs nothing.
  world.input().MouseMove({700, 360});
  world.input().MouseMove({720, 360});
  world.input().MouseUp({720, 360});
  world.Frames(6);
  // The release is still over the pad, so a click comes despite the drag, and the drag ends only
  // after up and click.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end"}));
}

// Checks two separate answers against each other: the point test FilledAt and the polygon that is
// drawn.
TEST_F(Ui, ImageFillCoversTheRightPart) {
  Canvas* canvas = MakeCanvas();
  auto* img = ImageWidget("meter", canvas, {0, 0}, {0, 0}, {100, 100});
  // With the pivot at the lower left the rectangle runs from 0 to 100 both ways, so the sample
  // points read as percentages.
  img->rectTransform()->pivot = {0, 0};
  img->type = ImageType::Filled;
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    Vector2 inside, outside;
  };
  // The origin picks the side the fill grows from. Horizontal from origin 1 at 0.3 covers x from
  // 70 to 100, so 80 is in and 60 is out. Half a clockwise turn from the bottom, origin 0, covers
  // the left half.
  const Case cases[] = {
      {FillMethod::Horizontal, 0, true, 0.3f, {20, 50}, {40, 50}},
      {FillMethod::Horizontal, 1, true, 0.3f, {80, 50}, {60, 50}},
      {FillMethod::Vertical, 0, true, 0.5f, {50, 40}, {50, 60}},
      {FillMethod::Vertical, 1, true, 0.25f, {50, 90}, {50, 70}},
      // Radial from the top: a quarter clockwise covers the top-right quadrant.
      {FillMethod::Radial360, 2, true, 0.25f, {60, 90}, {40, 90}},
      {FillMethod::Radial360, 2, false, 0.25f, {40, 90}, {60, 90}},
      {FillMethod::Radial360, 0, true, 0.5f, {20, 50}, {80, 50}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    img->SetFillAmount(c.amount);
    EXPECT_TRUE(img->FilledAt(c.inside));
    EXPECT_FALSE(img->FilledAt(c.outside));
    // The drawn polygon covers the same share of the rectangle.
    auto poly = img->FillPolygon();
    // Shoelace sum over the outline, wrapping from the last point to the first. It gives twice the
    // signed area, hence the halving and the absolute value, which makes the winding irrelevant.
    float area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
      Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
      area += a.x * b.y - b.x * a.y;
    }
    float share = std::abs(area) / 2 / (100 * 100);
    if (c.method != FillMethod::Radial360)
      EXPECT_NEAR(share, c.amount, 1e-3f);
    else
      EXPECT_NEAR(share, c.amount,
                  0.02f);  // a quarter sweep from the top is a quarter of the square
  }
  // Amounts above one are clamped when set.
  img->SetFillAmount(1.5f);
  EXPECT_EQ(img->fillAmount, 1.0f);
  img->SetFillAmount(0);
  EXPECT_FALSE(img->FilledAt({50, 50}));
}

TEST_F(Ui, InputFieldEditsNamesWithAccents) {
  Canvas* canvas = MakeCanvas();
  auto* box = ImageWidget("name", canvas, {0.5f, 0.5f}, {0, 0}, {300, 60});
  auto* textGo = Widget("Text", box, {0.5f, 0.5f}, {0, 0}, {280, 50});
  auto* text = textGo->AddComponent<Text>();
  auto* placeholderGo = Widget("Placeholder", box, {0.5f, 0.5f}, {0, 0}, {280, 50});
  auto* placeholder = placeholderGo->AddComponent<Text>();
  placeholder->text = "Tu nombre";
  // Added after its two text children, which are never assigned to it here: the field has to find
  // them by itself.
  auto* field = box->gameObject().AddComponent<InputField>();
  // The limit counts characters, not bytes, which the ñ below puts to the test.
  field->characterLimit = 6;
  std::vector<std::string> ended;
  field->onEndEdit += [&](const std::string& s) { ended.push_back(s); };
  world.Frame();
  EXPECT_TRUE(placeholder->enabled());

  world.input().Drag({640, 360}, {640, 360}, 1);  // click to focus
  world.Frames(3);
  // Fatal, because typing into a field without focus would make every later check meaningless.
  ASSERT_TRUE(field->isFocused());
  // Eleven characters are typed; those past the sixth must be dropped, not replace earlier ones.
  world.input().Type("Begoña Ruiz");
  world.Frames(2);
  EXPECT_EQ(field->text(), "Begoña");  // six characters, seven bytes
  EXPECT_EQ(text->text, "Begoña");
  EXPECT_FALSE(placeholder->enabled());
  world.input().KeyPress(Key::Backspace);
  world.Frames(3);
  EXPECT_EQ(field->text(), "Begoñ");
  world.input().KeyPress(Key::Backspace);
  world.Frames(3);
  EXPECT_EQ(field->text(), "Bego");  // the whole ñ (two bytes) and nothing more
  world.input().KeyPress(Key::Enter);
  world.Frames(3);
  EXPECT_FALSE(field->isFocused());
  // One entry only: the callback fires when editing ends and not for each keystroke.
  EXPECT_EQ(ended, (std::vector<std::string>{"Bego"}));

  // Escape restores what was there before editing.
  field->ActivateInputField();
  world.input().Type("xyz");
  world.input().KeyPress(Key::Escape);
  world.Frames(4);
  EXPECT_EQ(field->text(), "Bego");
  EXPECT_FALSE(field->isFocused());

  // A press elsewhere ends editing.
  field->ActivateInputField();
  // The field spans x from 490 to 790 and y from 330 to 390, so this press is well outside it.
  world.input().Drag({10, 10}, {10, 10}, 1);
  world.Frames(3);
  EXPECT_FALSE(field->isFocused());

  field->contentType = ContentType::IntegerNumber;
  // Text set from code is filtered too. The letter and the point are dropped one by one, so the
  // digit after the point stays and joins the number.
  field->SetText("-12a3.5");
  EXPECT_EQ(field->text(), "-1235");
}

TEST_F(Ui, FontsCoverSpanishAndPortugueseAndBestFitShrinks) {
  // The glyph coverage below can only be promised with the real fonts.
  if (Fonts::usingFallback()) GTEST_SKIP() << "DejaVu fonts (fonts-dejavu-core) are not installed";
  EXPECT_TRUE(
      Fonts::Covers("¡Gol! ¿Qué tal? Año Begoña Pontuação Ação Você é ótimo — ÁÉÍÓÚÜÑÇÃÕÂÊÔÀ"));
  EXPECT_TRUE(Fonts::Covers("Łódź Œuvre", FontStyle::Bold));
  Vector2 one = Fonts::Measure("Hola", 20), two = Fonts::Measure("Hola\nHola", 20);
  EXPECT_NEAR(two.y, 2 * one.y, 0.01f);
  // Twice the size should be about twice as wide; the factor 1.8 leaves room for glyph widths that
  // do not scale exactly.
  EXPECT_GT(Fonts::Measure("Hola", 40).x, one.x * 1.8f);
  // Wide enough for two words plus one pixel of slack, so the break has to come before the third.
  auto lines = Fonts::Lines("uno dos tres cuatro cinco", 20, FontStyle::Normal,
                            Fonts::Measure("uno dos", 20).x + 1);
  EXPECT_EQ(lines.front(), "uno dos");

  Canvas* canvas = MakeCanvas();
  auto* t = Widget("t", canvas, {0.5f, 0.5f}, {0, 0}, {120, 40})->AddComponent<Text>();
  t->text = "Pontuação máxima";
  t->fontSize = 40;
  // Without wrapping the text stays on one line, so only a smaller size can make it fit the
  // 120-pixel width.
  t->horizontalOverflow = HorizontalWrapMode::Overflow;
  // Until best fit is on, the requested size is returned even though the text overflows.
  EXPECT_EQ(t->ResolvedFontSize(), 40);
  t->bestFit = true;
  float fitted = t->ResolvedFontSize();
  EXPECT_LT(fitted, 20);
  // Half a pixel of tolerance over the box width, measured at the size that was actually chosen.
  EXPECT_LE(Fonts::Measure(t->text, fitted).x, 120.5f);
}
