/*
 * Turns a hierarchy of anchored rectangles into screen rectangles and runs the widgets placed on
 * them. RectTransform derives its frame by walking up to the root on each query and caches nothing
 * here, so a changed anchor, scale or window size takes effect at the next call. Graphics, fills
 * and hit tests read the resulting screen rectangle. CanvasGroup settings on a widget or its
 * ancestors multiply into alpha and can block interaction. Selectable turns pointer events into
 * flags, and its Update fades a tint that Graphic::drawColor multiplies in. InputField builds on
 * that with focus, filtering and change events.
 */
#include "engine/ui/UI.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"

namespace engine::ui {

// ---------------- UTF-8 ----------------
size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so only the first byte of a
  // character counts: C3 A9 is two bytes but one character.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
void Utf8PopBack(std::string& s) {
  // Strips continuation bytes until a first byte has gone too, so a whole character disappears and
  // no broken sequence stays behind. An empty string is left as it is.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

namespace {
bool SetColorChannel(Color& c, std::string_view p, float v) {
  if (p == "color.r")
    c.r = v;
  else if (p == "color.g")
    c.g = v;
  else if (p == "color.b")
    c.b = v;
  else if (p == "color.a")
    c.a = v;
  else
    return false;
  return true;
}
std::optional<float> GetColorChannel(const Color& c, std::string_view p) {
  if (p == "color.r") return c.r;
  if (p == "color.g") return c.g;
  if (p == "color.b") return c.b;
  if (p == "color.a") return c.a;
  return std::nullopt;
}
// Looks at the direct parent only: a parent without a RectTransform ends the layout chain, and
// ComputeFrame then treats the child as a root.
RectTransform* ParentRect(const Component& c) {
  Transform* p = c.transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}
}  // namespace

// ---------------- RectTransform ----------------
RectTransform::Frame RectTransform::ComputeFrame() const {
  // A frame holds the pivot's screen position (origin), the pixels per local unit (scale), the
  // size in local units and the pivot. Each frame needs its parent's, hence the recursion.
  RectTransform* prt = ParentRect(*this);
  Frame pf;
  if (!prt) {
    Frame f;
    if (auto* c = GetComponent<Canvas>()) {
      float sf = c->scaleFactor();
      f.scale = {sf, sf};
      f.size = c->size();
    } else {
      f.size = {static_cast<float>(Platform::ScreenWidth()),
                static_cast<float>(Platform::ScreenHeight())};
    }
    f.origin = {0, 0};
    f.pivot = {0, 0};
    // A root canvas fills the screen and ignores its own anchors. A canvas below another rectangle
    // doesn't come here and is laid out like any other rectangle.
    if (GetComponent<Canvas>()) return f;
    pf = f;  // a loose rectangle lays out against the whole screen
  } else {
    pf = prt->ComputeFrame();
  }
  // Positions are relative to the parent's pivot. With a parent 200 wide and pivot 0.5, pmin.x is
  // -100; anchors 0 and 1 then span -100 to 100, and a sizeDelta of -20 gives a width of 180.
  Vector2 pmin = -pf.pivot * pf.size;
  Vector2 amin = pmin + anchorMin * pf.size, amax = pmin + anchorMax * pf.size;
  Frame f;
  // With both anchors at one point the span is zero and sizeDelta is the size itself; with spread
  // anchors it is the difference from the span.
  f.size = (amax - amin) + sizeDelta;
  Vector2 pivotPos = amin + (amax - amin) * pivot + anchoredPosition;
  Vector3 ls = transform().localScale();
  // The offset uses the parent's scale only: a rectangle's own local scale resizes it about its
  // pivot without moving the pivot. Rotation plays no part in the frame.
  f.origin = pf.origin + pf.scale * pivotPos;
  f.scale = pf.scale * Vector2(ls.x, ls.y);
  f.pivot = pivot;
  return f;
}

Vector2 RectTransform::size() const { return ComputeFrame().size; }

float RectTransform::screenRotation() const {
  Vector3 x = transform().rotation() * Vector3(1, 0, 0);
  // An x axis pointing straight along z has no direction on the screen, so the angle is taken as
  // 0.
  if (std::abs(x.x) < 1e-9f && std::abs(x.y) < 1e-9f) return 0;
  return std::atan2(x.y, x.x) * math::Rad2Deg;
}

ScreenRect RectTransform::rect() const {
  Frame f = ComputeFrame();
  return {-f.pivot.x * f.size.x, -f.pivot.y * f.size.y, f.size.x, f.size.y};
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const {
  Frame f = ComputeFrame();
  // A rectangle scaled to nothing can't be mapped back; `local` is then left untouched. Otherwise
  // the result is in unscaled units from the pivot.
  if (std::abs(f.scale.x) < 1e-9f || std::abs(f.scale.y) < 1e-9f) return false;
  local = (screen - f.origin) / f.scale;
  return true;
}
Vector2 RectTransform::pixelScale() const { return ComputeFrame().scale; }

ScreenRect RectTransform::screenRect() const {
  Frame f = ComputeFrame();
  Vector2 a = f.origin - f.pivot * f.size * f.scale;
  Vector2 b = a + f.size * f.scale;
  // A negative scale swaps the corners; sorting them keeps width and height from going negative.
  Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* RectTransform::canvas() const {
  Canvas* found = nullptr;
  // Doesn't stop at the first hit, so with nested canvases the outermost one is returned.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::Stretch() {
  // The pivot stays as it was; with zero offsets it doesn't affect where the rectangle lies, only
  // the point it scales about.
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

void RectTransform::Anchor(Vector2 point, Vector2 position, Vector2 sz) {
  // Using one point for anchors and pivot ties a spot of the rectangle to the same spot of its
  // parent: point (1, 1) with position (-10, -10) puts the corner 10 units in from the parent's
  // corner.
  anchorMin = anchorMax = pivot = point;
  anchoredPosition = position;
  sizeDelta = sz;
}

// An unknown name returns false and changes nothing. The names must match those in
// GetAnimatedFloat, or a property could be written but not read back.
bool RectTransform::SetAnimatedFloat(std::string_view p, float v) {
  if (p == "anchoredPosition.x")
    anchoredPosition.x = v;
  else if (p == "anchoredPosition.y")
    anchoredPosition.y = v;
  else if (p == "sizeDelta.x")
    sizeDelta.x = v;
  else if (p == "sizeDelta.y")
    sizeDelta.y = v;
  else if (p == "anchorMin.x")
    anchorMin.x = v;
  else if (p == "anchorMin.y")
    anchorMin.y = v;
  else if (p == "anchorMax.x")
    anchorMax.x = v;
  else if (p == "anchorMax.y")
    anchorMax.y = v;
  else if (p == "pivot.x")
    pivot.x = v;
  else if (p == "pivot.y")
    pivot.y = v;
  else
    return false;
  return true;
}
std::optional<float> RectTransform::GetAnimatedFloat(std::string_view p) const {
  if (p == "anchoredPosition.x") return anchoredPosition.x;
  if (p == "anchoredPosition.y") return anchoredPosition.y;
  if (p == "sizeDelta.x") return sizeDelta.x;
  if (p == "sizeDelta.y") return sizeDelta.y;
  if (p == "anchorMin.x") return anchorMin.x;
  if (p == "anchorMin.y") return anchorMin.y;
  if (p == "anchorMax.x") return anchorMax.x;
  if (p == "anchorMax.y") return anchorMax.y;
  if (p == "pivot.x") return pivot.x;
  if (p == "pivot.y") return pivot.y;
  return std::nullopt;
}

// ---------------- Canvas ----------------
float Canvas::scaleFactor() const {
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScale;
  // At least one pixel, because the logarithm of a zero-sized window would be infinite.
  float w = static_cast<float>(std::max(1, Platform::ScreenWidth()));
  float h = static_cast<float>(std::max(1, Platform::ScreenHeight()));
  float lw = std::log2(w / std::max(1.0f, referenceResolution.x));
  float lh = std::log2(h / std::max(1.0f, referenceResolution.y));
  float m = math::Clamp01(matchWidthOrHeight);
  // Blending logarithms makes doubling and halving cancel out. A 1600x600 screen with an 800x600
  // reference gives lw = 1 and lh = 0; a match of 0.5 yields 2^0.5, about 1.41, where a plain
  // average would give 1.5.
  return std::exp2(lw + (lh - lw) * m);
}

Vector2 Canvas::size() const {
  // Canvas units times the scale factor give back the screen's pixels, which is why ComputeFrame
  // sets both on the root.
  float sf = scaleFactor();
  return {Platform::ScreenWidth() / sf, Platform::ScreenHeight() / sf};
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

// ---------------- CanvasGroup ----------------
bool CanvasGroup::SetAnimatedFloat(std::string_view p, float v) {
  if (p != "alpha") return false;
  alpha = v;
  return true;
}
std::optional<float> CanvasGroup::GetAnimatedFloat(std::string_view p) const {
  if (p == "alpha") return alpha;
  return std::nullopt;
}

// ---------------- Graphic ----------------
RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

Color Graphic::drawColor() const {
  Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  // Alphas multiply over the graphic and all its ancestors, so two nested groups at 0.5 leave
  // 0.25. The walk goes on past canvases, and disabled groups don't count.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled()) c.a *= g->alpha;
  return c;
}

bool Graphic::SetAnimatedFloat(std::string_view p, float v) { return SetColorChannel(color, p, v); }
std::optional<float> Graphic::GetAnimatedFloat(std::string_view p) const {
  return GetColorChannel(color, p);
}

// ---------------- Sprite / Image ----------------
std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> t, std::string name) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(t);
  s->name = std::move(name);
  return s;
}

void Image::SetFillAmount(float v) { fillAmount = math::Clamp01(v); }

bool Image::SetAnimatedFloat(std::string_view p, float v) {
  if (p == "fillAmount") {
    SetFillAmount(v);
    return true;
  }
  return Graphic::SetAnimatedFloat(p, v);
}
std::optional<float> Image::GetAnimatedFloat(std::string_view p) const {
  if (p == "fillAmount") return fillAmount;
  return Graphic::GetAnimatedFloat(p);
}

namespace {
float RadialStart(int origin) {
  // Angles are in degrees, counter-clockwise from the right with y up. The mask wraps other
  // origins into 0 to 3, so 5 acts as 1.
  switch (origin & 3) {
    case 0:
      return -90.0f;  // bottom
    case 1:
      return 0.0f;  // right
    case 2:
      return 90.0f;  // top
    default:
      return 180.0f;  // left
  }
}
Vector2 OnRectAtAngle(const ScreenRect& r, float deg) {
  float a = deg * math::Deg2Rad;
  Vector2 d(std::cos(a), std::sin(a));
  float hw = r.width / 2, hh = r.height / 2;
  // Distances along the ray to the vertical and horizontal sides; the nearer one is where it
  // leaves the rectangle. For 200x100 at 45 degrees they are about 141 and 71, giving the point
  // (50, 50) from the centre. A ray parallel to a side gets a huge distance, so the other side
  // wins.
  float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e9f;
  float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e9f;
  return r.center() + d * std::min(tx, ty);
}
}  // namespace

std::vector<Vector2> Image::FillPolygon() const {
  ScreenRect r = rectTransform() ? rectTransform()->screenRect() : ScreenRect{};
  float f = type == ImageType::Filled ? math::Clamp01(fillAmount) : 1.0f;
  std::vector<Vector2> poly;
  // Nothing filled means an empty polygon, so callers must accept one without points.
  if (f <= 0) return poly;
  // A full radial fill takes this path too and comes out as a plain four-point rectangle.
  if (type != ImageType::Filled || fillMethod != FillMethod::Radial360 || f >= 1) {
    ScreenRect s = r;
    if (type == ImageType::Filled && fillMethod == FillMethod::Horizontal) {
      s.width = r.width * f;
      // Origin 1 keeps the far edge fixed, so the fill grows back from it.
      if (fillOrigin == 1) s.x = r.x + r.width - s.width;
    } else if (type == ImageType::Filled && fillMethod == FillMethod::Vertical) {
      s.height = r.height * f;
      if (fillOrigin == 1) s.y = r.y + r.height - s.height;
    }
    poly = {s.min(), {s.x + s.width, s.y}, s.max(), {s.x, s.y + s.height}};
    return poly;
  }
  float start = RadialStart(fillOrigin);
  float sweep = 360.0f * f * (fillClockwise ? -1.0f : 1.0f);
  std::vector<float> angles;
  // A full turn gets 96 steps of 3.75 degrees, a quarter turn 24.
  int steps = std::max(2, static_cast<int>(std::ceil(96 * f)));
  for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * i / steps);
  // The rectangle's corners inside the sweep, so the polygon keeps the square shape.
  Vector2 c = r.center();
  for (Vector2 corner :
       {r.min(), Vector2(r.x + r.width, r.y), r.max(), Vector2(r.x, r.y + r.height)}) {
    float a = std::atan2(corner.y - c.y, corner.x - c.x) * math::Rad2Deg;
    // atan2 gives -180 to 180, while start plus sweep can lie anywhere from -450 to 540, so the
    // corner is tried at whole turns around it. With start 90 and sweep -180, a corner at 45 has t
    // = 0.25 and is kept. The strict bounds leave out corners at the sweep's ends, which are
    // already in the list.
    for (int k = -2; k <= 2; ++k) {
      float aa = a + 360.0f * k;
      float t = (aa - start) / sweep;
      if (t > 0 && t < 1) angles.push_back(aa);
    }
  }
  // Sorting by the fraction of the sweep instead of the angle gives the right order for clockwise
  // fills too, where the sweep is negative.
  std::sort(angles.begin(), angles.end(),
            [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
  // The centre comes first and the border points follow in sweep order. Past half a turn the shape
  // is no longer convex, but it can still be fanned from this point.
  poly.push_back(c);
  for (float a : angles) poly.push_back(OnRectAtAngle(r, a));
  return poly;
}

// Answers by arithmetic what FillPolygon describes as an outline; a change to origins or
// directions in one must be made in the other.
bool Image::FilledAt(Vector2 p) const {
  if (!rectTransform()) return false;
  ScreenRect r = rectTransform()->screenRect();
  if (!r.Contains(p)) return false;
  if (type != ImageType::Filled) return true;
  float f = math::Clamp01(fillAmount);
  if (f <= 0) return false;
  switch (fillMethod) {
    case FillMethod::Horizontal: {
      float t = (p.x - r.x) / std::max(1e-6f, r.width);
      return fillOrigin == 1 ? t >= 1 - f : t <= f;
    }
    case FillMethod::Vertical: {
      float t = (p.y - r.y) / std::max(1e-6f, r.height);
      return fillOrigin == 1 ? t >= 1 - f : t <= f;
    }
    case FillMethod::Radial360: {
      if (f >= 1) return true;
      Vector2 d = p - r.center();
      float a = std::atan2(d.y, d.x) * math::Rad2Deg;
      float start = RadialStart(fillOrigin);
      float rel = fillClockwise ? start - a : a - start;
      // Brings the angle into 0 to 360, since fmod keeps the sign of a negative value. Clockwise
      // from 90, a point at 180 gives -90, which becomes 270: beyond the 180 degrees of a half
      // fill, so not filled.
      rel = std::fmod(std::fmod(rel, 360.0f) + 360.0f, 360.0f);
      return rel <= 360.0f * f;
    }
  }
  return true;
}

// ---------------- Text ----------------
float Text::ResolvedFontSize() const {
  if (!bestFit) return fontSize;
  RectTransform* rt = rectTransform();
  if (!rt) return fontSize;
  Vector2 box = rt->size();
  // Tries sizes downwards one unit at a time and takes the first that fits, with half a unit of
  // tolerance. From 20 with a minimum of 10 it measures 20 to 11, then returns 10 unmeasured. The
  // text is measured anew on each call, so long ranges cost time.
  for (float s = fontSize; s > minSize; s -= 1) {
    float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? box.x : 0;
    Vector2 m = Fonts::Measure(text, s, fontStyle, wrap, lineSpacing);
    if (m.x <= box.x + 0.5f && m.y <= box.y + 0.5f) return s;
  }
  return minSize;
}

Vector2 Text::preferredSize() const {
  RectTransform* rt = rectTransform();
  float wrap = (rt && horizontalOverflow == HorizontalWrapMode::Wrap) ? rt->size().x : 0;
  return Fonts::Measure(text, ResolvedFontSize(), fontStyle, wrap, lineSpacing);
}

bool Text::SetAnimatedFloat(std::string_view p, float v) {
  if (p == "fontSize") {
    fontSize = v;
    return true;
  }
  return Graphic::SetAnimatedFloat(p, v);
}
std::optional<float> Text::GetAnimatedFloat(std::string_view p) const {
  if (p == "fontSize") return fontSize;
  return Graphic::GetAnimatedFloat(p);
}

// ---------------- Selectable / Button ----------------
bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  // One enabled group that isn't interactable, on the widget or any ancestor, is enough to block
  // it; an inner group can't lift the block.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  // Starts at the colour of the present state, so a widget that begins disabled doesn't fade in
  // from another colour.
  current_ = IsInteractable() ? normalColor : disabledColor;
}

void Selectable::OnDisable() {
  inside_ = false;
  // Undoes a press that is still held. Otherwise the widget would stay at its pressed size.
  if (scaled_) {
    transform().SetLocalScale(baseScale_);
    scaled_ = false;
  }
  down_ = false;
}

void Selectable::Update() {
  // The order is the priority: disabled beats pressed, and pressed beats highlighted.
  Color target = !IsInteractable() ? disabledColor
                 : down_           ? pressedColor
                 : inside_         ? highlightedColor
                                   : normalColor;
  // Moves a share of the remaining distance each frame, so the fade slows towards its end: 0.02 s
  // with a duration of 0.1 covers a fifth of what is left. Unscaled time keeps it running while
  // the game's time is stopped.
  float k = fadeDuration > 0 ? math::Clamp01(Time::unscaledDeltaTime() / fadeDuration) : 1.0f;
  current_ = Color::Lerp(current_, target, k);
  if (targetGraphic) targetGraphic->tint = current_;
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != 0 || !IsInteractable()) return;
  down_ = true;
  // The scaled_ check keeps a second press without a release from storing the shrunken scale as
  // the base.
  if (pressedScale != 1 && !scaled_) {
    baseScale_ = transform().localScale();
    transform().SetLocalScale(baseScale_ * pressedScale);
    scaled_ = true;
  }
}
void Selectable::OnPointerUp(PointerEventData&) {
  // Tests neither the button nor interactability, so a widget disabled while held still gets its
  // scale back.
  down_ = false;
  if (scaled_) {
    transform().SetLocalScale(baseScale_);
    scaled_ = false;
  }
}
void Selectable::OnPointerEnter(PointerEventData&) { inside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { inside_ = false; }

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != 0) return;
  Press();
}
void Button::Press() {
  // Checked here and not in OnPointerClick, so a press made from code obeys the same conditions as
  // a click.
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

// ---------------- InputField ----------------
void InputField::Start() {
  if (!textComponent)
    if (auto* t = transform().Find("Text")) textComponent = t->gameObject().GetComponent<Text>();
  if (!placeholder)
    if (auto* t = transform().Find("Placeholder"))
      placeholder = t->gameObject().GetComponent<Graphic>();
  Refresh();
}

std::string InputField::Filter(const std::string& in, const std::string& existing) const {
  std::string out;
  // `cur` is the text as it would stand so far, which position rules need. For a decimal field
  // holding "1.", typing ".5-" adds only "5": the point is already there and the minus isn't
  // first.
  std::string cur = existing;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    // The length comes from the first byte's high bits. A stray continuation byte counts as one,
    // so the loop still advances.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::string ch = in.substr(i, len);
    i += len;
    bool ok = true;
    if (len == 1 && (c < 0x20 || c == 0x7f)) ok = false;
    switch (contentType) {
      case ContentType::Standard:
        break;
      case ContentType::IntegerNumber:
        ok = ok && len == 1 && (std::isdigit(c) || (c == '-' && cur.empty()));
        break;
      case ContentType::DecimalNumber:
        ok = ok && len == 1 &&
             (std::isdigit(c) || (c == '-' && cur.empty()) ||
              (c == '.' && cur.find('.') == std::string::npos));
        break;
      case ContentType::Alphanumeric:
        ok = ok && len == 1 && std::isalnum(c);
        break;
      case ContentType::Name:
        // Refuses a leading space and a second space in a row.
        ok = ok && !(c == ' ' && (cur.empty() || cur.back() == ' '));
        break;
    }
    if (!ok) continue;
    // Counts characters, not bytes, and includes the existing text. Once the limit is reached
    // nothing more can fit, so the loop ends; a limit of 0 or less means none.
    if (characterLimit > 0 && Utf8Length(cur) >= static_cast<size_t>(characterLimit)) break;
    cur += ch;
    out += ch;
  }
  return out;
}

void InputField::SetText(const std::string& t) {
  std::string filtered = Filter(t, "");
  // Text that is unchanged after filtering raises no event, so a handler that sets the same text
  // again doesn't loop. The display is still brought up to date.
  if (filtered == text_) {
    Refresh();
    return;
  }
  text_ = filtered;
  Refresh();
  onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
  if (textComponent) textComponent->text = text_;
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || readOnly || !IsInteractable()) return;
  focused_ = true;
  // Kept so that Escape can bring back the text from before the edit.
  original_ = text_;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event: a handler that disables or deactivates the field finds it unfocused
  // and doesn't raise onEndEdit a second time.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Disabling a focused field ends the edit and keeps the typed text, unlike Escape.
  DeactivateInputField();
}

void InputField::LateUpdate() {}

void InputField::ProcessKeys() {
  if (!focused_) return;
  // Handled first, so characters typed in the same frame are dropped along with the edit.
  // Listeners hear of the restored text before onEndEdit.
  if (Input::GetKeyDown(Key::Escape)) {
    bool changed = text_ != original_;
    text_ = original_;
    Refresh();
    if (changed) onValueChanged.Invoke(text_);
    DeactivateInputField();
    return;
  }
  bool changed = false;
  const std::string& typed = Input::inputString();
  if (!typed.empty()) {
    std::string add = Filter(typed, text_);
    if (!add.empty()) {
      text_ += add;
      changed = true;
    }
  }
  // Runs after the typed text is added, so with both in one frame it removes the newest character.
  // Both edits share the single onValueChanged below.
  if (Input::GetKeyDown(Key::Backspace) && !text_.empty()) {
    Utf8PopBack(text_);
    changed = true;
  }
  if (changed) {
    Refresh();
    onValueChanged.Invoke(text_);
  }
  if (Input::GetKeyDown(Key::Enter)) {
    // Submit comes before onEndEdit. If its handler already ended the edit, the call below does
    // nothing.
    onSubmit.Invoke(text_);
    DeactivateInputField();
  }
}

bool RectMask::ClipOf(const Transform& t, ScreenRect& clip) {
  bool any = false;
  // Starts at the transform itself, so a mask also clips graphics on its own object. Without an
  // active mask, `clip` stays untouched and the result is false.
  for (const Transform* p = &t; p; p = p->parent()) {
    auto* mask = p->gameObject().GetComponent<RectMask>();
    auto* rt = p->gameObject().GetComponent<RectTransform>();
    if (!mask || !mask->enabled() || !rt) continue;
    const ScreenRect r = rt->screenRect();
    if (!any) {
      clip = r;
      any = true;
      continue;
    }
    const float x0 = std::max(clip.x, r.x), y0 = std::max(clip.y, r.y);
    const float x1 = std::min(clip.x + clip.width, r.x + r.width);
    const float y1 = std::min(clip.y + clip.height, r.y + r.height);
    // Masks that don't overlap give zero width or height, not a negative one, so everything is
    // clipped. Spans 0 to 100 and 80 to 180 leave x = 80 with width 20.
    clip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  return any;
}

}  // namespace engine::ui
