// The keyboard's side of the interface: the focus among the controls, Tab and the arrows that
// move it, Enter and Space that submit it, and the keys the interface used this frame.
#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

bool Selectable::hasKeyboardFocus() const {
  auto* ui = UISystem::Current();
  return ui && ui->keyboardFocus() == this;
}

Selectable* UISystem::keyboardFocus() const {
  if (!keyboardFocus_ || !Alive(keyboardFocus_)) return nullptr;
  if (!keyboardFocus_->isActiveAndEnabled()) return nullptr;
  return keyboardFocus_;
}

void UISystem::SetKeyboardFocus(Selectable* s) { keyboardFocus_ = s; }

namespace {
Canvas* RootCanvas(const Component& c) {
  auto* rt = c.GetComponent<RectTransform>();
  return rt ? rt->canvas() : nullptr;
}
bool IsReachable(const Selectable& s) {
  if (!s.navigable || !s.isActiveAndEnabled() || !s.IsInteractable()) return false;
  auto* rt = s.GetComponent<RectTransform>();
  if (!rt) return false;
  ScreenRect r = rt->screenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  // Inside a faded-out group (a screen on its way out) it cannot be reached.
  for (const Transform* t = &s.transform(); t; t = t->parent())
    for (auto* g : t->gameObject().GetComponents<CanvasGroup>())
      if (g->enabled() && (g->alpha <= 0.01f || !g->blocksRaycasts)) return false;
  return true;
}
}  // namespace

std::vector<Selectable*> UISystem::Reachable() const {
  std::vector<Selectable*> all;
  for (auto* s : engine_.scene().FindObjectsOfType<Selectable>())
    if (IsReachable(*s)) all.push_back(s);
  // Only the topmost canvas that holds any: a popup or a screen above the play screen keeps the
  // keyboard to itself.
  Canvas* top = nullptr;
  for (auto* s : all) {
    Canvas* c = RootCanvas(*s);
    if (c && (!top || c->sortingOrder > top->sortingOrder)) top = c;
  }
  std::vector<Selectable*> out;
  for (auto* s : all)
    if (RootCanvas(*s) == top) out.push_back(s);
  // Reading order: rows from the top (controls whose centres lie within a few pixels share a row),
  // then from the left.
  std::stable_sort(out.begin(), out.end(), [](Selectable* a, Selectable* b) {
    Vector2 ca = a->GetComponent<RectTransform>()->screenRect().center();
    Vector2 cb = b->GetComponent<RectTransform>()->screenRect().center();
    if (std::abs(ca.y - cb.y) > 4) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  return out;
}

bool UISystem::KeyFree(Key key) {
  if (!Input::GetKeyDown(key)) return false;
  auto* ui = Current();
  if (!ui) return true;
  return std::find(ui->claimed_.begin(), ui->claimed_.end(), key) == ui->claimed_.end();
}

void UISystem::ClaimKey(Key key) {
  if (auto* ui = Current()) ui->claimed_.push_back(key);
}

namespace {
// The control nearest to `from` in a direction: within 60° of it, the nearest by distance with
// sideways distance counting double.
Selectable* Nearest(const std::vector<Selectable*>& among, Selectable* from, Vector2 dir) {
  Vector2 c = from->GetComponent<RectTransform>()->screenRect().center();
  Selectable* best = nullptr;
  float bestScore = 0;
  for (auto* s : among) {
    if (s == from) continue;
    Vector2 d = s->GetComponent<RectTransform>()->screenRect().center() - c;
    float along = d.x * dir.x + d.y * dir.y;
    float side = std::abs(d.x * dir.y - d.y * dir.x);
    if (along <= 0 || side > along * 1.8f) continue;
    float score = along + 2 * side;
    if (!best || score < bestScore) {
      best = s;
      bestScore = score;
    }
  }
  return best;
}
}  // namespace

void UISystem::ProcessKeyboard(bool editing) {
  // A pointer press hides the keyboard's focus.
  if (Input::GetMouseButtonDown(0)) keyboardFocus_ = nullptr;
  for (int i = 0; i < Input::touchCount(); ++i)
    if (Input::GetTouch(i).phase == TouchPhase::Began) keyboardFocus_ = nullptr;
  // A field being edited (at the start of the frame) has the keys to itself.
  if (editing) {
    for (Key k : {Key::Escape, Key::Enter, Key::Space, Key::Tab, Key::Left, Key::Right, Key::Up,
                  Key::Down, Key::Backspace})
      if (Input::GetKeyDown(k)) claimed_.push_back(k);
    return;
  }
  Selectable* focus = keyboardFocus();
  const bool tab = Input::GetKeyDown(Key::Tab);
  Vector2 dir{0, 0};
  Key arrow = Key::Count;
  if (Input::GetKeyDown(Key::Left)) dir = {-1, 0}, arrow = Key::Left;
  if (Input::GetKeyDown(Key::Right)) dir = {1, 0}, arrow = Key::Right;
  if (Input::GetKeyDown(Key::Up)) dir = {0, 1}, arrow = Key::Up;
  if (Input::GetKeyDown(Key::Down)) dir = {0, -1}, arrow = Key::Down;
  if (!tab && arrow == Key::Count) {
    if (focus && (Input::GetKeyDown(Key::Enter) || Input::GetKeyDown(Key::Space))) {
      claimed_.push_back(Input::GetKeyDown(Key::Enter) ? Key::Enter : Key::Space);
      focus->OnSubmit();
    }
    return;
  }
  std::vector<Selectable*> reach = Reachable();
  if (reach.empty()) return;
  if (tab) claimed_.push_back(Key::Tab);
  auto at = focus ? std::find(reach.begin(), reach.end(), focus) : reach.end();
  if (at == reach.end()) {
    // Nothing (reachable) has the focus: the first control takes it.
    if (arrow != Key::Count) claimed_.push_back(arrow);
    keyboardFocus_ = reach.front();
    return;
  }
  if (tab) {
    const bool back = Input::GetKey(Key::Shift);
    long i = at - reach.begin();
    long n = static_cast<long>(reach.size());
    keyboardFocus_ = reach[static_cast<size_t>(((back ? i - 1 : i + 1) % n + n) % n)];
    return;
  }
  // An arrow that neither a control used nor moved the focus stays free (a list scrolls on it).
  if (focus->OnMove(dir)) {
    claimed_.push_back(arrow);
    return;
  }
  if (Selectable* next = Nearest(reach, focus, dir)) {
    claimed_.push_back(arrow);
    keyboardFocus_ = next;
  }
}

}  // namespace engine::ui
