#pragma once
// Interface widgets on screen-space canvases: rectangles laid out by anchors and pivots, images
// (colour, texture, fill), text (with outline and shadow effects), buttons, input fields and
// pointer events. Layout, hit tests and events work headless; drawing goes through Dear ImGui draw
// lists (UISystem) with the engine's own look.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/Animatable.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace engine::ui {

// A rectangle on the screen in pixels, origin bottom-left.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  bool Contains(Vector2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

class Canvas;

// Place and size of a widget relative to its parent's rectangle. The anchors are fractions of the
// parent's rectangle; `anchoredPosition` is the pivot's offset from the anchor point that the
// pivot picks inside the anchor box; `sizeDelta` is the size beyond the anchor box. Units are
// canvas units (pixels divided by the canvas scale). The object's localScale scales around the
// pivot; rotation does not affect layout.
class RectTransform : public Component, public Animatable {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};

  // Size in canvas units.
  Vector2 size() const;
  // The rectangle in its own units relative to the pivot: x = -pivot.x × width, y = -pivot.y ×
  // height, width, height.
  ScreenRect rect() const;
  // A screen point in this rectangle's own units (relative to the pivot, as rect()). False when the
  // rectangle has no area on screen (zero scale).
  bool ScreenPointToLocalPoint(Vector2 screen, Vector2& local) const;
  // The rectangle in screen pixels.
  ScreenRect screenRect() const;
  bool ContainsScreenPoint(Vector2 screen) const { return screenRect().Contains(screen); }
  // The root canvas above (or on) this object.
  Canvas* canvas() const;
  // Pixels per canvas unit here (canvas scale times the objects' scales).
  Vector2 pixelScale() const;
  // Turn on the screen in degrees, counter-clockwise: the objects' rotations about z, summed.
  // Images draw turned about their pivot (a spinner); layout and hit tests ignore it.
  float screenRotation() const;
  // Fills the parent (anchors 0..1, no offsets).
  void Stretch();
  // Anchors and pivot at one point of the parent: (0,0) bottom-left ... (1,1) top-right.
  void Anchor(Vector2 point, Vector2 position, Vector2 size);

  std::string_view AnimatableType() const override { return "RectTransform"; }
  bool SetAnimatedFloat(std::string_view p, float v) override;
  std::optional<float> GetAnimatedFloat(std::string_view p) const override;

  // Frame of this rectangle: screen position of its pivot and pixels per unit.
  struct Frame {
    Vector2 origin{0, 0};
    Vector2 scale{1, 1};
    Vector2 size{0, 0};
    Vector2 pivot{0, 0};
  };
  Frame ComputeFrame() const;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// A screen-space canvas: the root of a widget tree. Canvases draw in increasing sortingOrder; the
// higher one gets pointer events first.
class Canvas : public Behaviour {
 public:
  int sortingOrder = 0;
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920, 1080};
  // 0 matches the width, 1 the height, in between blends them (logarithmically).
  float matchWidthOrHeight = 0.5f;
  float constantScale = 1.0f;

  float scaleFactor() const;
  // The canvas size in canvas units.
  Vector2 size() const;
  void Awake() override;
};

// Fades and blocks a subtree.
class CanvasGroup : public Behaviour, public Animatable {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  std::string_view AnimatableType() const override { return "CanvasGroup"; }
  bool SetAnimatedFloat(std::string_view p, float v) override;
  std::optional<float> GetAnimatedFloat(std::string_view p) const override;
};

// Base of drawn widgets.
class Graphic : public Behaviour, public Animatable {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  // Multiplied into the colour when drawing (set by buttons for their hover/press tint).
  Color tint{1, 1, 1, 1};

  RectTransform* rectTransform() const;
  // Colour as drawn: colour × tint × the alpha of every CanvasGroup above.
  Color drawColor() const;
  void Awake() override;
  std::string_view AnimatableType() const override { return "Graphic"; }
  bool SetAnimatedFloat(std::string_view p, float v) override;
  std::optional<float> GetAnimatedFloat(std::string_view p) const override;
};

// A part of a texture.
struct Sprite {
  std::shared_ptr<Texture> texture;
  Vector4 uv{0, 0, 1, 1};  // x, y, width, height in texture coordinates
  std::string name;
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> t, std::string name = "");
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: horizontal Left 0 / Right 1; vertical Bottom 0 / Top 1; radial Bottom 0, Right 1,
// Top 2, Left 3.
class Image : public Graphic {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1.0f;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Our look: rounded corners (canvas units) and an optional border line.
  float cornerRadius = 0;
  float borderWidth = 0;
  Color borderColor{0, 0, 0, 0.5f};
  // A darker lip along the bottom edge (canvas units) and a faint gloss on the top half: the raised
  // look of our buttons and panels (0 = flat).
  float bevel = 0;
  float gloss = 0;

  void SetFillAmount(float v);
  // Whether the filled part covers a screen point (for tests and hit tests of round meters).
  bool FilledAt(Vector2 screen) const;
  // The polygon of the filled part in screen pixels (for drawing and tests).
  std::vector<Vector2> FillPolygon() const;

  std::string_view AnimatableType() const override { return "Image"; }
  bool SetAnimatedFloat(std::string_view p, float v) override;
  std::optional<float> GetAnimatedFloat(std::string_view p) const override;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  float fontSize = 32;  // canvas units
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  float lineSpacing = 1;
  // Shrinks the size (down to minSize) until the text fits its rectangle.
  bool bestFit = false;
  float minSize = 10;

  void SetText(std::string t) { text = std::move(t); }
  // The size used after best fit, in canvas units.
  float ResolvedFontSize() const;
  // Size of the text in canvas units at the resolved size.
  Vector2 preferredSize() const;

  std::string_view AnimatableType() const override { return "Text"; }
  bool SetAnimatedFloat(std::string_view p, float v) override;
  std::optional<float> GetAnimatedFloat(std::string_view p) const override;
};

// Effects on the Text or Image of the same object. Distances in canvas units.
class Shadow : public Behaviour {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{2, -2};
  bool useGraphicAlpha = true;
};
class Outline : public Shadow {
 public:
  Outline() { effectDistance = {2, 2}; }
};

// ---- pointer events ----
struct PointerEventData {
  int pointerId = -1;  // -1 the mouse, otherwise a touch's finger id
  Vector2 position{0, 0};
  Vector2 delta{0, 0};
  Vector2 pressPosition{0, 0};
  int button = 0;
  GameObject* pointerEnter = nullptr;  // the object under the pointer
  GameObject* pointerPress = nullptr;  // the object that took the press
  GameObject* pointerDrag = nullptr;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  // Wheel notches this frame (positive: turned away from the player, to see what is above).
  float scrollDelta = 0;
  bool used = false;
  void Use() { used = true; }
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

// The mouse wheel over a widget (the first handler from the widget up its parents takes it).
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

// Clips what is drawn below it to its rectangle, and takes pointer hits outside the rectangle
// away from the widgets below it (the window of a list that scrolls).
class RectMask : public Behaviour {
 public:
  // The screen rectangle everything below `t` is clipped to (the intersection of the masks above
  // it, the masks' own objects included); false when no mask is above.
  static bool ClipOf(const Transform& t, ScreenRect& clip);
};

// Pointer events as callback lists, for code that does not want its own handler component.
class PointerEvents : public Behaviour,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
 public:
  Event<PointerEventData&> onPointerDown, onPointerUp, onPointerClick, onBeginDrag, onDrag,
      onEndDrag;
  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
};

// A widget that reacts to the pointer and tints its target graphic by state.
class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  Graphic* targetGraphic = nullptr;  // found on the object when not set
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float fadeDuration = 0.1f;
  // Scale of the object while pressed (1 = none): a small "push" for our look.
  float pressedScale = 0.96f;

  // The name scripts and tests press this control by ("OnePlayer", "Level/3"); empty: none.
  std::string controlName;
  // Whether the keyboard's focus can reach it (arrows, Tab).
  bool navigable = true;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // Whether the keyboard's focus is on it (see UISystem::keyboardFocus).
  bool hasKeyboardFocus() const;
  // Enter or Space while it has the keyboard's focus: a button presses, a field starts editing.
  virtual void OnSubmit() {}
  // An arrow key while it has the keyboard's focus (x: −1 left, 1 right; y: 1 up, −1 down). True
  // when the control used it (a slider steps), false to let the focus move on.
  virtual bool OnMove(Vector2 direction) {
    (void)direction;
    return false;
  }
  // Interactable and not inside a non-interactable CanvasGroup.
  bool IsInteractable() const;
  bool isPointerInside() const { return inside_; }
  bool isPointerDown() const { return down_; }

  void Awake() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  bool interactable_ = true;
  bool inside_ = false;
  bool down_ = false;
  Color current_{1, 1, 1, 1};
  Vector3 baseScale_{1, 1, 1};
  bool scaled_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Clicks the button from code (as a tap on it would).
  void Press();
  void OnSubmit() override { Press(); }
};

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name };

// A one-line text field. Click (or ActivateInputField) to edit; typed text is appended at the end,
// Backspace removes the last character, Enter ends editing (onEndEdit, onSubmit), Escape restores
// the text as it was and ends editing; a press elsewhere ends editing too.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  Text* textComponent = nullptr;
  Graphic* placeholder = nullptr;
  int characterLimit = 0;  // characters (not bytes); 0 = no limit
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  Color caretColor{0.1f, 0.1f, 0.1f, 1};
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  // Sets the text (cut to the limit and filtered by content type); calls onValueChanged on change.
  void SetText(const std::string& t);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit() override { ActivateInputField(); }
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Called by the UISystem each frame while focused.
  void ProcessKeys();

 private:
  void Refresh();
  std::string Filter(const std::string& in, const std::string& existing) const;
  std::string text_;
  std::string original_;
  bool focused_ = false;
};

// UTF-8 helpers used by the widgets.
size_t Utf8Length(std::string_view s);
void Utf8PopBack(std::string& s);

}  // namespace engine::ui
