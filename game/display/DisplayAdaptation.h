#pragma once
// Display adaptation: the top bar kept clear of a screen cut-out, panels that follow the window's
// orientation, the frame-rate readout and the display-settings readout (F3 shows and hides both),
// the wait spinner, objects shown only on some platforms, and small helpers (a point inside the
// safe parts of the screen, a steady turn).
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace com::quennerbolt::morvantis::display {

// A rectangle by its corners (screen pixels, y down as the cut-outs are reported).
struct SimpleRect {
  engine::Vector2 topLeft{0, 0};
  engine::Vector2 bottomRight{0, 0};
  bool Contains(engine::Vector2 pos) const;
  void Scale(float s);
  void Scale(engine::Vector2 v);
  std::string ToString() const;
};

// The screen's cut-outs (pixels, y down from the top). A desktop window has none; tests and a
// phone's port set them.
struct CutOuts {
  static const std::vector<SimpleRect>& Get();
  static void Set(std::vector<SimpleRect> cutOuts);
};

enum class CutOutPosition { None, TopLeft, TopCenter, TopRight };

// Keeps the top bar (`header`) clear of the first cut-out: the bar and the given rectangles move
// down by the cut-out's height (the resized ones shrink by it), and the cut-out's place (left,
// centre, right) picks the template shown; without a cut-out nothing moves and the alternate turn
// clock shows.
class ScreenCutOuts : public engine::Behaviour {
 public:
  engine::ui::RectTransform* header = nullptr;
  float referenceHeight = 1080;
  std::vector<engine::GameObject*> templates;  // top left, top centre, top right
  engine::GameObject* alternateTurnClock = nullptr;
  std::vector<engine::ui::RectTransform*> repositionWhenBarMoves;
  std::vector<engine::ui::RectTransform*> resizeWhenBarMoves;
  CutOutPosition position = CutOutPosition::None;

  void Awake() override;
  void Activate(CutOutPosition pos, float height);
};

// A point is safe inside one of `add` (when there are any) and outside all of `exclude`.
class SafeArea : public engine::Behaviour {
 public:
  std::vector<engine::ui::RectTransform*> add;
  std::vector<engine::ui::RectTransform*> exclude;
  bool IsSafe(engine::Vector2 screen) const;
};

// Gives its rectangle another size when the window turns between landscape and portrait.
class OrientationPanel : public engine::Behaviour {
 public:
  engine::Vector2 horizontalScale{1, 1};
  engine::Vector2 verticalScale{1, 1};
  bool horizontalBase = true;
  bool isHorizontal = true;
  engine::Vector2 originalSize{0, 0};
  void Awake() override;
  void Update() override;
};

// Places its rectangle at one of two places by the window's orientation (landscape or portrait).
class OrientationPlacement : public engine::Behaviour {
 public:
  engine::Vector2 landscape{0, 0};
  engine::Vector2 portrait{0, 0};
  void Update() override;
};

// Scales its rectangle down (never up) so that its width fits the canvas's width, less `margin`
// canvas units: a wide panel stays whole in a narrow (portrait) window.
class FitToWidth : public engine::Behaviour {
 public:
  float margin = 40;
  void LateUpdate() override;
};

// "FPS: 59.9, AVG: 60.0", measured every `probeFrequency` seconds of real time.
class FPSDisplay : public engine::Behaviour {
 public:
  float probeFrequency = 1;
  float currentFPS = 0;
  float elapsedTime = 0;
  int frameCount = 0;
  int averageCount = 0;
  float averageFPS = 0;
  engine::ui::Text* fpsTextElement = nullptr;
  void Awake() override;
  void Update() override;
  void Probe(int frames, float seconds);
};

// A label that fades out over `time` seconds after each message.
class AutoHideMessage : public engine::Behaviour {
 public:
  float time = 2;
  engine::ui::Text* text = nullptr;
  engine::Color original{1, 1, 1, 1};
  engine::Color alphaZero{1, 1, 1, 0};
  float timer = 2;
  void Awake() override;
  void Update() override;
  void Message(const std::string& msg);
};

// Writes the display settings to its message when the scene starts (and when shown again).
class DebugFPSSettings : public engine::Behaviour {
 public:
  AutoHideMessage* message = nullptr;
  int vSyncCount = 1;
  int targetFrameRate = -1;
  int antiAliasing = 4;
  void OnEnable() override;
};

// F3 shows and hides the readouts (the frame rate and the display settings).
class ReadoutToggle : public engine::Behaviour {
 public:
  std::vector<engine::GameObject*> readouts;
  void Update() override;
};

// A ring that grows to a full circle and shrinks away from its start, over and over.
class SpinnerWaitImage : public engine::Behaviour {
 public:
  float speed = 360;  // degrees of fill per second
  engine::ui::Image* image = nullptr;
  float fillAmount = 0;
  void Awake() override;
  void Update() override;
};

// Shows the spinner's fill as a ring of dots (its image is a square): dot i of n is lit while the
// fill covers its place, clockwise from the top.
class SpinnerDots : public engine::Behaviour {
 public:
  std::vector<engine::ui::Image*> dots;
  void LateUpdate() override;
};

struct PlatformObjects {
  std::string platform;  // "linux", "android", ...
  std::vector<engine::GameObject*> active;
};

// When the scene starts: shows the objects of the platform the game runs on, hides the others,
// and removes itself.
class PlatformActivator : public engine::Behaviour {
 public:
  std::vector<PlatformObjects> activators;
  static std::string CurrentPlatform();
  void Start() override;
};

// Turns about its own vertical axis at `speed` degrees a second of real time.
class ConstantRotation : public engine::Behaviour {
 public:
  float speed = 90;
  void Update() override;
};

}  // namespace com::quennerbolt::morvantis::display
