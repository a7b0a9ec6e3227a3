// The decorative display helpers through real frames: the picture that faces the camera, the
// children put in order of their depth every fifth frame, and the mesh readout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/display/Decorations.h"
#include "support/World.h"

namespace display = com::quennerbolt::morvantis::display;
using engine::Vector3;

TEST(Decorations, BillboardFacesTheWayTheCameraLooks) {
  testing_support::World w;
  engine::GameObject* eye = w.scene().CreateObject("Camera");
  eye->AddComponent<engine::Camera>();
  eye->transform().SetEulerAngles({30, 120, 0});
  engine::GameObject* sprite = w.scene().CreateObject("Sprite");
  sprite->transform().SetEulerAngles({0, -45, 10});
  sprite->AddComponent<display::BillboardSprite>();
  w.Frames(1);
  const Vector3 a = sprite->transform().forward(), b = eye->transform().forward();
  EXPECT_NEAR(glm::dot(a, b), 1.0f, 1e-4f);
  EXPECT_NEAR(glm::dot(sprite->transform().up(), eye->transform().up()), 1.0f, 1e-4f);
}

TEST(Decorations, ChildrenAreOrderedFarToNearEveryFifthFrame) {
  testing_support::World w;
  engine::GameObject* root = w.scene().CreateObject("Root");
  const float depths[] = {1, 5, 3};
  for (int i = 0; i < 3; ++i) {
    engine::GameObject* c =
        w.scene().CreateObject("Z" + std::to_string(int(depths[i])), &root->transform());
    c->transform().SetLocalPosition({0, 0, depths[i]});
  }
  root->AddComponent<display::SortUIBasedOnZ>();
  auto names = [&] {
    std::vector<std::string> out;
    for (auto* c : root->transform().children()) out.push_back(c->gameObject().name);
    return out;
  };
  w.Frames(4);
  EXPECT_EQ(names(), (std::vector<std::string>{"Z1", "Z5", "Z3"})) << "not before the fifth frame";
  w.Frames(1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Z5", "Z3", "Z1"}));
  // One moved nearer and one destroyed between two sorts: the next sort counts them as they are.
  root->transform().GetChild(0)->SetLocalPosition({0, 0, -2});
  w.scene().Destroy(&root->transform().GetChild(1)->gameObject());
  w.Frames(5);
  EXPECT_EQ(names(), (std::vector<std::string>{"Z1", "Z5"}));
}

TEST(Decorations, MeshDetailsReadTheMeshBounds) {
  testing_support::World w;
  engine::GameObject* box = w.scene().CreateObject("Box");
  box->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Box({2, 4, 6});
  auto* details = box->AddComponent<display::MeshDetails>();
  w.Frames(1);
  EXPECT_FLOAT_EQ(details->extents.x, 1);
  EXPECT_FLOAT_EQ(details->extents.y, 2);
  EXPECT_FLOAT_EQ(details->extents.z, 3);
  // A new mesh is read at the next frame.
  box->GetComponent<engine::MeshFilter>()->mesh = engine::Mesh::Box({1, 1, 1});
  w.Frames(1);
  EXPECT_FLOAT_EQ(details->bounds.size().x, 1);
  EXPECT_FLOAT_EQ(details->bounds.size().z, 1);
}
