/*
 * Assembles a scrolling list out of plain nodes: a masked window, a content node inside it for the
 * rows, and a track with a thumb along the right edge. The ListScroll on the window is handed the
 * content, track and thumb, and is what the caller gets back.
 */
#include "game/ui/ListScroll.h"

#include "engine/core/Scene.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;

ListScroll* MakeScrollList(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                           const Place& place, float spacing, bool stack) {
  engine::GameObject* go = MakeNode(scene, parent, name, place);
  go->AddComponent<eui::RectMask>();
  // Invisible, but it takes the drags and the wheel between the rows.
  go->AddComponent<eui::Image>()->color = engine::Color(0, 0, 0, 0);
  auto* scroll = go->AddComponent<ListScroll>();
  engine::GameObject* content = scene.CreateObject("Content", &go->transform());
  auto* rt = content->AddComponent<eui::RectTransform>();
  // Stretched across the window and hung from its top edge by a top pivot, so a taller content
  // grows downwards and the first row keeps its place.
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = {0, 0};
  // Room on the right for the bar.
  rt->sizeDelta = {-28, place.fill ? 0 : place.size.y};
  // Without stack there is no layout and spacing goes unused; the rows' places are then up to the
  // caller.
  if (stack) content->AddComponent<ListLayout>()->spacing = spacing;
  scroll->content = rt;
  engine::GameObject* track = MakeNode(scene, &go->transform(), "Track", Place::Fill());
  auto* trackRect = track->GetComponent<eui::RectTransform>();
  // Replaces the fill placement with a strip on the right edge: 4 in from the edge and 12 wide, so
  // it covers 4 to 16, and 16 shorter than the window, 8 at each end.
  trackRect->anchorMin = {1, 0};
  trackRect->anchorMax = {1, 1};
  trackRect->pivot = {1, 0.5f};
  trackRect->anchoredPosition = {-4, 0};
  trackRect->sizeDelta = {12, -16};
  auto* trackImage = track->AddComponent<eui::Image>();
  trackImage->color = engine::Color(1, 1, 1, 0.12f);
  trackImage->cornerRadius = 6;
  trackImage->raycastTarget = false;
  engine::GameObject* thumb =
      MakeNode(scene, &track->transform(), "Thumb", Place::Anchored({0.5f, 1}, {0, 0}, {12, 60}));
  auto* thumbImage = thumb->AddComponent<eui::Image>();
  thumbImage->color = palette::kGold;
  thumbImage->cornerRadius = 6;
  thumbImage->raycastTarget = false;
  scroll->track = track;
  scroll->thumb = thumb->GetComponent<eui::RectTransform>();
  return scroll;
}

}  // namespace com::quennerbolt::morvantis::ui
