#pragma once
// The physics world: a subsystem of the engine loop over Bullet. Each fixed step runs `substeps`
// Bullet steps; after each one the world clamps spins, diffs the touching pairs and delivers
// OnCollisionEnter/Exit and OnTriggerEnter/Exit to every component of the objects involved.
// Transforms and bodies stay in sync: moving a body's transform teleports it, and awake bodies
// write their pose back to their transform after each fixed step.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace physics {
struct BodyEntry;
}

struct RaycastHit {
  Vector3 point{0};
  Vector3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
};

struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  int substeps = 4;
  // Seconds below both sleep thresholds before a body falls asleep.
  float deactivationTime = 0.2f;
  // A pair touches while one of its contact points is no farther apart than this.
  float contactDistance = 1e-3f;
  int solverIterations = 10;
};

class PhysicsWorld : public Subsystem {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world created last and still alive (colliders and bodies join it when enabled).
  static PhysicsWorld* Current() { return current_; }

  const PhysicsSettings& settings() const { return settings_; }
  void SetGravity(const Vector3& g);

  // Layer collision matrix (symmetric; every pair collides at first).
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  // Engine loop.
  void FixedStep(float dt) override;

  // Queries against colliders on the layers of `layerMask`. The ray or sphere starts at `origin`
  // and runs `maxDistance` along `direction`; colliders already touched at the start are skipped
  // by the sphere cast.
  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
               int layerMask, bool hitTriggers = true);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                  float maxDistance, int layerMask, bool hitTriggers = true);

  // Brings Bullet up to date with the scene (new, removed or moved colliders and bodies).
  void Sync();

  // Registration, called by the components.
  void Add(Collider* c);
  void Remove(Collider* c);
  void Add(Rigidbody* b);
  void Remove(Rigidbody* b);
  void BodyChanged(Rigidbody* b);
  void ColliderChanged(Collider* c);

  // Statistics for tools.
  int bodyCount() const;
  int staticCount() const;
  int touchingPairs() const { return static_cast<int>(touching_.size()); }

  struct Impl;

 private:
  static inline PhysicsWorld* current_ = nullptr;
  PhysicsWorld* previous_ = nullptr;
  PhysicsSettings settings_;
  std::unique_ptr<Impl> impl_;
  std::array<uint32_t, LayerMask::Count> layerMasks_{};
  struct PairKey {
    uint32_t a, b;
    bool operator==(const PairKey&) const = default;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  struct ContactEvent;
  std::vector<PairKey> touching_;
  void Substep(float h);
  void SyncParts(bool statics);
  void SyncOwners();
  void SyncStatics();
  void RebuildBody(Rigidbody& rb, physics::BodyEntry& e);
  void AddBody(Rigidbody& rb, physics::BodyEntry& e, btCollisionShape* shape,
               const PhysicMaterial& mat);
  void DiffContacts();
  void CollectTouches();
  std::vector<ContactEvent> ContactEvents(const std::vector<PairKey>& begun,
                                          const std::vector<PairKey>& ended) const;
  void TriggerTouches();
  void KeepRestingContacts();
};

// Static facade over the current world (queries return false when there is none).
class Physics {
 public:
  static PhysicsWorld* World() { return PhysicsWorld::Current(); }
  static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance = 1e6f, int layerMask = -1);
  static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance = 1e6f, int layerMask = -1);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
};

}  // namespace engine
