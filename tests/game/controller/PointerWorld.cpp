/*
 * Sets up a board, a coin with a rigid body, a camera and a pointer controller in one scene, then
 * drives them with scripted mouse input. World positions become screen points through the camera,
 * and each input step is followed by a frame. When a shot is reported, the table controller
 * records it and disables the pointer.
 */
#include "PointerWorld.h"

#include "engine/physics/Physics.h"
#include "game/board/CoinContainer.h"

#include "engine/physics/Layers.h"
#include "engine/platform/Platform.h"

namespace pointer_test {

using engine::Vector2;
using engine::Vector3;

TableController::TableController() = default;
TableController::~TableController() { Controller::Forget(this); }

void TableController::Shot() {
  ++shots;
  velocityAtShot = coin->Body->velocity();
  if (pointer) pointer->Disable();
}

PointerWorld::PointerWorld(Display display) {
  physics_ = std::make_unique<engine::PhysicsWorld>();
  world_.engine().AddSubsystem(physics_.get());
  engine::LayerMask::Define(8, "Player");
  engine::Platform::SetScreenSize(1280, 720);
  auto& scene = world_.scene();

  // The board surface: a thick slab whose top is at y = 0.
  auto* board = scene.CreateObject("Board");
  board->transform().SetPosition({0, -0.5f, 0});
  board->AddComponent<engine::BoxCollider>(Vector3{20, 1, 30});

  // The coin: a flat disc of radius 0.3 resting on the board.
  coinObject_ = scene.Build([&] {
    auto* coin = scene.CreateObject("Coin");
    coin->layer = engine::LayerMask::NameToLayer("Player");
    // kCoinY is 0.1, half the collider's height of 0.2, so the underside rests on the board at y =
    // 0.
    coin->transform().SetPosition({0, kCoinY, 0});
    body_ = coin->AddComponent<engine::Rigidbody>();
    body_->SetMass(kCoinMass);
    coin->AddComponent<engine::CylinderCollider>(0.3f, 0.2f, 1);
    return coin;
  });

  // A camera behind goal 0, above the board, looking down at the centre.
  auto* cam = scene.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 8, -8});
  cam->transform().LookAt({0, 0, 0});
  camera_ = cam->AddComponent<engine::Camera>();

  auto* control = scene.CreateObject("Table");
  table_ = control->AddComponent<TableController>();
  table_->coin = std::make_unique<CoinContainer>(coinObject_);

  scene.Build([&] {
    auto* rig = scene.CreateObject("Controls");
    auto* input = scene.CreateObject("Input", &rig->transform());
    pointer_ = input->AddComponent<PointerInputController>();
    if (display == Display::GameArt)
      gameArt_ = ArrowControllerAnimation::CreateAimDisplay(scene, &rig->transform(), pointer_);
    if (display != Display::TestRig) return rig;
    // Bound inside the build callback because BuildDisplays must run before the pointer's
    // creation.
    displays_ = BuildDisplays(scene, &rig->transform(), pointer_);
    return rig;
  });
  table_->pointer = pointer_;
  world_.Frame();
}

// The scene goes first, while the physics world still exists. The engine holds a raw pointer to
// physics_, so it is removed before being freed; default member destruction would free physics_
// ahead of world_.
PointerWorld::~PointerWorld() {
  world_.scene().Clear();
  world_.engine().RemoveSubsystem(physics_.get());
  physics_.reset();
  engine::LayerMask::Reset();
}

Vector2 PointerWorld::Screen(const Vector3& world) const {
  Vector3 s = camera_->WorldToScreenPoint(world);
  return {s.x, s.y};
}

// `towards` must not be zero, since it is normalised; its length is ignored.
Vector2 PointerWorld::AtDistance(float distance, Vector3 towards) const {
  Vector3 c = coinObject_->transform().position();
  return Screen(c + glm::normalize(towards) * distance);
}

void PointerWorld::PressAndAim(Vector2 at, Vector2 to, int holdFrames, int dragFrames) {
  input().MouseDown(at);
  world_.Frame();
  for (int i = 0; i < holdFrames; ++i) {
    input().MouseMove(at);
    world_.Frame();
  }
  for (int i = 1; i <= dragFrames; ++i) {
    // Starting at 1 makes the last step land exactly on `to`: five frames give 0.2, 0.4, 0.6, 0.8
    // and 1. With dragFrames 0 the loop never divides.
    input().MouseMove(at + (to - at) * (static_cast<float>(i) / dragFrames));
    world_.Frame();
  }
}

}  // namespace pointer_test
