// The small scene helpers through real frames: a sprite facing the way the main camera looks,
// interface objects put in draw order by depth every fifth frame, a mesh's bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/display/SceneHelpers.h"
#include "support/World.h"

namespace d = com::quennerbolt::morvantis::display;
using engine::Vector3;

namespace {
// Reads the names in the order of the child list, so comparing two results checks sibling order as
// well as which children are there.
std::vector<std::string> ChildNames(engine::Transform& t) {
  std::vector<std::string> names;
  for (engine::Transform* c : t.children()) names.push_back(c->gameObject().name);
  return names;
}
}  // namespace

TEST(SceneHelpers, BillboardFacesTheWayTheMainCameraLooks) {
  testing_support::World world;
  engine::GameObject* cam = world.scene().CreateObject("Camera");
  cam->AddComponent<engine::Camera>();
  cam->SetTag("MainCamera");
  cam->transform().SetEulerAngles({35, 120, 0});
  engine::GameObject* sprite = world.scene().CreateObject("Sprite");
  sprite->AddComponent<d::BillboardSprite>();
  world.Frame();
  const Vector3 want = cam->transform().forward(), got = sprite->transform().forward();
  // The length of the difference leaves room for rounding. Forward alone would leave the roll
  // about the view axis free, so the up vectors are compared too.
  EXPECT_NEAR(glm::length(want - got), 0, 1e-4f);
  EXPECT_NEAR(glm::length(cam->transform().up() - sprite->transform().up()), 0, 1e-4f)
      << "upright on screen, as the camera is";
}

TEST(SceneHelpers, InterfaceObjectsAreSortedFarthestFirstEveryFifthFrame) {
  testing_support::World world;
  engine::GameObject* root = world.scene().CreateObject("Cards");
  struct Card {
    const char* name;
    float z;
  };
  // The creation order is deliberately not a depth order: z runs -2, 5, 1, 9, while a sort gives
  // 9, 5, 1, -2. A sort that comes too early or not at all therefore shows in the names.
  for (const Card& c : {Card{"near", -2}, Card{"far", 5}, Card{"middle", 1}, Card{"farther", 9}}) {
    engine::GameObject* go = world.scene().CreateObject(c.name, &root->transform());
    go->transform().SetLocalPosition({0, 0, c.z});
  }
  root->AddComponent<d::SortUIBasedOnZ>();
  // One frame short of the sort, so the children must still stand in creation order.
  world.Frames(4);
  EXPECT_EQ(ChildNames(root->transform()),
            (std::vector<std::string>{"near", "far", "middle", "farther"}))
      << "not before the fifth frame";
  world.Frame();
  EXPECT_EQ(ChildNames(root->transform()),
            (std::vector<std::string>{"farther", "far", "middle", "near"}));
  // A card that comes nearer is drawn over the others at the next sort.
  root->transform().Find("farther")->SetLocalPosition({0, 0, -5});
  // Five more frames reach the next sort. With z now 5, 1, -2 and -5, "farther" moves from first
  // place to last.
  world.Frames(5);
  EXPECT_EQ(ChildNames(root->transform()),
            (std::vector<std::string>{"far", "middle", "near", "farther"}));
}

TEST(SceneHelpers, MeshDetailsFollowTheMesh) {
  testing_support::World world;
  engine::GameObject* go = world.scene().CreateObject("Box");
  auto* filter = go->AddComponent<engine::MeshFilter>();
  filter->mesh = engine::Mesh::Box({2, 4, 6});
  auto* details = go->AddComponent<d::MeshDetails>();
  world.Frame();
  // Box takes full edge lengths and extents are half of them, so 2, 4, 6 gives 1, 2, 3.
  EXPECT_NEAR(glm::length(details->extents - Vector3(1, 2, 3)), 0, 1e-5f);
  // Only the filter is given the new mesh. The details component is not told, so it has to pick up
  // the change by itself within the next frame. The check below uses size(), the full edge, hence
  // 1 and not 0.5.
  filter->mesh = engine::Mesh::Box({1, 1, 1});
  world.Frame();
  EXPECT_NEAR(glm::length(details->bounds.size() - Vector3(1, 1, 1)), 0, 1e-5f);
}
