/*
 * Assembles the board, dresses it in the chosen materials and swaps its pin formation.
 * Environment::Initialize collects the parts; Refresh applies the current choices and Show applies
 * given ones, and both end in SetFormation. Field picks a template from its list and hands it to
 * FieldConstructor, whose ApplyMaterials puts it on the walls and floor. Goal triggers report to
 * the game controller, and coins leaving an outside volume reach Environment through OnOutside.
 */
#include "game/board/Environment.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/Layers.h"
#include "engine/prefs/Prefs.h"
#include "game/match/IBaseGameController.h"
#include "game/match/PlayerIndex.h"
#include "game/match/Setting.h"

namespace com::quennerbolt::morvantis {

// ---- Wall ----
SurfaceRenderer* Wall::Renderer() {
  // Looked up on first use, so a wall can be given a material without a start-up call. The result
  // stays null when the object has no renderer, and the setter then does nothing.
  if (!meshRenderer) meshRenderer = GetComponent<SurfaceRenderer>();
  return meshRenderer;
}
MaterialPtr Wall::Material() {
  auto* r = Renderer();
  return r ? r->material : nullptr;
}
void Wall::Material(MaterialPtr m) {
  if (auto* r = Renderer()) r->SetMaterial(std::move(m), true);
}

// ---- goals ----
void GoalTriggerController::Start() {
  gameController = gameObject().scene().FindObjectOfType<IBaseGameController>(true);
  goalColliders = gameObject().GetComponents<engine::Collider>();
}
void GoalTriggerController::OnTriggerEnter(engine::Collider& other) {
  // Only this goal's own volumes count (the entering object gets the call too).
  if (&other.gameObject() == &gameObject()) return;
  // Searched again because the controller may not have existed when Start ran.
  if (!gameController)
    gameController = gameObject().scene().FindObjectOfType<IBaseGameController>(true);
  if (!gameController) {
    engine::Log::Error("Goal without a game controller: " + gameObject().name);
    return;
  }
  // The trigger is indexed by the attacker; a goal carries its defender (PlayerIndex.h).
  gameController->Score(PlayerIndex(side).Opponent(), &other.gameObject());
}
void GoalTriggerController::EnableColliders() {
  // Also fetched here so that switching the goal works before Start has run.
  if (goalColliders.empty()) goalColliders = gameObject().GetComponents<engine::Collider>();
  for (auto* c : goalColliders) c->SetEnabled(true);
}
void GoalTriggerController::DisableColliders() {
  if (goalColliders.empty()) goalColliders = gameObject().GetComponents<engine::Collider>();
  for (auto* c : goalColliders) c->SetEnabled(false);
}

// ---- out of bounds ----
void Outside::Awake() {
  // Holds a layer number, not a bit mask, which is why OnTriggerExit compares it with ==.
  mask = engine::LayerMask::NameToLayer("Player");
  outsideCollider = GetComponent<engine::Collider>();
}
// Leaving the volume is what counts as going outside, so the volume has to enclose the area of
// play.
void Outside::OnTriggerExit(engine::Collider& other) {
  if (&other.gameObject() == &gameObject()) return;
  if (other.gameObject().layer == mask) OnOutside(&other.gameObject());
}
void Outside::EnableColliders() {
  if (outsideCollider) outsideCollider->SetEnabled(true);
}
void Outside::DisableColliders() {
  if (outsideCollider) outsideCollider->SetEnabled(false);
}

// ---- limits ----
void Limits::Awake() {
  if (transform().childCount() > 0) topLeft = transform().GetChild(0);
  if (transform().childCount() > 1) bottomRight = transform().GetChild(1);
}
// Needs Awake to have run on an object with a first child; BottomRight likewise needs a second
// one.
engine::Vector3 Limits::TopLeft() const { return topLeft->position(); }
engine::Vector3 Limits::BottomRight() const { return bottomRight->position(); }

// ---- dressing ----
void FieldConstructor::Initialize() {
  // The lists are emptied first, so a repeated call rebuilds them instead of adding the same walls
  // twice.
  initialized = true;
  goalA.clear();
  goalB.clear();
  sticks.clear();
  for (Wall* w : gameObject().GetComponentsInChildren<Wall>(true)) {
    if (w->goal && w->side == 0)
      goalA.push_back(w);
    else if (w->goal)
      goalB.push_back(w);
    else
      sticks.push_back(w);
  }
  // The playing surface is recognised as the first renderer that shares its object with a
  // SoundSource. It must be found before the floors are gathered, since that loop leaves it out.
  field = nullptr;
  for (SoundSource* s : gameObject().GetComponentsInChildren<SoundSource>(true))
    if (auto* r = s->GetComponent<SurfaceRenderer>()) {
      field = r;
      break;
    }
  floors.clear();
  // Walls are skipped because they are already in the three lists above and get their own
  // materials.
  for (SurfaceRenderer* r : gameObject().GetComponentsInChildren<SurfaceRenderer>(true))
    if (r != field && r->role == SurfaceRole::Rail && !r->GetComponent<Wall>()) floors.push_back(r);
}
void FieldConstructor::ApplyMaterials() {
  if (!initialized) Initialize();
  if (!templateItem) return;
  // Copied so that a change made to sticksA or sticksB leaves the shared template's materials as
  // they were. A missing template material stays null.
  sticksA =
      templateItem->sticksA ? std::make_shared<SurfaceMaterial>(*templateItem->sticksA) : nullptr;
  sticksB =
      templateItem->sticksB ? std::make_shared<SurfaceMaterial>(*templateItem->sticksB) : nullptr;
  if (field) field->SetMaterial(templateItem->fieldMaterial, true);
  for (SurfaceRenderer* f : floors) f->SetMaterial(templateItem->fieldMaterial, true);
  for (Wall* w : sticks) w->Material(templateItem->sticksMaterial);
  for (Wall* w : goalA) w->Material(sticksA);
  for (Wall* w : goalB) w->Material(sticksB);
}
// Read from the goal's first wall, so it is the material its renderer holds now, which need not be
// the sticksA copy.
MaterialPtr FieldConstructor::SticksA() {
  return goalA.empty() ? nullptr : goalA.front()->Material();
}
MaterialPtr FieldConstructor::SticksB() {
  return goalB.empty() ? nullptr : goalB.front()->Material();
}

// ---- field ----
void Field::Initialize() {
  if (initialized) return;
  FieldSource = GetComponentInChildren<SoundSource>(true);
  GoalColliders = {nullptr, nullptr};
  // Side 0 or 1 is the array index and other sides are ignored. If two goals carry the same side,
  // the later one takes the slot.
  for (GoalTriggerController* g : gameObject().GetComponentsInChildren<GoalTriggerController>(true))
    if (g->side >= 0 && g->side < 2) GoalColliders[static_cast<size_t>(g->side)] = g;
  int count = templateList ? static_cast<int>(templateList->templates.size()) : 0;
  int index = Setting::Get(Setting::BoardIndex);
  // With 4 templates a stored 6 is saved back as -1 and a random board is drawn. The saved -1
  // means later starts draw again too.
  if (index >= count) {
    Setting::Set(Setting::BoardIndex, -1);
    index = -1;
  }
  constructor = GetComponent<FieldConstructor>();
  if (constructor) {
    if (index == -1)
      SelectRandom();
    else
      SelectCurrent();
  }
  initialized = true;
}
void Field::SelectCurrent() {
  int index = Setting::Get(Setting::BoardIndex);
  int count = templateList ? static_cast<int>(templateList->templates.size()) : 0;
  // A stored index outside the list (other than −1, which is the random choice) is not expected;
  // it is treated as the random choice rather than read past the list.
  if (index < 0 || index >= count) {
    SelectRandom();
    return;
  }
  if (!constructor) constructor = GetComponent<FieldConstructor>();
  if (!constructor) return;
  constructor->templateItem = templateList->templates[static_cast<size_t>(index)];
  constructor->ApplyMaterials();
}
void Field::SelectRandom() {
  if (!templateList || templateList->templates.empty()) return;
  if (!constructor) constructor = GetComponent<FieldConstructor>();
  if (!constructor) return;
  int i = engine::Random::Range(0, static_cast<int>(templateList->templates.size()));
  constructor->templateItem = templateList->templates[static_cast<size_t>(i)];
  constructor->ApplyMaterials();
}
void Field::SetActiveTemplate(const BoardPtr& board) {
  if (!templateList || templateList->templates.empty()) return;
  // A board that is not in the list gives a negative index. That index is stored and a random
  // board is shown, but the drawn board's own index is not saved.
  int index = templateList->IndexOf(board.get());
  Setting::Set(Setting::BoardIndex, index);
  BoardPtr chosen = board;
  if (index < 0)
    chosen = templateList->templates[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int>(templateList->templates.size())))];
  if (!constructor) constructor = GetComponent<FieldConstructor>();
  if (!constructor) return;
  constructor->templateItem = chosen;
  constructor->ApplyMaterials();
}

// ---- environment ----
void Environment::Initialize() {
  // Besides saving work, this prevents a second subscription, which would call WasOutside twice
  // for one exit.
  if (initialized) return;
  // The namespace is spelled out because the member of the same name hides the type inside this
  // class.
  NailController = GetComponentInChildren<morvantis::NailController>(true);
  Field = GetComponentInChildren<morvantis::Field>(true);
  Limits = GetComponentInChildren<morvantis::Limits>(true);
  Outside = gameObject().GetComponentsInChildren<morvantis::Outside>(true);
  for (auto* o : Outside)
    o->OnOutside.Subscribe([this](engine::GameObject* coin) { WasOutside(coin); });
  initialized = true;
}

// With formationOnly the board's materials stay untouched. A pinModel passed in takes precedence
// over the current one from pins.
void Environment::Refresh(bool formationOnly, NailModelPtr pinModel) {
  Initialize();
  FormationPtr formation = formations ? formations->Current() : nullptr;
  if (!formationOnly && Field) Field->SelectCurrent();
  if (!pinModel && pins) pinModel = pins->Current();
  SetFormation(pinModel, formation);
}

void Environment::SetFormation(NailModelPtr pinModel, const FormationPtr& formationTemplate) {
  // Cleared first because it points into a formation that is about to be destroyed; it stays null
  // if no formation follows.
  NailController = nullptr;
  // Remembered so that Shown can report the pair and Show can fall back on it.
  shownFormation_ = formationTemplate;
  shownPins_ = pinModel;
  engine::Scene& scene = gameObject().scene();
  // Every formation now under the board goes (one may still wait for the end of the frame).
  for (auto* old : gameObject().GetComponentsInChildren<morvantis::NailController>(true))
    scene.Destroy(&old->gameObject());
  if (!formationTemplate) return;
  // Either parent lies under this environment, so the search above will find this copy at the next
  // change.
  engine::Transform* parent = Field ? &Field->transform() : &transform();
  engine::GameObject* copy = scene.Instantiate(formationTemplate->Prefab(), parent);
  NailController = copy->GetComponent<morvantis::NailController>();
  if (auto* nf = copy->GetComponent<NailFormation>()) nf->SetPin(pinModel);
  if (NailController) NailController->SetKeepers();
  if (PenaltyPositions) scene.Destroy(&PenaltyPositions->gameObject());
  // The spots belong to the formation and are found by its id: an id of "a" instantiates
  // "KickSpots/a".
  engine::GameObject* spots = scene.Instantiate("KickSpots/" + formationTemplate->id, &transform());
  PenaltyPositions = spots->GetComponent<::PenaltyPositions>();
}

// Reports what is on display as list indices, in the form that Show accepts. The board is read
// from the constructor's template, so a randomly drawn one is reported by its real index rather
// than -1. Parts that are absent keep the defaults of BoardChoice.
BoardChoice Environment::Shown() const {
  BoardChoice c;
  if (Field && Field->templateList && Field->constructor && Field->constructor->templateItem)
    c.board = Field->templateList->IndexOf(Field->constructor->templateItem.get());
  if (formations && shownFormation_) c.formation = formations->IndexOf(shownFormation_.get());
  if (pins && shownPins_) c.pins = pins->IndexOf(shownPins_.get());
  return c;
}

// Applies a choice without writing any setting. The formation is rebuilt on each call, even if the
// board is all that differs.
void Environment::Show(const BoardChoice& choice) {
  Initialize();
  // An index outside the list means no change for that part: with 3 pin models, 0 to 2 select one,
  // while -1 or 3 keeps shownPins_.
  auto in = [](int i, size_t size) { return i >= 0 && static_cast<size_t>(i) < size; };
  if (Field && Field->templateList && in(choice.board, Field->templateList->templates.size())) {
    if (!Field->constructor) Field->constructor = Field->GetComponent<FieldConstructor>();
    if (Field->constructor) {
      Field->constructor->templateItem =
          Field->templateList->templates[static_cast<size_t>(choice.board)];
      Field->constructor->ApplyMaterials();
    }
  }
  FormationPtr formation = shownFormation_;
  if (formations && in(choice.formation, formations->formations.size()))
    formation = (*formations)[choice.formation];
  NailModelPtr pinModel = shownPins_;
  if (pins && in(choice.pins, pins->pins.size())) pinModel = (*pins)[choice.pins];
  SetFormation(pinModel, formation);
}

// The list is filled by Initialize, so before that call this has no effect, and the same goes for
// DisableOutside.
void Environment::EnableOutside() {
  for (auto* o : Outside) o->EnableColliders();
}
void Environment::DisableOutside() {
  for (auto* o : Outside) o->DisableColliders();
}

}  // namespace com::quennerbolt::morvantis
