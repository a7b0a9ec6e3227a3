/*
 * Lays out a row of boards, slides it one board at a time and enlarges the board in focus.
 * FieldSelector keeps the index and sets goals on two behaviours of each board: SelectableField's
 * target place and FieldAnimator's focus parameter. Both then ease towards those goals in their
 * own Update, so a step moves nothing by itself. Until Build has filled the row, the index is -1
 * and Left, Right and Select do nothing.
 */
#include "game/customise/FieldCarousel.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "game/board/Environment.h"
#include "game/match/Setting.h"
#include "game/scene/BoardScene.h"

using engine::Vector3;

void SelectableField::Update() {
  Vector3 at = transform().position();
  Vector3 gap = targetPosition - at;
  // The limit is on the squared distance, so the board snaps from about 0.22 units away; easing by
  // a fraction alone would keep leaving a remainder.
  if (glm::dot(gap, gap) < 0.05f) {
    transform().SetPosition(targetPosition);
    return;
  }
  // At speed 5 a frame of 0.02 s covers a tenth of the gap, 3 units of 30. The clamp stops a long
  // frame from overshooting: 0.5 s would give 2.5.
  float t = std::clamp(speed * engine::Time::unscaledDeltaTime(), 0.0f, 1.0f);
  transform().SetPosition(at + gap * t);
}

// ---- the focus of one board ----

namespace {
constexpr const char* kFocused = "IsFocused";
constexpr const char* kVertical = "IsVertical";
// The board's size in each state: the focused board fills the view, its neighbours recede.
constexpr float kFocusedScale = 1.0f, kFocusedVerticalScale = 0.8f, kDefocusedScale = 0.7f;
}  // namespace

std::shared_ptr<engine::AnimatorController> FieldAnimator::Controller() {
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->name = "FieldAnimator";
    c->AddParameter(kFocused, engine::AnimatorParameterType::Bool);
    c->AddParameter(kVertical, engine::AnimatorParameterType::Bool);
    c->AddState("Defocused");
    c->AddState("Focused");
    c->AddState("FocusedVertical");
    c->defaultState = "Defocused";
    using engine::ConditionMode;
    // The three conditions exclude each other, so each pair of parameter values leads to one
    // state; IsVertical has no effect while IsFocused is false.
    c->AddAnyStateTransition("Defocused").When(kFocused, ConditionMode::IfNot);
    c->AddAnyStateTransition("Focused").When(kFocused).When(kVertical, ConditionMode::IfNot);
    c->AddAnyStateTransition("FocusedVertical").When(kFocused).When(kVertical);
    c->Validate();
    return c;
  }();
  return controller;
}

void FieldAnimator::Awake() {
  animator = gameObject().GetComponent<engine::Animator>();
  if (!animator) animator = gameObject().AddComponent<engine::Animator>();
  animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  if (!animator->runtimeAnimatorController) animator->SetController(Controller());
  // Easing starts from the scale the object already has, so the first frame does not jump.
  scale_ = transform().localScale().x;
}

void FieldAnimator::Focus() {
  if (animator) animator->SetBool(kFocused, true);
}

void FieldAnimator::Defocus() {
  if (animator) animator->SetBool(kFocused, false);
}

bool FieldAnimator::Focused() const { return animator && animator->GetBool(kFocused); }

void FieldAnimator::Update() {
  if (!animator) return;
  if (refocus) {
    refocus = false;
    Focus();
  }
  // A square screen counts as landscape.
  bool vertical = engine::Platform::ScreenWidth() < engine::Platform::ScreenHeight();
  if (vertical != isVertical) {
    isVertical = vertical;
    animator->SetBool(kVertical, vertical);
    // The focus is played again for the new orientation, from the next frame.
    if (Focused()) {
      Defocus();
      refocus = true;
    }
  }
  // The size follows the state the animator is in, not the parameter, so it changes only once the
  // transition has been taken. At 0.02 s a frame, t is 0.16 and a board at 0.7 heading for 1.0
  // goes to 0.748.
  float target = animator->IsInState(0, "Focused")           ? kFocusedScale
                 : animator->IsInState(0, "FocusedVertical") ? kFocusedVerticalScale
                                                             : kDefocusedScale;
  float t = std::clamp(8 * engine::Time::unscaledDeltaTime(), 0.0f, 1.0f);
  scale_ += (target - scale_) * t;
  transform().SetLocalScale({scale_, scale_, scale_});
}

// ---- the carousel ----

namespace com::quennerbolt::morvantis {

void FieldSelector::Build() {
  if (!catalogue) catalogue = Catalogue::Current();
  // This points into the catalogue, which the shared pointer held here keeps alive.
  if (!fieldTemplates && catalogue) fieldTemplates = &catalogue->boards;
  if (!fieldTemplates) return;
  engine::Scene& scene = gameObject().scene();
  const Vector3 origin = transform().position(), right = transform().right();
  for (size_t i = 0; i < fieldTemplates->templates.size(); ++i) {
    Environment* env = BuildEnvironment(scene, catalogue);
    engine::GameObject& board = env->gameObject();
    board.name = "Board " + std::to_string(i);
    board.transform().SetParent(&transform(), false);
    // Only looked at: no goals, walls or out-of-bounds volumes take part in play.
    for (auto* c : board.GetComponentsInChildren<engine::Collider>(true)) c->SetEnabled(false);
    auto* animator = board.AddComponent<FieldAnimator>();
    auto* mover = board.AddComponent<SelectableField>();
    mover->targetPosition = origin + right * (displacement * static_cast<float>(i));
    // Starting on the target keeps the row at rest when it is built.
    board.transform().SetPosition(mover->targetPosition);
    fields.push_back(animator);
  }
  DressBoards();
  if (!fields.empty()) {
    index = 0;
    Refocus();
  }
}

void FieldSelector::DressBoards() {
  if (!fieldTemplates) return;
  for (size_t i = 0; i < fields.size() && i < fieldTemplates->templates.size(); ++i)
    if (auto* constructor = fields[i]->gameObject().GetComponentInChildren<FieldConstructor>()) {
      constructor->templateItem = fieldTemplates->templates[i];
      constructor->ApplyMaterials();
    }
}

void FieldSelector::Right() {
  if (index + 1 >= static_cast<int>(fields.size())) return;
  ++index;
  // The row moves against the step, which brings the new board to the selector's origin: with
  // displacement 30, board 1 goes from 30 to 0 and board 0 to -30.
  Slide(-1);
}

void FieldSelector::Left() {
  if (index - 1 < 0) return;
  --index;
  Slide(1);
}

void FieldSelector::Slide(float steps) {
  // Targets are shifted, not current positions, so two quick steps in mid-slide still add up to
  // exactly two displacements.
  const Vector3 by = transform().right() * (displacement * steps);
  for (auto* f : fields)
    if (auto* mover = f->gameObject().GetComponent<SelectableField>()) mover->targetPosition += by;
  Refocus();
}

void FieldSelector::Refocus() {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (static_cast<int>(i) == index)
      fields[i]->Focus();
    else
      fields[i]->Defocus();
  }
}

void FieldSelector::Select() {
  if (index < 0) return;
  // Stored before the event, so a listener that reads the setting finds the new index.
  Setting::Set(Setting::BoardIndex, index);
  OnSelected.Invoke(index);
}

}  // namespace com::quennerbolt::morvantis
