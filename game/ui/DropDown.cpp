/*
 * Builds a header button whose option list opens on a layer of its own, and ties the pick to a
 * stored setting. A press goes through Pressed to Toggle, which only sets an animator trigger;
 * LateUpdate then compares IsOpen with `shown_` and calls Opened or Closed once per change.
 * SetIndex marks the pick and can raise onChanged, which DropDownSetting turns into a stored
 * value. MakeDropDown has to create the layer and scroll list before AddOption is called, because
 * the rows go into them.
 */
#include "game/ui/DropDown.h"

#include <algorithm>
#include <memory>

#include "engine/core/Scene.h"
#include "engine/ui/UISystem.h"
#include "game/locale/LocalizedText.h"
#include "game/ui/ListScroll.h"
#include "game/ui/Widgets.h"

namespace com::quennerbolt::morvantis::ui {

namespace eui = engine::ui;
using engine::Color;
using engine::GameObject;
using engine::Vector2;

namespace {

// The two states and the trigger between them, in real time (menus open while the game stands).
std::shared_ptr<engine::AnimatorController> DropDownController() {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "DropDown";
  controller->AddParameter(dropdown::kTrigger, engine::AnimatorParameterType::Trigger);
  controller->AddState(dropdown::kIdle);
  controller->AddState(dropdown::kOpen);
  controller->defaultState = dropdown::kIdle;
  // One trigger drives both directions, so setting it means "switch to the other state"; callers
  // that want a certain state must check IsOpen first.
  controller->AddTransition(dropdown::kIdle, dropdown::kOpen).When(dropdown::kTrigger);
  controller->AddTransition(dropdown::kOpen, dropdown::kIdle).When(dropdown::kTrigger);
  return controller;
}

bool Below(const engine::Transform& t, const engine::Transform& root) {
  for (const engine::Transform* p = &t; p; p = p->parent())
    if (p == &root) return true;
  return false;
}

}  // namespace

// ---- DropDownButton

void DropDownButton::Awake() {
  if (!anim) anim = GetComponent<engine::Animator>();
  if (!anim) {
    // The controller is given only to an animator created here; one already present keeps its own
    // and must offer the same states and trigger.
    anim = gameObject().AddComponent<engine::Animator>();
    anim->SetController(DropDownController());
    anim->updateMode = engine::AnimatorUpdateMode::UnscaledTime;
  }
  if (!button) button = GetComponent<eui::Button>();
  if (button) AddButton(button);
}

void DropDownButton::Start() {
  for (auto* b : gameObject().GetComponentsInChildren<eui::Button>(true))
    if (std::find(buttons.begin(), buttons.end(), b) == buttons.end()) AddButton(b);
}

void DropDownButton::AddButton(eui::Button* b) {
  // Known buttons are dropped, so Start can meet the header or an option again without giving it a
  // second Pressed callback.
  if (!b || std::find(buttons.begin(), buttons.end(), b) != buttons.end()) return;
  buttons.push_back(b);
  b->onClick += [this, b] { Pressed(b); };
}

void DropDownButton::Pressed(eui::Button* b) {
  // Linked lists close only when the header is about to open this one, so the test has to come
  // before Toggle changes the answer.
  if (b == button && !IsOpen())
    for (auto* other : linked)
      if (other && other != this) other->CloseDropdown();
  Toggle();
}

bool DropDownButton::IsOpen() const {
  if (!anim) return false;
  const bool pending = anim->GetBool(dropdown::kTrigger);
  // A pending trigger inverts the current state: idle with the trigger set already counts as open,
  // and open with it set counts as closed. Callers thus get the coming state without waiting for
  // the animator to step.
  return anim->IsInState(0, dropdown::kOpen) != pending;
}

void DropDownButton::Toggle() {
  if (anim) anim->SetTrigger(dropdown::kTrigger);
}

void DropDownButton::CloseDropdown() {
  if (IsOpen()) Toggle();
}

// ---- DropDown

eui::Button* DropDown::AddOption(const std::string& control, const std::string& text) {
  auto* rt = GetComponent<eui::RectTransform>();
  const Vector2 size = rt ? rt->size() : Vector2{300, 80};
  eui::Button* row = MakeButton(gameObject().scene(), &scroll_->content->transform(), control, text,
                                Place::At({0, 0}, {size.x - 24, size.y}), palette::kGrey);
  const int i = static_cast<int>(options_.size());
  options_.push_back(row);
  // The pick first, then the list closes (every button of the list closes it).
  row->onClick += [this, i] { SetIndex(i, true); };
  AddButton(row);
  // While nothing is chosen (`index_` below 0), the first option added becomes the choice.
  if (index_ < 0) SetIndex(0);
  return row;
}

void DropDown::SetIndex(int i, bool notify) {
  if (options_.empty()) return;
  // An index outside the list picks the nearest end: with three options, 7 becomes 2.
  i = std::clamp(i, 0, static_cast<int>(options_.size()) - 1);
  const bool changed = i != index_;
  index_ = i;
  // Each row is repainted, not just the new pick, so the earlier choice loses its highlight.
  for (size_t k = 0; k < options_.size(); ++k)
    if (auto* img = options_[k]->GetComponent<eui::Image>()) {
      const bool chosen = static_cast<int>(k) == index_;
      img->color = chosen ? palette::kBlue : palette::kGrey;
      img->borderColor = chosen ? palette::kGold : palette::kPanelBorder;
      img->borderWidth = chosen ? 6 : 3;
    }
  if (notify && changed) onChanged.Invoke(index_);
}

void DropDown::Update() {
  // Escape closes an open list before the screens below see the key.
  if (shown_ && eui::UISystem::KeyFree(engine::Key::Escape)) {
    eui::UISystem::ClaimKey(engine::Key::Escape);
    CloseDropdown();
  }
}

void DropDown::LateUpdate() {
  // The button shows the chosen option's label as it reads now (a language switch re-labels it).
  // A closed list's options are inactive and miss the switch: a localised one is read through its
  // key.
  if (label_ && index_ >= 0)
    if (auto* text = ButtonLabel(options_[static_cast<size_t>(index_)])) {
      auto* localized = text->GetComponent<LocalizedText>();
      label_->text = localized ? localized->Localized() : text->text;
    }
  // A trigger set this frame counts already (the animator may step after this).
  const bool open = IsOpen();
  if (open && !shown_)
    Opened();
  else if (!open && shown_)
    Closed();
  // Placed again each frame while open, so the box follows the button and a change of screen size.
  if (shown_) PlaceBox();
}

void DropDown::Opened() {
  shown_ = true;
  auto* system = eui::UISystem::Current();
  // Noted now, because the focus moves into the list only if the header held it; a list opened by
  // pointer leaves the focus alone.
  const bool keyboard = system && system->keyboardFocus() == button;
  // Above the screen the button is on.
  auto* own = GetComponent<eui::RectTransform>();
  eui::Canvas* canvas = own ? own->canvas() : nullptr;
  // Relative to the button's own canvas: one at order 20 puts the list at 35, and with no canvas
  // it gets 15.
  if (auto* c = layer_->GetComponent<eui::Canvas>())
    c->sortingOrder = (canvas ? canvas->sortingOrder : 0) + 15;
  layer_->SetActive(true);
  // The order matters from here: the rows take their width from the placed box (300 wide gives
  // 248), and Arrange stacks them at once so that ShowRow works with their final places.
  PlaceBox();
  for (auto& o : options_) o->GetComponent<eui::RectTransform>()->sizeDelta.x = box_->size().x - 52;
  if (auto* layout = scroll_->content->gameObject().GetComponent<ListLayout>()) layout->Arrange();
  if (index_ >= 0) {
    auto* chosen = options_[static_cast<size_t>(index_)];
    scroll_->ShowRow(*chosen->GetComponent<eui::RectTransform>());
    if (keyboard) system->SetKeyboardFocus(chosen);
  }
}

void DropDown::Closed() {
  shown_ = false;
  auto* system = eui::UISystem::Current();
  const eui::Selectable* focus = system ? system->keyboardFocus() : nullptr;
  // Checked before the layer is switched off. The focus returns to the header only if it was
  // inside the list, so a focus that has moved elsewhere stays there.
  const bool keyboard = focus && Below(focus->transform(), layer_->transform());
  layer_->SetActive(false);
  if (keyboard && button && button->isActiveAndEnabled()) system->SetKeyboardFocus(button);
}

void DropDown::PlaceBox() {
  auto* own = GetComponent<eui::RectTransform>();
  auto* canvas = layer_->GetComponent<eui::Canvas>();
  if (!own || !canvas || !box_) return;
  // Screen rectangles are divided by the canvas scale to get canvas units; the floor prevents a
  // division by zero.
  const float unit = std::max(1e-6f, canvas->scaleFactor());
  const eui::ScreenRect r = own->screenRect();
  const Vector2 screen = canvas->size();
  const float x = r.x / unit, bottom = r.y / unit, top = (r.y + r.height) / unit;
  // Example: a button 80 high with its bottom at 400 on a screen 1080 high, showing 6 rows. Each
  // row takes 90, so 564 is wanted; 388 is free below and 588 above, and the list opens upwards at
  // full height.
  const float rowHeight = r.height / unit + 10;
  const int rows = std::min(maxRows, static_cast<int>(options_.size()));
  const float wanted = rowHeight * static_cast<float>(rows) + 24;
  const float below = bottom - 12, above = screen.y - top - 12;
  // Under the button, or over it when the list fits only there (or there is more room there).
  const bool down = wanted <= below || below >= above;
  // Shrinks to the free space but never below one row. The 12 taken off above covers the 6 gap at
  // the button and leaves 6 at the screen's edge.
  const float height = std::max(rowHeight, std::min(wanted, down ? below : above));
  box_->anchorMin = box_->anchorMax = {0, 0};
  // The pivot lies on the edge next to the button, so the height extends away from it.
  box_->pivot = {0, down ? 1.0f : 0.0f};
  box_->anchoredPosition = {x, down ? bottom - 6 : top + 6};
  box_->sizeDelta = {r.width / unit, height};
}

void DropDown::OnDisable() {
  // Hidden with its screen: the list goes too, and opens closed next time.
  if (anim && !anim->destroyed()) {
    // Both steps are needed: Play leaves the open state, and ResetTrigger drops a toggle still
    // pending, which would otherwise open the list when the screen returns.
    if (anim->IsInState(0, dropdown::kOpen)) anim->Play(dropdown::kIdle);
    anim->ResetTrigger(dropdown::kTrigger);
  }
  if (layer_ && !layer_->destroyed()) layer_->SetActive(false);
  shown_ = false;
}

void DropDown::OnDestroy() {
  // The layer is a separate screen and not a child of this object, so it has to be destroyed
  // explicitly.
  if (layer_) gameObject().scene().Destroy(layer_);
  layer_ = nullptr;
}

// ---- DropDownSetting

void DropDownSetting::Bind(DropDown* dropDown) {
  list = dropDown;
  if (!list) return;
  list->onChanged += [this](int i) {
    // `values` maps positions to stored numbers, and a position past its end stands for itself:
    // with values {30, 60}, option 1 stores 60 and option 2 stores 2.
    const int v = i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : i;
    Setting::Set(property, v);
    changed.Invoke(v);
  };
  Show();
}

void DropDownSetting::OnEnable() { Show(); }

void DropDownSetting::Show() {
  // Does nothing until a list and a property name are set, so OnEnable may run before Bind.
  if (!list || !property.name || !*property.name) return;
  const int stored = Setting::Get(property);
  // The reverse of the mapping in Bind: with values {30, 60, 120}, a stored 60 selects index 1. A
  // stored number that matches no option falls back to the first, and if several match, the last
  // wins.
  int index = 0;
  const int n = static_cast<int>(list->options().size());
  for (int i = 0; i < n; ++i)
    if ((i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : i) == stored)
      index = i;
  list->SetIndex(index);
}

DropDown* MakeDropDown(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                       const Place& place) {
  eui::Button* header = MakeButton(scene, parent, control, "", place, palette::kBlue);
  GameObject* go = &header->gameObject();
  if (eui::Text* label = ButtonLabel(header)) {
    auto* rt = label->GetComponent<eui::RectTransform>();
    // Leaves the right end to the arrow: at a height of 80 the offset is -24 and `sizeDelta.x` is
    // -72.
    rt->anchoredPosition = {-place.size.y * 0.3f, 3};
    rt->sizeDelta = {-24 - place.size.y * 0.6f, 0};
  }
  MakeLabel(
      scene, &go->transform(), "Arrow", "\u25BC",
      Place::Anchored({1, 0.5f}, {-place.size.y * 0.22f, 0}, {place.size.y * 0.5f, place.size.y}),
      place.size.y * 0.38f, palette::kGold, eui::TextAnchor::MiddleCenter, 2);
  auto* drop = go->AddComponent<DropDown>();
  drop->label_ = ButtonLabel(header);
  // The list's layer: a veil that closes the list on a press beside it, and the box.
  drop->layer_ = MakeScreen(scene, control + "List", 60);
  GameObject* veil = MakeVeil(scene, &drop->layer_->transform(), Color(0, 0, 0, 0.001f));
  auto* outside = veil->AddComponent<eui::Button>();
  // Kept out of keyboard navigation, so the focus moves among the options and not onto the veil.
  outside->navigable = false;
  outside->pressedScale = 1;
  outside->onClick += [drop] { drop->CloseDropdown(); };
  // The size given here is provisional; PlaceBox sets position and height on opening.
  GameObject* box = MakePanel(scene, &drop->layer_->transform(), "Box",
                              Place::Anchored({0, 0}, {0, 0}, place.size), palette::kPanel,
                              PanelLook{18, 0, 0, 3, palette::kPanelBorder, true});
  drop->box_ = box->GetComponent<eui::RectTransform>();
  drop->scroll_ = MakeScrollList(scene, &box->transform(), "Options", Place::Fill(), 10);
  auto* scrollRect = drop->scroll_->GetComponent<eui::RectTransform>();
  scrollRect->sizeDelta = {-16, -24};
  drop->scroll_->content->anchoredPosition = {0, 0};
  if (auto* layout = drop->scroll_->content->gameObject().GetComponent<ListLayout>())
    layout->padding = 0;
  // Starts hidden to match the animator's idle state; Opened switches the layer on.
  drop->layer_->SetActive(false);
  return drop;
}

}  // namespace com::quennerbolt::morvantis::ui
