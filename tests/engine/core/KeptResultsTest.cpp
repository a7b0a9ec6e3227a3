// A transform keeps its world matrix between calls: it must follow every change above and below.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "support/World.h"

using namespace engine;

namespace {

// The world matrix worked out from scratch, the way the transform does.
Matrix4 FromScratch(const Transform& t) {
  // Composed right to left, so a point is scaled first, then turned, then moved. The comparisons
  // below are exact, with no tolerance, so a different order of factors would fail them.
  Matrix4 local = glm::translate(Matrix4(1), t.localPosition()) * glm::toMat4(t.localRotation()) *
                  glm::scale(Matrix4(1), t.localScale());
  // Recurses to the root reading just local values, so the expected matrix cannot pick up a stale
  // kept result.
  return t.parent() ? FromScratch(*t.parent()) * local : local;
}

}  // namespace

TEST(KeptWorldMatrix, FollowsEveryChangeAboveAndBelow) {
  testing_support::World world;
  Scene& s = world.scene();
  auto* top = s.CreateObject("top");
  auto* mid = s.CreateObject("mid", &top->transform());
  auto* leaf = s.CreateObject("leaf", &mid->transform());
  auto* other = s.CreateObject("other");
  // The offset and turn make a move under this object change the world matrix even when the local
  // values stay the same.
  other->transform().SetLocalPosition({-4, 0, 2});
  other->transform().SetLocalEulerAngles({0, 45, 0});
  leaf->transform().SetLocalPosition({0, 0, 1});
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in order on one tree, each starting from what the previous ones left. Reordering
  // them changes what they cover: "the other moved" reaches the leaf just while mid hangs under
  // other.
  const std::vector<Case> cases = {
      {"leaf moved",
       [&] {
         leaf->transform().SetLocalPosition({1, 2, 3});
       }},
      {"parent moved",
       [&] {
         mid->transform().SetLocalPosition({0, 5, 0});
       }},
      {"top turned",
       [&] {
         top->transform().SetLocalEulerAngles({0, 90, 0});
       }},
      {"top scaled",
       [&] {
         top->transform().SetLocalScale({2, 1, 1});
       }},
      {"top rotated by",
       [&] {
         top->transform().Rotate({10, 0, 0});
       }},
      {"leaf placed in the world",
       [&] {
         // A world position has to be turned into a local one through parents that are rotated and
         // scaled by now.
         leaf->transform().SetPosition({7, 7, 7});
       }},
      {"parent turned in the world",
       [&] {
         mid->transform().SetRotation(math::Euler({0, 30, 0}));
       }},
      {"mid moved under another", [&] { mid->transform().SetParent(&other->transform(), false); }},
      {"the other moved",
       [&] {
         other->transform().SetLocalPosition({3, 0, 0});
       }},
      {"mid back, world pose kept", [&] { mid->transform().SetParent(&top->transform()); }},
      {"top moved again",
       [&] {
         top->transform().SetLocalPosition({0, 0, -9});
       }},
      {"mid to the root", [&] { mid->transform().SetParent(nullptr, false); }},
      {"top moved, no longer above",
       [&] {
         top->transform().SetLocalPosition({1, 1, 1});
       }},
  };
  for (const auto& c : cases) {
    // Asked before, so that a stale answer would be kept.
    (void)leaf->transform().localToWorldMatrix();
    (void)mid->transform().localToWorldMatrix();
    c.change();
    EXPECT_EQ(leaf->transform().localToWorldMatrix(), FromScratch(leaf->transform())) << c.what;
    EXPECT_EQ(mid->transform().localToWorldMatrix(), FromScratch(mid->transform())) << c.what;
    // With w = 1 the parent's translation applies. The leaf stays under mid throughout, so mid's
    // matrix times the leaf's local position checks position() apart from the leaf's own matrix.
    const Vector4 at(leaf->transform().localPosition(), 1);
    EXPECT_EQ(leaf->transform().position(), Vector3(FromScratch(mid->transform()) * at)) << c.what;
  }
}
