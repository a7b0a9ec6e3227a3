#pragma once
// The board and the coin as scene objects, built from the catalogue.
#include <memory>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "game/board/Catalogue.h"

namespace com::quennerbolt::morvantis {

class Environment;

// The physics world with the catalogue's settings and layer matrix (registered with the engine).
std::unique_ptr<engine::PhysicsWorld> CreatePhysicsWorld(const Catalogue& catalogue);

// The objects "GenericAudioSource" and "AudioClips".
void BuildSoundObjects(engine::Scene& scene);
// The board: Environment root, Field (surface, walls, posts, nets, goals), out-of-bounds volumes
// and Limits. No formation yet: Refresh builds it.
Environment* BuildEnvironment(engine::Scene& scene, std::shared_ptr<const Catalogue> catalogue);
// The coin at the centre spot: rigid body, collider, look, sound source, CoinController,
// CoinConstructor and CoinAudioManager.
engine::GameObject* BuildCoin(engine::Scene& scene, std::shared_ptr<const Catalogue> catalogue);

struct BoardScene {
  Environment* environment = nullptr;
  engine::GameObject* coin = nullptr;
};
// Sound objects, board and coin; then the stored board, nails and formation are put on.
BoardScene BuildBoardScene(engine::Scene& scene, std::shared_ptr<const Catalogue> catalogue);

}  // namespace com::quennerbolt::morvantis
