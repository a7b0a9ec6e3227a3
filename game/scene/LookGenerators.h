#pragma once
// The game's own procedural shapes and pictures, built on the engine's meshes and textures: the
// coin (a reeded disc, its embossed face relief and polished face), the goal net's strands and the
// pitch markings.
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace com::quennerbolt::morvantis {

// A coin-like disc: flat faces (uv over the face disc) with a slightly bevelled, optionally
// reeded rim (`reeds` grooves round the edge, 0 for a smooth one). Axis along y.
std::shared_ptr<engine::Mesh> CoinMesh(float radius, float thickness, int segments = 64,
                                       int reeds = 0);
// Thin geometry for a net: a grid of thin boxes in the xy plane (width × height, cols × rows
// cells), visible from any side and lit.
std::shared_ptr<engine::Mesh> NetGridMesh(float width, float height, int cols, int rows,
                                          float thickness);
// A height field for an embossed coin face (0 = field, 1 = raised): rim, bead ring, a central
// motif and a value numeral drawn from simple strokes. `design` picks one of several motifs.
std::shared_ptr<engine::Texture> CoinHeightTexture(int size, int design = 0, int value = 1);
// Albedo of a coin face from its height field: raised parts lighter and polished, field darker.
std::shared_ptr<engine::Texture> CoinFaceTexture(const engine::Texture& height,
                                                 engine::Color metal);
// White pitch markings on a transparent background for a field of aspect width:length (1 × aspect
// in uv): outline, half-way line, centre circle and spot, goal and penalty boxes, corner arcs.
std::shared_ptr<engine::Texture> PitchLinesTexture(int width, int height, float lineWidth = 0.006f);

}  // namespace com::quennerbolt::morvantis
