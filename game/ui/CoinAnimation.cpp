#include "game/ui/CoinAnimation.h"

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UI.h"
#include "game/ui/Widgets.h"
#include "game/utils/Lottery.h"

namespace com::quennerbolt::morvantis {

namespace eui = engine::ui;
using engine::Color;

float CoinUIAnimation::RandomSpeed() const { return Lottery::Range(minSpeed, maxSpeed); }

void CoinUIAnimation::Awake() {
  if (!animator) animator = GetComponent<engine::Animator>();
  if (animator) animator->SetFloat("Speed", RandomSpeed());
  SetEnabled(false);
}

void CoinUIAnimation::Update() {
  updateTime += engine::Time::unscaledDeltaTime();
  if (updateTime <= randomizerTime) return;
  updateTime = 0;
  if (animator) animator->SetFloat("Speed", RandomSpeed());
}

namespace ui {

namespace {

// One turn: the coin narrows to its edge and widens again (its face darker on the way, as the
// light leaves it), then rests; 2.4 s at speed 1.
std::shared_ptr<engine::AnimatorController> SpinController() {
  using engine::Ease;
  auto spin = std::make_shared<engine::AnimationClip>();
  spin->name = "Spin";
  spin->length = 2.4f;
  spin->loop = true;
  spin->Track("", "Transform", "localScale.x",
              {{0.0f, 1, Ease::InOutQuad}, {0.3f, 0.08f, Ease::InOutQuad}, {0.6f, 1}, {2.4f, 1}});
  spin->Track("Face", "Image", "color.a",
              {{0.0f, 0.55f, Ease::InOutQuad},
               {0.3f, 0.1f, Ease::InOutQuad},
               {0.6f, 0.55f},
               {2.4f, 0.55f}});
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Coin";
  controller->AddParameter("Speed", engine::AnimatorParameterType::Float, 1);
  controller->AddState("Spin", spin).speedParameter = "Speed";
  controller->defaultState = "Spin";
  return controller;
}

}  // namespace

engine::GameObject* MakeSpinningCoin(engine::Scene& scene, engine::Transform* parent,
                                     const Place& place) {
  engine::GameObject* coin = MakeNode(scene, parent, "Coin", place);
  // It turns about its middle: the pivot moves there, the coin stays where it was placed.
  auto* rt = coin->GetComponent<eui::RectTransform>();
  rt->anchoredPosition += (engine::Vector2{0.5f, 0.5f} - rt->pivot) * rt->sizeDelta;
  rt->pivot = {0.5f, 0.5f};
  const float r = place.size.y / 2;
  auto* disc = coin->AddComponent<eui::Image>();
  disc->color = Color(0.93f, 0.74f, 0.3f, 1);
  disc->cornerRadius = r;
  disc->borderWidth = 3;
  disc->borderColor = Color(0.6f, 0.42f, 0.1f, 1);
  disc->raycastTarget = false;
  // The struck face: a lighter disc inside the rim.
  engine::GameObject* face =
      MakeNode(scene, &coin->transform(), "Face", Place::At({0, 0}, place.size * 0.56f));
  auto* faceImage = face->AddComponent<eui::Image>();
  faceImage->color = Color(1.0f, 0.93f, 0.62f, 0.55f);
  faceImage->cornerRadius = r * 0.56f;
  faceImage->raycastTarget = false;
  auto* animator = coin->AddComponent<engine::Animator>();
  animator->SetController(SpinController());
  animator->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  coin->AddComponent<CoinUIAnimation>()->animator = animator;
  return coin;
}

}  // namespace ui

}  // namespace com::quennerbolt::morvantis
