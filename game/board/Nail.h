#pragma once
// The nails (the players), their formations and the goalkeepers.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/board/Catalogue.h"
#include "game/board/SurfaceRenderer.h"

// Marks the nail that keeps the goal attacked by player `side`.
class GoalKeeper : public engine::Behaviour {
 public:
  int side = 0;
};

namespace com::quennerbolt::morvantis {

// Whose nail this is (0 or 1; the formation says it), and the flat disc round its foot that wears
// that team's colour (set by the match's TeamColours).
class NailTeam : public engine::Behaviour {
 public:
  int team = -1;
  SurfaceRenderer* mark = nullptr;
};

// Adds the team's base disc to a nail built from `model`: a thin disc on the board a little wider
// than the head, so it shows from above and from the side and leaves the model's look as it is.
void AddTeamMark(engine::Scene& scene, engine::GameObject& nail, const NailModel& model,
                 NailTeam& team);

class Nail : public engine::Behaviour {
 public:
  // The lighter model of the same nail used in the menus' formation previews.
  NailModelPtr demostration;
  bool initialized = false;
  SurfaceRenderer* meshFilter = nullptr;
  SurfaceRenderer* meshRenderer = nullptr;
  // The model this nail was built from.
  NailModelPtr model;

  void Initialize();
  const MeshShape& Mesh();
  void SetMesh(const MeshShape& m);
  MaterialPtr Material();
  void SetMaterial(MaterialPtr m);
  // Turns the nail by a uniformly drawn angle in [0°, 360°) about the world up axis.
  void RandomRotation();
};

// The root of a formation copied onto the board.
class NailFormation : public engine::Behaviour {
 public:
  std::string id;
  std::string formationName;
  NailModelPtr pinModel;
  NailFormationType formationType = NailFormationType::Sparse;
  // The authored formation this copy was made from; its kick spots go with it.
  FormationPtr penaltyPositions;

  // Rebuilds every nail of the formation with the model `pin`: same places, same keepers.
  void SetPin(const NailModelPtr& pin);
};

class NailController : public engine::Behaviour {
 public:
  // Indexed by the keeper's side.
  std::vector<engine::Transform*> GoalKeepers;
  void SetKeepers();
  void Awake() override { SetKeepers(); }
};

// Builds one nail of `model` under `parent` (the nail prefabs call it).
engine::GameObject* BuildNail(engine::Scene& scene, const NailModelPtr& model,
                              engine::Transform* parent);
// Builds a formation's tree under `parent`: the root with NailFormation and NailController, its
// nails made with `placeholder`, and the keepers marked.
engine::GameObject* BuildFormation(engine::Scene& scene, const FormationPtr& formation,
                                   const NailModelPtr& placeholder, engine::Transform* parent);
// Builds the kick spots of a formation under `parent`.
engine::GameObject* BuildKickSpots(engine::Scene& scene, const FormationPtr& formation,
                                   engine::Transform* parent);

}  // namespace com::quennerbolt::morvantis
