#pragma once
// The match camera: follows the coin on the line from the goal the player in charge attacks
// through the coin, behind and above it; swoops to the coin after a goal, speeds up after a turn
// change, and offers the authored views (one of them a top-down orthographic view).
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "game/events/EventQueue.h"
#include "game/match/CameraFraming.h"
#include "game/match/CameraTemplate.h"

namespace engine {
class Camera;
}

namespace com::quennerbolt::morvantis {

class BaseMatchController;
class Environment;
class SurfaceRenderer;

class MatchCameraController : public engine::Behaviour, public IEventSubscriber {
 public:
  std::vector<std::shared_ptr<const CameraTemplate>> templates;  // the views offered
  float goalSpeed = 2.5f;      // rate of the swoop to the coin after a goal
  float goaltime = 0.8f;       // length of the swoop, seconds of game time
  float playSpeed = 0.2f;      // not used by the camera
  float speedIncrease = 1.5f;  // factor on the follow rate just after a turn change
  BaseMatchController* matchController = nullptr;
  int cameraIndex = 1;
  // Set by the goal record on the bus worker, run down on the main loop.
  std::atomic<float> goalTimer{0.0f};
  // What is left of the speed-up; the match controller sets it at every turn change.
  float speedTimer = 0.0f;
  engine::Vector3 lastLookAtLerp{0, 0, 0};
  engine::Vector3 rotateTarget{0, 0, 180};
  engine::Quaternion topRotation = engine::math::Euler(90, 0, 0);
  engine::Camera* cam = nullptr;
  Environment* environment = nullptr;  // the board, found on first use (the goals' volumes)

  // Framing. The interface's rectangles (screen pixels) that the coin and the goal being attacked
  // must stay clear of; set by the scene (without it only the window's edges count).
  InterfaceRects interfaceRects;
  float framingMargin = 0.025f;  // clearance, as a fraction of the window's shorter side
  float maxPullBack = 30.0f;     // units the framing may move a view back at most
  float pullBackRelax = 1.5f;    // units a second the framing gives back once it is not needed
  // What the framing adds now behind the view's own position (units along the view direction).
  float pullBack = 0;
  // The view's own position (the follow rule), before the framing moves it back.
  engine::Vector3 followPosition{0, 0, 0};
  // Called at the end of every late update, once the camera has moved (the turn banner's placing).
  std::function<void()> afterMove;
  // Turn changes: when the goal attacked changes, the camera swings round the coin to its new
  // place in `turnSwing` seconds of game time (within the 0.5 s turn-change pause), keeping its
  // distance, instead of following through a close-up.
  float turnSwing = 0.4f;
  float swingTimer = 0;
  // Rails and posts between the camera and the coin fade to `fadedOpacity` (and back) at
  // `fadeRate` a second of real time.
  float fadedOpacity = 0.25f;
  float fadeRate = 4.0f;
  // The points the framing keeps clear this frame (the coin's rim, the attacked goal's corners).
  std::vector<engine::Vector3> keyPoints;

  // Creation: finds the camera and the match controller, reads the stored view (loading the
  // authored views when none were set) and subscribes to match records.
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  // Head-to-head: turns the picture upside down while player 1 of a two-person match is in charge.
  void OnPreRender() override;
  // Bus worker: a goal starts the swoop.
  void Listen(const GameEventPtr& data) override;

  // Places the camera; `direct` puts it at its target at once and re-reads the stored view.
  void UpdateCamera(bool direct);
  // Chooses a view (the view buttons of the play screen).
  void SetTemplate(const CameraTemplate* cameraTemplate);
  void ChangeTurn(float delay) { speedTimer = delay * 0.5f; }
  // The point on the line from the goal through the followed position, 1.5 × distance beyond it,
  // raised by height (for the current view).
  engine::Vector3 TargetPosition(engine::Vector3 goalPosition,
                                 engine::Vector3 followPosition) const;

  const CameraTemplate& CurrentTemplate() const;

 private:
  // The stored view, or the default one (logged as an error) when the stored one is not listed.
  int StoredIndex() const;
  bool Follows() const;
  engine::Vector3 CoinPosition() const;
  engine::Vector3 CoinVelocity() const;
  // The coin's rim and the corners of the goal the player in charge attacks.
  void GatherKeyPoints();
  // Moves the camera back along its view (and brings it in again slowly) so the key points are
  // clear of the window's edges and the interface.
  void Frame(bool direct);
  // The top-down view sized and turned to the window: the board's length along its longer side.
  void PlaceTopView(const CameraTemplate& t);
  std::vector<engine::ui::ScreenRect> Blocked() const;
  void FadeOccluders(bool any);
  std::vector<SurfaceRenderer*> occluders_;
  float occluderScan_ = 0;
  // Where the follow rule and the framing would put the camera for this goal and coin at once.
  void SettledPose(const engine::Vector3& goal, const engine::Vector3& coin,
                   engine::Vector3& position, engine::Vector3& look);
  void StartSwing(const engine::Vector3& goal, const engine::Vector3& coin);
  // One frame of the swing between turns; false when no swing is under way (while paused the
  // swing holds its pose).
  bool StepSwing(float dt, const engine::Vector3& coin);
  // One frame of the swoop to the coin after a goal, and of the follow rule: where the camera
  // goes (the look point moves with it).
  engine::Vector3 SwoopStep(float swoop, float dt, const engine::Vector3& coin,
                            const CameraTemplate& t);
  engine::Vector3 FollowStep(bool direct, bool slowMotion, float dt, const engine::Vector3& goal,
                             const engine::Vector3& coin, const CameraTemplate& t);
  bool followPlaced_ = false;
  engine::Vector3 lastGoal_{0, 0, 0};
  bool hasGoal_ = false;
  bool swingStraight_ = false;
  engine::Vector3 swingFrom_{0, 0, 0}, swingLookFrom_{0, 0, 0};
  engine::Vector3 swingTo_{0, 0, 0}, swingLookTo_{0, 0, 0};
};

}  // namespace com::quennerbolt::morvantis
