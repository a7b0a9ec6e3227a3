/*
 * Fills the game bar in two stages. Awake sets localized placeholder names, then a MatchStarted
 * event posts ShowPlayers, which takes names and colours from the match state and repaints the
 * goal posts. Null widget pointers are skipped one by one, so a bar may lack some of them.
 */
#include "game/match/GameBarController.h"

#include "engine/core/Scene.h"
#include "engine/ui/UI.h"
#include "game/board/Environment.h"
#include "game/locale/LocaleManager.h"
#include "game/match/BaseMatchController.h"

namespace com::quennerbolt::morvantis {

void GameBarController::Awake() {
  if (playerText[0]) playerText[0]->text = ui::LocaleManager::Localized("label-playerOne");
  if (playerText[1]) playerText[1]->text = ui::LocaleManager::Localized("label-playerTwo");
  if (!fieldConstructor)
    fieldConstructor = gameObject().scene().FindObjectOfType<FieldConstructor>(true);
  MatchDisplayWidget::Awake();
}

void GameBarController::OnMatchEvent(const MatchEvent& e) {
  if (e.EventType() == MatchEventType::MatchStarted) Post([this] { ShowPlayers(); });
}

void GameBarController::ShowPlayers() {
  auto state = State();
  if (!state) return;
  const auto names = state->PlayerNames();
  const auto colors = state->PlayerColors();
  for (size_t i = 0; i < 2; ++i) {
    if (playerText[i]) playerText[i]->text = names[i];
    const ui::ColorTemplate* c = colors[i];
    // Without a colour template the name is still set, but the labels and image keep their current
    // colours.
    if (!c) continue;
    if (playerText[i]) playerText[i]->color = c->textColor;
    if (playerScore[i]) playerScore[i]->color = c->textColor;
    // The image is tinted at three quarters of the template's colour with alpha unchanged: a red
    // of 0.8 becomes 0.6.
    if (playerImage[i])
      playerImage[i]->color = engine::Color(c->imageColor.r * 0.75f, c->imageColor.g * 0.75f,
                                            c->imageColor.b * 0.75f, c->imageColor.a);
  }
  // Each goal's posts wear the colour of the player who attacks it.
  if (fieldConstructor && fieldConstructor->IsInitialized()) {
    if (colors[0])
      PaintPosts(fieldConstructor->goalA, fieldConstructor->SticksA(), colors[0]->imageColor);
    if (colors[1])
      PaintPosts(fieldConstructor->goalB, fieldConstructor->SticksB(), colors[1]->imageColor);
  }
}

void GameBarController::PaintPosts(const std::vector<Wall*>& posts, const MaterialPtr& material,
                                   engine::Color color) {
  if (!material) return;
  // Board materials are shared read-only data: the posts get a copy in the new colour.
  auto painted = std::make_shared<SurfaceMaterial>(*material);
  painted->color = color;
  // Each post in the list is handed the same copy, so a call creates one material per goal, not
  // one per post.
  for (Wall* post : posts)
    if (post) post->Material(painted);
}

}  // namespace com::quennerbolt::morvantis
