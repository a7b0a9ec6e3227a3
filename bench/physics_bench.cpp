// One fixed step (four substeps) of the full board with the coin moving, through the engine's
// physics world, and the same bodies stepped in a bare Bullet world.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/loop/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/match/Setting.h"
#include "game/scene/BoardScene.h"

using namespace com::quennerbolt::morvantis;

namespace {

// Both worlds launch from this position with the kick below, so their timings describe the same
// shot.
const engine::Vector3 kStart{-2.0f, 0.03f, -5.0f};
const engine::Vector3 kKick{1.2f, 0, 4.5f};
constexpr int kRelaunch = 100;  // fixed steps between two shots (2 s)

// Members are destroyed in reverse order, so the coin and the world go before the engine, and the
// catalogue last.
struct Board {
  std::shared_ptr<const Catalogue> cat;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::PhysicsWorld> world;
  BoardScene scene;
  std::unique_ptr<CoinContainer> coin;
  Board() {
    // The in-memory store must be in place before the settings are written, which keeps the run
    // off the saved preferences. The zeros correspond to the entries 0 that Bare takes from the
    // catalogue.
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
    Setting::Set(Setting::Formation, 0);
    Setting::Set(Setting::PinType, 0);
    Setting::Set(Setting::SelectedCoin, 0);
    cat = Catalogue::LoadAndApply();
    eng = std::make_unique<engine::Engine>();
    world = CreatePhysicsWorld(*cat);
    scene = BuildBoardScene(eng->scene(), cat);
    coin = std::make_unique<CoinContainer>(scene.coin);
    // Five frames, 0.1 s of game time, run before the timing starts.
    for (int i = 0; i < 5; ++i) eng->Tick(0.02f);
  }
  void Launch() {
    // Stopping first keeps leftover velocity from adding to the new impulse, so every shot starts
    // alike.
    coin->Controller->StopMovement();
    coin->transform().SetEulerAngles({90, 0, 0});
    coin->transform().SetPosition(kStart);
    coin->Body->AddForce(kKick, engine::ForceMode::Impulse);
  }
};

void BM_BoardFixedStep(benchmark::State& state) {
  Board b;
  int n = 0;
  for (auto _ : state) {
    // Launches on steps 0, 100, 200 and so on; the launch is timed too, spread over the steps
    // between.
    if (n++ % kRelaunch == 0) b.Launch();
    b.world->FixedStep(0.02f);
  }
  state.counters["touching"] = b.world->touchingPairs();
}
BENCHMARK(BM_BoardFixedStep)->Unit(benchmark::kMicrosecond);

// The same bodies, shapes, materials and settings in Bullet alone.
struct Bare {
  // The world keeps pointers to the four objects above it, so they must be declared, and thus
  // built, first.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::unique_ptr<btRigidBody> coin;
  btTransform start;
  float mass;

  // Bullet stores raw pointers to the shape and the object; the two vectors own them. Growing a
  // vector moves only the unique_ptrs, so those pointers stay valid. Shape and transform are set
  // before the object is added because its bounding box is computed then.
  btCollisionObject* Static(std::unique_ptr<btCollisionShape> s, const btVector3& at,
                            float friction, float bounce, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setFriction(friction);
    o->setRestitution(bounce);
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->setActivationState(ISLAND_SLEEPING);
    // Static objects skip each other in the broadphase, leaving only pairs with the coin.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    shapes.push_back(std::move(s));
    statics.push_back(std::move(o));
    return statics.back().get();
  }

  Bare(const Catalogue& cat, bool triggers) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only active objects get their bounding boxes refreshed each step; the statics are marked
    // asleep and never move.
    world.setForceUpdateAllAabbs(false);
    // A Bullet global, so it applies to every Bullet world in the process.
    gDeactivationTime = 0.2f;
    const PhysicsTuning& t = cat.physics;
    for (const BoardPart& p : cat.layout.parts) {
      if (!triggers && (p.role == PartRole::Goal || p.role == PartRole::Outside)) continue;
      auto box = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
      // The order decides: a net part takes the net material even if its goal flag is set, and
      // only the remaining flagged parts count as posts.
      const engine::PhysicMaterial& m = p.role == PartRole::Field ? t.field
                                        : p.role == PartRole::Net ? t.net
                                        : p.goal                  ? t.post
                                                                  : t.wall;
      Static(std::move(box), btVector3(p.center.x, p.center.y, p.center.z), m.friction,
             m.bounciness, p.role == PartRole::Goal || p.role == PartRole::Outside);
    }
    const NailModel& nail = *cat.pins[0];
    for (const auto& s : cat.formations[0]->nails) {
      // With the centre below, the cylinder reaches from -0.2 up to nail.height: for height 1 the
      // half length is 0.6 and the centre 0.4.
      auto cyl = std::make_unique<btCylinderShape>(
          btVector3(nail.shaftRadius, (nail.height + 0.2f) * 0.5f, nail.shaftRadius));
      Static(std::move(cyl), btVector3(s.position.x, (nail.height - 0.2f) * 0.5f, s.position.z),
             t.nail.friction, t.nail.bounciness, false);
    }
    const CoinDescription& d = *cat.coins->list[0];
    float mm = cat.layout.millimetresPerUnit;
    // Millimetres become units, then half extents: a 20 mm diameter at 10 mm per unit gives a
    // radius of 1.
    auto shape = std::make_unique<btCylinderShapeZ>(
        btVector3(d.diameter / mm * 0.5f, d.diameter / mm * 0.5f, d.height / mm * 0.5f));
    shape->setMargin(0.1f * d.height / mm * 0.5f);
    mass = cat.coins->BalancedWeight(d.weight);
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_friction = t.coin.material.friction;
    info.m_restitution = t.coin.material.bounciness;
    // Bullet multiplies velocity by (1 - damping)^dt, so this form yields exp(-drag * dt). A drag
    // of 0.5 gives a damping of about 0.393, leaving 0.607 of the speed after one second.
    info.m_linearDamping = 1 - std::exp(-t.coin.drag);
    info.m_angularDamping = 1 - std::exp(-t.coin.angularDrag);
    info.m_linearSleepingThreshold = t.linearSleep;
    info.m_angularSleepingThreshold = t.angularSleep;
    // The quarter turn about X stands the cylinder's Z axis upright, so the coin lies flat, as in
    // Board::Launch.
    start = btTransform(btQuaternion(btVector3(1, 0, 0), SIMD_HALF_PI),
                        btVector3(kStart.x, kStart.y, kStart.z));
    info.m_startWorldTransform = start;
    coin = std::make_unique<btRigidBody>(info);
    world.addRigidBody(coin.get());
    shapes.push_back(std::move(shape));
  }
  void Launch() {
    coin->setWorldTransform(start);
    coin->setLinearVelocity(btVector3(0, 0, 0));
    coin->setAngularVelocity(btVector3(0, 0, 0));
    // A coin that has come to rest may be asleep, and an impulse alone does not wake it.
    coin->activate(true);
    coin->applyCentralImpulse(btVector3(kKick.x, kKick.y, kKick.z));
  }
  void Step() {
    // Zero maximum substeps makes Bullet advance by exactly the time given; four steps of 0.005 s
    // match the 0.02 s of the engine's fixed step.
    for (int i = 0; i < 4; ++i) world.stepSimulation(0.005f, 0, 0.005f);
  }
};

// state.range(0): 1 with the goal and out-of-bounds triggers (as Bullet handles them: full
// contact generation with no response), 0 without them.
void BM_BareBulletFixedStep(benchmark::State& state) {
  engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
  auto cat = Catalogue::Load();
  Bare b(*cat, state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    if (n++ % kRelaunch == 0) b.Launch();
    b.Step();
  }
}
BENCHMARK(BM_BareBulletFixedStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
