#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "support/World.h"

using namespace engine;
using testing_support::World;

namespace {

// Records every contact and trigger call it receives.
struct Probe : Behaviour {
  std::vector<std::string> calls;
  std::vector<Collision> enters;
  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("enter:" + c.gameObject->name);
    enters.push_back(c);
  }
  void OnCollisionExit(const Collision& c) override {
    calls.push_back("exit:" + c.gameObject->name);
  }
  void OnTriggerEnter(Collider& c) override { calls.push_back("tenter:" + c.gameObject().name); }
  void OnTriggerExit(Collider& c) override { calls.push_back("texit:" + c.gameObject().name); }
  int Count(const std::string& s) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), s));
  }
};

struct PhysicsWorldTest : ::testing::Test {
  World world;
  PhysicsWorld physics;

  GameObject* Ground(const std::string& name = "ground") {
    auto* g = world.scene().CreateObject(name);
    g->transform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>(Vector3(20, 1, 20));
    return g;
  }
  GameObject* Ball(Vector3 at, float radius = 0.5f, const std::string& name = "ball") {
    auto* b = world.scene().CreateObject(name);
    b->transform().SetPosition(at);
    b->AddComponent<Rigidbody>();
    b->AddComponent<SphereCollider>(radius);
    return b;
  }
};

}  // namespace

TEST_F(PhysicsWorldTest, ContactBeginsOnceWithImpactVelocityAndReachesEveryComponentOfBothObjects) {
  auto* ground = Ground();
  auto* p1 = ground->AddComponent<Probe>();
  auto* p2 = ground->AddComponent<Probe>();
  auto* ball = Ball({0, 2.5f, 0});
  auto* pb = ball->AddComponent<Probe>();
  world.RunFor(1.5f);
  EXPECT_EQ(p1->Count("enter:ball"), 1);
  EXPECT_EQ(p2->Count("enter:ball"), 1);
  EXPECT_EQ(pb->Count("enter:ground"), 1);
  EXPECT_EQ(pb->Count("exit:ground"), 0);
  ASSERT_EQ(pb->enters.size(), 1u);
  const Collision& c = pb->enters[0];
  // Fell 2 m: about 6.3 m/s; the ground comes up at the ball.
  EXPECT_NEAR(c.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.0f), 0.35f);
  EXPECT_EQ(c.collider, ground->GetComponent<Collider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.05f);
  EXPECT_GT(c.contacts[0].normal.y, 0.9f);  // pointing away from the ground, towards the ball
  EXPECT_EQ(p1->enters[0].rigidbody, ball->GetComponent<Rigidbody>());
  // Lifted off: the contact ends once.
  ball->transform().SetPosition({0, 5, 0});
  world.Frame();
  EXPECT_EQ(pb->Count("exit:ground"), 1);
  EXPECT_EQ(p1->Count("exit:ball"), 1);
}

TEST_F(PhysicsWorldTest, TriggerReportsEnterAndExitOnceAndPushesNothing) {
  auto* zone = world.scene().CreateObject("zone");
  zone->AddComponent<BoxCollider>(Vector3(2, 2, 2))->SetTrigger(true);
  auto* pz = zone->AddComponent<Probe>();
  auto* ball = Ball({-3, 0, 0}, 0.25f);
  auto* pb = ball->AddComponent<Probe>();
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetVelocity({4, 0, 0});
  world.RunFor(2.0f);
  EXPECT_EQ(pz->calls, (std::vector<std::string>{"tenter:ball", "texit:ball"}));
  EXPECT_EQ(pb->calls, (std::vector<std::string>{"tenter:zone", "texit:zone"}));
  EXPECT_NEAR(rb->velocity().x, 4.0f, 0.01f);
  EXPECT_GT(ball->transform().position().x, 3.0f);
}

TEST_F(PhysicsWorldTest, DisabledColliderLeavesTheWorldWithoutExitAndRejoinsWhenEnabled) {
  auto* zone = world.scene().CreateObject("zone");
  auto* box = zone->AddComponent<BoxCollider>(Vector3(4, 4, 4));
  box->SetTrigger(true);
  auto* pz = zone->AddComponent<Probe>();
  auto* ball = Ball({0, 0, 0}, 0.25f);
  ball->GetComponent<Rigidbody>()->SetUseGravity(false);
  world.Frames(2);
  EXPECT_EQ(pz->calls, (std::vector<std::string>{"tenter:ball"}));
  box->SetEnabled(false);
  world.Frames(2);
  EXPECT_EQ(pz->calls, (std::vector<std::string>{"tenter:ball"}));
  box->SetEnabled(true);
  world.Frames(2);
  EXPECT_EQ(pz->Count("tenter:ball"), 2);
  // Destroying the ball inside the zone is not an exit either, and nothing dangles.
  world.scene().Destroy(ball);
  world.Frames(3);
  EXPECT_EQ(pz->Count("texit:ball"), 0);
  EXPECT_EQ(physics.bodyCount(), 0);
}

TEST_F(PhysicsWorldTest, AColliderSwitchedOffAndOnBetweenTwoStepsKeepsItsContacts) {
  auto* ground = Ground();
  auto* pg = ground->AddComponent<Probe>();
  auto* zone = world.scene().CreateObject("zone");
  auto* box = zone->AddComponent<BoxCollider>(Vector3(4, 4, 4));
  box->SetTrigger(true);
  auto* pz = zone->AddComponent<Probe>();
  auto* ball = Ball({0, 0.5f, 0});
  world.RunFor(1.0f);
  ASSERT_EQ(pg->Count("enter:ball"), 1);
  ASSERT_EQ(pz->Count("tenter:ball"), 1);
  auto* floor = ground->GetComponent<BoxCollider>();
  ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());
  floor->SetEnabled(false);
  box->SetEnabled(false);
  floor->SetEnabled(true);
  box->SetEnabled(true);
  world.RunFor(0.5f);
  EXPECT_EQ(pg->calls, (std::vector<std::string>{"enter:ball"}));
  EXPECT_EQ(pz->calls, (std::vector<std::string>{"tenter:ball"}));
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.01f);
}

TEST_F(PhysicsWorldTest, IgnoredLayerPairsPassThroughEachOther) {
  LayerMask::Define(8, "Ghost");
  auto* ground = Ground();
  auto* ball = Ball({0, 1, 0});
  ball->layer = 8;
  physics.IgnoreLayerCollision(0, 8);
  world.RunFor(1.0f);
  EXPECT_LT(ball->transform().position().y, -1.0f);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 0));
  (void)ground;
  LayerMask::Reset();
}

TEST_F(PhysicsWorldTest, BodyThatDetectsNoCollisionsFallsThrough) {
  Ground();
  auto* ball = Ball({0, 1, 0});
  auto* probe = ball->AddComponent<Probe>();
  world.Frame();
  ball->GetComponent<Rigidbody>()->SetDetectCollisions(false);
  world.RunFor(1.0f);
  EXPECT_LT(ball->transform().position().y, -1.0f);
  EXPECT_TRUE(probe->calls.empty());
}

TEST_F(PhysicsWorldTest, BoundsFollowTheTurnedShape) {
  auto* o = world.scene().CreateObject("shape");
  o->transform().SetPosition({1, 2, 3});
  o->transform().SetEulerAngles({0, 0, 90});  // the y axis now lies along x
  auto* cyl = o->AddComponent<CylinderCollider>(0.5f, 4.0f, 1);
  auto* cap = o->AddComponent<CapsuleCollider>(0.5f, 4.0f, 1);
  auto* box = o->AddComponent<BoxCollider>(Vector3(1, 4, 2));
  for (Collider* c : std::vector<Collider*>{cyl, cap, box}) {
    Bounds b = c->bounds();
    EXPECT_NEAR(b.center.x, 1, 1e-3f);
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-3f);
    EXPECT_NEAR(b.extents.y, 0.5f, 1e-3f);
    EXPECT_NEAR(b.extents.z, c == box ? 1.0f : 0.5f, 1e-3f);
  }
}

TEST(LayerRegistry, NamesNumbersAndMasks) {
  LayerMask::Reset();
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  EXPECT_EQ(LayerMask::NameToLayer("Nothing"), -1);
  LayerMask::Define(9, "Nail");
  LayerMask::Define(10, "Wall");
  EXPECT_EQ(LayerMask::LayerToName(9), "Nail");
  EXPECT_EQ(LayerMask::GetMask({"Nail", "Wall", "Unknown"}), (1 << 9) | (1 << 10));
  // A name moves to its new number.
  LayerMask::Define(11, "Nail");
  EXPECT_EQ(LayerMask::NameToLayer("Nail"), 11);
  EXPECT_EQ(LayerMask::LayerToName(9), "");
  EXPECT_THROW(LayerMask::Define(32, "Far"), std::invalid_argument);
  EXPECT_THROW(LayerMask::Define(3, ""), std::invalid_argument);
  Tags::Define("LateralWall");
  EXPECT_TRUE(Tags::IsDefined("LateralWall"));
  EXPECT_TRUE(Tags::IsDefined("Untagged"));
  LayerMask::Reset();
  EXPECT_FALSE(Tags::IsDefined("LateralWall"));
}

TEST_F(PhysicsWorldTest, RaysAndSphereCastsFollowLayerMasks) {
  LayerMask::Define(9, "Nail");
  auto* wall = world.scene().CreateObject("wall");
  wall->transform().SetPosition({5.5f, 0, 0});
  wall->AddComponent<BoxCollider>(Vector3(1, 4, 4));
  auto* nail = world.scene().CreateObject("nail");
  nail->layer = 9;
  nail->transform().SetPosition({3, 0, 0});
  nail->AddComponent<CylinderCollider>(0.1f, 2.0f, 1);
  auto* zone = world.scene().CreateObject("zone");
  zone->transform().SetPosition({1.5f, 0, 0});
  zone->AddComponent<BoxCollider>(Vector3(0.2f, 4, 4))->SetTrigger(true);
  RaycastHit hit;
  int wallOnly = 1 << 0;
  ASSERT_TRUE(
      Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20, LayerMask::GetMask({"Nail"})));
  EXPECT_NEAR(hit.distance, 3 - 0.1f - 0.5f, 1e-3f);
  EXPECT_EQ(hit.collider, nail->GetComponent<Collider>());
  // The default layer holds the wall and the trigger; the sphere meets the trigger first.
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20, wallOnly));
  EXPECT_EQ(hit.collider, zone->GetComponent<Collider>());
  ASSERT_TRUE(physics.SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, hit, 20, wallOnly, false));
  EXPECT_NEAR(hit.distance, 5 - 0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {2, 0, 0}, hit, 20, wallOnly, false));
  EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 5.0f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 4.0f, 1 << 12));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {-1, 0, 0}, hit, 20, -1));
  // Colliders the sphere already touches at the start are skipped.
  EXPECT_FALSE(
      Physics::SphereCast({3, 0, 0}, 0.5f, {0, 0, 1}, hit, 1, LayerMask::GetMask({"Nail"})));
  LayerMask::Reset();
}

TEST_F(PhysicsWorldTest, ForceModesChangeMotionAsTheyShould) {
  auto* ball = Ball({0, 10, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  rb->SetMass(2);
  rb->SetUseGravity(false);
  rb->SetAngularDrag(0);
  world.Frame();
  rb->AddForce({4, 0, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
  // A force acts over one fixed step: Δv = F·dt/m.
  rb->AddForce({0, 0, 100}, ForceMode::Force);
  world.Frame();
  EXPECT_NEAR(rb->velocity().z, 100 * 0.02f / 2, 1e-3f);
  world.Frame();
  EXPECT_NEAR(rb->velocity().z, 1.0f, 1e-3f);  // and only over that step
  // Off-centre impulses spin the body, up to its limit.
  rb->SetMaxAngularVelocity(3);
  rb->AddForceAtPosition({0, 0, 50}, ball->transform().position() + Vector3(1, 0, 0),
                         ForceMode::Impulse);
  world.Frame();
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 3.0f, 1e-3f);
  EXPECT_LT(rb->angularVelocity().y, 0);
  rb->AddTorque({0, 0, 0.5f}, ForceMode::Impulse);
  world.Frame();
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 3.0f, 1e-3f);
}

// A thin disc lying on the ground, struck upwards and forwards at a point one unit behind it, as a
// lob is struck: the off-centre blow spins it hard. A force over one fixed step must lift it no
// higher than the impulse it adds up to. Given to the solver as a force, the torque once spun the
// disc past its limit inside each substep, its front rim drove into the ground and it sprang up
// several times higher.
TEST_F(PhysicsWorldTest, AnOffCentreForceOverAStepLiftsADiscAsItsImpulseDoes) {
  struct Case {
    ForceMode mode;
    float scale;  // the force's size for that mode: an impulse, or a force over the 0.02 s step
  };
  float apex[2] = {0, 0};
  const Case cases[] = {{ForceMode::Impulse, 1.0f}, {ForceMode::Force, 1.0f / 0.02f}};
  for (int i = 0; i < 2; ++i) {
    World w;
    PhysicsWorld physics;
    auto* ground = w.scene().CreateObject("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>(Vector3(40, 1, 40));
    auto* disc = w.scene().CreateObject("disc");
    disc->transform().SetPosition({0, 0.02f, 0});
    disc->transform().SetEulerAngles({90, 0, 0});  // the cylinder's axis (local z) points up
    auto* rb = disc->AddComponent<Rigidbody>();
    rb->SetMass(0.6f);
    rb->SetMaxAngularVelocity(50);
    disc->AddComponent<CylinderCollider>(0.24f, 0.035f, 2);
    w.RunFor(0.5f);
    const Vector3 blow = glm::normalize(Vector3(0, 1.5f, 1)) * (4.0f / 1.5f);
    rb->AddForceAtPosition(blow * cases[i].scale, rb->position() - Vector3(0, 0, 1), cases[i].mode);
    for (int f = 0; f < 100; ++f) {
      w.Frame();
      apex[i] = std::max(apex[i], disc->transform().position().y);
    }
  }
  // Thrown straight: v = 4/1.5 · 0.83 / 0.6 = 3.7 upwards, about 0.7 high; the spin adds some.
  EXPECT_GT(apex[0], 0.3f);
  EXPECT_LT(apex[1], apex[0] * 1.3f) << "impulse apex " << apex[0] << ", force apex " << apex[1];
}

TEST_F(PhysicsWorldTest, BodiesSleepAfterRestingAndWakeForAnImpulse) {
  Ground();
  auto* ball = Ball({0, 0.5f, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  EXPECT_TRUE(world.RunUntil([&] { return rb->IsSleeping(); }, 2.0f));
  rb->AddForce({3, 0, 0}, ForceMode::Impulse);
  EXPECT_FALSE(rb->IsSleeping());
  world.Frame();
  EXPECT_GT(ball->transform().position().x, 0.01f);
}

TEST_F(PhysicsWorldTest, TransformsAndBodiesStayInStep) {
  Ground();
  auto* ball = Ball({0, 0.5f, 0});
  auto* rb = ball->GetComponent<Rigidbody>();
  world.RunFor(1.0f);
  // Moving the transform teleports the body.
  ball->transform().SetPosition({4, 3, 1});
  world.Frame();
  EXPECT_NEAR(rb->position().x, 4.0f, 1e-3f);
  EXPECT_LT(rb->position().y, 3.0f);  // and it falls from there
  EXPECT_NEAR(ball->transform().position().y, rb->position().y, 1e-5f);
  // A larger scale rests higher.
  ball->transform().SetLocalScale({2, 2, 2});
  world.RunFor(2.0f);
  EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.02f);
  EXPECT_NEAR(ball->GetComponent<Collider>()->bounds().extents.x, 1.0f, 1e-3f);
  // Kinematic bodies ignore gravity; without gravity a body floats.
  rb->SetKinematic(true);
  ball->transform().SetPosition({0, 5, 0});
  world.RunFor(0.5f);
  EXPECT_NEAR(ball->transform().position().y, 5.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, CompoundBodyReportsTheChildColliderThatTouched) {
  Ground();
  auto* body = world.scene().CreateObject("body");
  body->transform().SetPosition({0, 2, 0});
  body->AddComponent<Rigidbody>();
  auto* probe = body->AddComponent<Probe>();
  auto* foot = world.scene().CreateObject("foot", &body->transform());
  foot->transform().SetLocalPosition({0, -1, 0});
  foot->AddComponent<SphereCollider>(0.25f);
  auto* head = world.scene().CreateObject("head", &body->transform());
  head->transform().SetLocalPosition({0, 1, 0});
  head->AddComponent<SphereCollider>(0.25f);
  auto* ground = world.scene().Find("ground");
  auto* gp = ground->AddComponent<Probe>();
  world.RunFor(1.0f);
  // The body's own object hears its children's contacts; the ground hears which child came.
  EXPECT_GE(probe->Count("enter:ground"), 1);
  EXPECT_GE(gp->Count("enter:foot"), 1);
  EXPECT_EQ(gp->Count("enter:head"), 0);
}
