/*
 * Fits interface elements to the window, its cut-outs and the platform, and drives small timed
 * displays. Cut-outs and platform objects are handled once as the scene starts, while orientation,
 * width and the timed displays are worked out again in the update calls. The spinner's two parts
 * share one image: SpinnerWaitImage writes its fill and direction, and SpinnerDots reads them in
 * LateUpdate to light the ring. Timers run on unscaled time, so they do not follow the game's time
 * scale.
 */
#include "game/display/DisplayAdaptation.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "game/match/MatchDisplayFormat.h"

namespace com::quennerbolt::morvantis::display {

using engine::Vector2;
namespace eui = engine::ui;

// ---- SimpleRect

bool SimpleRect::Contains(Vector2 pos) const {
  return topLeft.x <= pos.x && pos.x <= bottomRight.x && topLeft.y <= pos.y &&
         pos.y <= bottomRight.y;
}
void SimpleRect::Scale(float s) { Scale(Vector2{s, s}); }
void SimpleRect::Scale(Vector2 v) {
  topLeft *= v;
  bottomRight *= v;
}
std::string SimpleRect::ToString() const {
  return fmt::format("Top Left: ({:.1f}, {:.1f}), Bottom Right: ({:.1f}, {:.1f})", topLeft.x,
                     topLeft.y, bottomRight.x, bottomRight.y);
}

// ---- cut-outs

namespace {
std::vector<SimpleRect>& CutOutList() {
  static std::vector<SimpleRect> list;
  return list;
}
}  // namespace

const std::vector<SimpleRect>& CutOuts::Get() { return CutOutList(); }
// ScreenCutOuts reads the list once, in Awake, so it has to be set before the bar wakes to have an
// effect.
void CutOuts::Set(std::vector<SimpleRect> cutOuts) { CutOutList() = std::move(cutOuts); }

void ScreenCutOuts::Awake() {
  CutOutPosition pos = CutOutPosition::None;
  float shift = 0;
  const auto& cuts = CutOuts::Get();
  if (!cuts.empty()) {
    // At least 1, so a window reporting no size does not divide by zero below.
    const float screenH = static_cast<float>(std::max(1, engine::Platform::ScreenHeight()));
    const float screenW = static_cast<float>(std::max(1, engine::Platform::ScreenWidth()));
    const SimpleRect& c = cuts.front();
    // The cut-out's height in canvas units: the bar moves down by it.
    shift = (c.bottomRight.y - c.topLeft.y) / screenH * referenceHeight;
    // The centre as a fraction of the width: a cut-out from 900 to 1020 on a 1920 pixel screen
    // gives 0.5, which falls in the 0.45 to 0.55 band and counts as top centre.
    const float centre = (c.topLeft.x + c.bottomRight.x) / 2 / screenW;
    pos = centre < 0.45f    ? CutOutPosition::TopLeft
          : centre <= 0.55f ? CutOutPosition::TopCenter
                            : CutOutPosition::TopRight;
  }
  Activate(pos, shift);
}

// The height is taken off the current positions and sizes, not off stored originals, so the shifts
// of repeated calls add up.
void ScreenCutOuts::Activate(CutOutPosition pos, float height) {
  position = pos;
  if (header) header->anchoredPosition.y -= height;
  for (auto* rt : repositionWhenBarMoves)
    if (rt) rt->anchoredPosition.y -= height;
  for (auto* rt : resizeWhenBarMoves)
    if (rt) rt->sizeDelta.y -= height;
  if (alternateTurnClock) alternateTurnClock->SetActive(pos == CutOutPosition::None);
  // None also lands on index 1, which is why the loop tests for None separately and then hides all
  // templates.
  const size_t index = pos == CutOutPosition::TopLeft ? 0 : pos == CutOutPosition::TopRight ? 2 : 1;
  for (size_t i = 0; i < templates.size(); ++i)
    if (templates[i]) templates[i]->SetActive(pos != CutOutPosition::None && i == index);
}

// ---- SafeArea

bool SafeArea::IsSafe(Vector2 screen) const {
  // With no `add` rectangles the whole screen counts as inside, and only the exclusions matter.
  if (!add.empty()) {
    bool inside = false;
    for (auto* rt : add)
      if (rt && rt->ContainsScreenPoint(screen)) inside = true;
    if (!inside) return false;
  }
  for (auto* rt : exclude)
    if (rt && rt->ContainsScreenPoint(screen)) return false;
  return true;
}

// ---- OrientationPanel

void OrientationPanel::Awake() {
  // Starts from the base orientation, not the window's, so the first Update resizes the panel if
  // the window is turned the other way.
  isHorizontal = horizontalBase;
  if (auto* rt = GetComponent<eui::RectTransform>()) originalSize = rt->sizeDelta;
}

void OrientationPanel::Update() {
  const bool horizontal = engine::Platform::ScreenWidth() > engine::Platform::ScreenHeight();
  if (horizontal == isHorizontal) return;
  isHorizontal = horizontal;
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  // Both branches start from the size saved on waking, so turning the window back and forth does
  // not compound the scales.
  if (horizontal == horizontalBase)
    rt->sizeDelta = originalSize;
  else
    rt->sizeDelta = originalSize * (horizontal ? horizontalScale : verticalScale);
}

// ---- OrientationPlacement, FitToWidth

void OrientationPlacement::Update() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt) return;
  // A square window counts as landscape here, but as portrait in OrientationPanel.
  const bool horizontal = engine::Platform::ScreenWidth() >= engine::Platform::ScreenHeight();
  rt->anchoredPosition = horizontal ? landscape : portrait;
}

void FitToWidth::LateUpdate() {
  auto* rt = GetComponent<eui::RectTransform>();
  if (!rt || !rt->canvas()) return;
  // `margin` is the total for both sides. With a canvas 600 wide and a margin of 40, a width of
  // 800 gives 560 / 800 = 0.7.
  const float available = rt->canvas()->size().x - margin;
  const float width = rt->size().x;
  const float s = width > available && width > 0 ? available / width : 1.0f;
  transform().SetLocalScale({s, s, 1});
}

// ---- FPSDisplay

void FPSDisplay::Awake() {
  if (!fpsTextElement) fpsTextElement = GetComponent<eui::Text>();
}

void FPSDisplay::Update() {
  frameCount += 1;
  elapsedTime += engine::Time::unscaledDeltaTime();
  if (elapsedTime < probeFrequency) return;
  Probe(frameCount, elapsedTime);
}

// Starts a new measuring window and folds this one into the average. Each probe weighs the same
// whatever its length: 60 and then 30 average to 45. `seconds` is a divisor and must be above
// zero.
void FPSDisplay::Probe(int frames, float seconds) {
  currentFPS = static_cast<float>(frames) / seconds;
  elapsedTime = 0;
  frameCount = 0;
  averageFPS = (currentFPS + averageFPS * static_cast<float>(averageCount)) /
               static_cast<float>(averageCount + 1);
  averageCount += 1;
  auto tenths = [](float v) { return RoundHalfToEven(v * 10.0f) / 10.0f; };
  if (fpsTextElement)
    fpsTextElement->text =
        fmt::format("FPS: {:.1f}, AVG: {:.1f}", tenths(currentFPS), tenths(averageFPS));
}

// ---- AutoHideMessage

void AutoHideMessage::Awake() {
  if (!text) text = GetComponent<eui::Text>();
  if (text) original = text->color;
  alphaZero = original;
  // Same colour with no opacity, so the blend in Update changes alpha alone.
  alphaZero.a = 0;
  timer = time;
}

void AutoHideMessage::Update() {
  if (timer <= 0 || !text) return;
  timer -= engine::Time::unscaledDeltaTime();
  // Falls from 1 to 0 as the timer runs out: with a time of 2 and 0.5 left, t is 0.25. The clamp
  // makes the last step end exactly at zero alpha when the timer goes below zero.
  const float t = std::clamp(timer / time, 0.0f, 1.0f);
  text->color = engine::Color(
      alphaZero.r + (original.r - alphaZero.r) * t, alphaZero.g + (original.g - alphaZero.g) * t,
      alphaZero.b + (original.b - alphaZero.b) * t, alphaZero.a + (original.a - alphaZero.a) * t);
}

// Only the timer restarts here; the next Update brings the colour back.
void AutoHideMessage::Message(const std::string& msg) {
  if (text) text->text = msg;
  timer = time;
}

// ---- DebugFPSSettings

void DebugFPSSettings::OnEnable() {
  if (message)
    message->Message(fmt::format("VSync Count: {}\nTarget FPS: {}\nAnti-aliasing: {}", vSyncCount,
                                 targetFrameRate, antiAliasing));
}

// ---- ReadoutToggle

void ReadoutToggle::Update() {
  if (!eui::UISystem::KeyFree(engine::Key::F3)) return;
  // Each readout flips from its own state, so two that differ go on differing.
  for (auto* o : readouts)
    if (o) o->SetActive(!o->activeSelf());
}

// ---- SpinnerWaitImage

void SpinnerWaitImage::Awake() {
  if (!image) image = GetComponent<eui::Image>();
  if (!image) return;
  image->type = eui::ImageType::Filled;
  image->fillMethod = eui::FillMethod::Radial360;
  image->fillClockwise = true;
  image->SetFillAmount(0);
}

void SpinnerWaitImage::Update() {
  // One cycle is 720 degrees: the first 360 fill the ring and the rest empty it. At 450 the
  // direction is reversed and the fill is 1 - 90 / 360 = 0.75.
  fillAmount = std::fmod(fillAmount + engine::Time::unscaledDeltaTime() * speed, 720.0f);
  if (!image) return;
  if (fillAmount <= 360) {
    image->fillClockwise = true;
    image->SetFillAmount(fillAmount / 360);
  } else {
    image->fillClockwise = false;
    image->SetFillAmount(1 - std::fmod(fillAmount, 360.0f) / 360);
  }
}

void SpinnerDots::LateUpdate() {
  auto* image = GetComponent<eui::Image>();
  if (!image || dots.empty()) return;
  const float n = static_cast<float>(dots.size());
  for (size_t i = 0; i < dots.size(); ++i) {
    // The middle of the dot's share of the ring. With 8 dots, dot 1 is at 0.1875 and dot 2 at
    // 0.3125; when emptying at a fill of 0.75 the limit is 0.25, so dot 1 is dim and dot 2 lit.
    const float at = (static_cast<float>(i) + 0.5f) / n;  // clockwise from the top
    // Filling clockwise from the top; emptying, the fill keeps the end of the ring.
    const bool lit = image->fillClockwise ? at <= image->fillAmount : at >= 1 - image->fillAmount;
    dots[i]->color.a = lit ? 1.0f : 0.15f;
  }
}

// ---- PlatformActivator

std::string PlatformActivator::CurrentPlatform() { return "linux"; }

// An object listed under several platforms keeps the state set by the last entry that holds it.
void PlatformActivator::Start() {
  const std::string here = CurrentPlatform();
  for (const auto& entry : activators)
    for (auto* o : entry.active)
      if (o) o->SetActive(entry.platform == here);
  gameObject().scene().Destroy(this);
}

// ---- ConstantRotation

void ConstantRotation::Update() {
  transform().Rotate({0, speed * engine::Time::unscaledDeltaTime(), 0});
}

}  // namespace com::quennerbolt::morvantis::display
