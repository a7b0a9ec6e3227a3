#pragma once
// What a board part, nail or coin looks like, as data for the renderer: a simple mesh and one
// material slot. Setting the material replaces the slot (the renderer reads it every frame).
#include <string>

#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis {

struct MeshShape {
  // "box", "cylinder" (vertical) or "coin" (a cylinder along local z).
  std::string kind = "box";
  engine::Vector3 size{1};  // box: full size; cylinder and coin: (diameter, height, diameter)
  int segments = 24;
  bool operator==(const MeshShape&) const = default;
};

// What a surface is, which decides its mesh and how its texture is laid out. Whoever builds the
// surface says it: the board from its parts' roles, the nail for its shaft and head, the coin.
enum class SurfaceRole { Part, Field, Rail, Post, Net, NailShaft, NailHead, Coin };

// The look role of a board part: the playing surface, a post, a net, or the board's woodwork.
inline SurfaceRole SurfaceRoleOf(const BoardPart& part, bool playingSurface) {
  switch (part.role) {
    case PartRole::Field:
      return playingSurface ? SurfaceRole::Field : SurfaceRole::Rail;
    case PartRole::Net:
      return SurfaceRole::Net;
    case PartRole::Wall:
      return part.goal ? SurfaceRole::Post : SurfaceRole::Rail;
    default:
      return SurfaceRole::Part;
  }
}

class SurfaceRenderer : public engine::Behaviour {
 public:
  SurfaceRole role = SurfaceRole::Part;
  MeshShape mesh;
  MaterialPtr material;
  // The material was set at run time (a per-renderer instance rather than the authored one).
  bool instanced = false;
  // How much of it is drawn: below 1 a wall or post standing between the camera and the coin is
  // seen through (the match camera fades it).
  float opacity = 1;
  void SetMaterial(MaterialPtr m, bool instance) {
    material = std::move(m);
    instanced = instance;
  }
};

}  // namespace com::quennerbolt::morvantis
