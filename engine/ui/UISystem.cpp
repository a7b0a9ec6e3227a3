/*
 * Turns the mouse and touches into pointer events on scene objects, hands keys to focused text
 * fields, and draws the canvases through ImGui. BeginFrame feeds the mouse and then the touches to
 * ProcessPointer, and handles keys last. Render builds one ImGui frame, in which Draw paints the
 * same ordered lists that RaycastAll walks backwards, so what is drawn on top is also what is hit
 * first. Hover, press and drag targets live in pointers_ from one frame to the next and pass
 * through Alive before they are used again.
 */
#include "engine/ui/UISystem.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>

#include <algorithm>
#include <functional>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/core/FrameProfile.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/InterfaceCache.h"
#include "engine/ui/Painter.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui {
namespace {

// Climbs from `go` towards the root and returns the nearest object with a live, enabled component
// that implements H. Null in, or no such ancestor, gives null.
template <typename H>
GameObject* FindHandler(GameObject* go) {
  for (GameObject* g = go; g;
       g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    for (auto& c : g->components())
      if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
  return nullptr;
}

// Calls `f` on the H components of this one object, without climbing to its parents; callers pair
// it with FindHandler when an event should bubble. A null object is allowed, so the result of
// FindHandler can be passed straight in.
template <typename H, typename F>
void Execute(GameObject* go, F f) {
  if (!go) return;
  // Index loop: a handler may add components.
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->destroyed() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<H*>(c)) f(*h);
  }
}

// Lists `go` and its ancestors, deepest first; null gives an empty list, which lets ProcessPointer
// treat "over nothing" like any other hover change.
std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (GameObject* g = go; g;
       g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    out.push_back(g);
  return out;
}

// One enabled CanvasGroup with blocksRaycasts off, on the graphic or above it, is enough to let
// the pointer through; a group nearer the graphic cannot turn it back on.
bool BlocksRaycasts(const Graphic& g) {
  for (const Transform* t = &g.transform(); t; t = t->parent())
    for (auto* cg : t->gameObject().GetComponents<CanvasGroup>())
      if (cg->enabled() && !cg->blocksRaycasts) return false;
  return true;
}

}  // namespace

UISystem::UISystem(Engine& engine, bool gpu) : engine_(engine), gpu_(gpu) {
  Fonts::Ensure();
  if (gpu_) {
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
      // Clearing gpu_ makes Render return at once and keeps the destructor from shutting down a
      // backend that never started.
      Log::Error("Interface renderer could not start; the interface is not drawn");
      gpu_ = false;
    } else {
      renderer_ = std::make_unique<UIRenderer>();
      // Without its own renderer the interface still draws, through the ImGui backend. The cache
      // is made only along with the renderer, and Render relies on that pairing.
      if (!renderer_->Init()) renderer_.reset();
      if (renderer_) cache_ = std::make_unique<InterfaceCache>();
    }
  }
  current_ = this;
  engine_.AddSubsystem(this);
}

UISystem::~UISystem() {
  engine_.RemoveSubsystem(this);
  if (current_ == this) current_ = nullptr;
  // Undoes the request that Render repeats each frame, since after this nothing here will show the
  // scene.
  if (cache_ && RenderSystem::Current()) RenderSystem::Current()->SetSceneShownLater(false);
  cache_.reset();
  renderer_.reset();
  if (gpu_) ImGui_ImplOpenGL3_Shutdown();
}

bool UISystem::Alive(Component* c) const {
  if (!c) return false;
  const auto& all = engine_.scene().AllComponents();
  // Looks the address up in the scene before reading through it, because a remembered component
  // may already have been freed. The search is linear in the number of components.
  if (std::find(all.begin(), all.end(), c) == all.end()) return false;
  return !c->destroyed() && !c->gameObject().destroyed();
}

std::vector<Canvas*> UISystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  for (auto* c : engine_.scene().FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    Transform* p = c->transform().parent();
    // A canvas under a RectTransform is reached by DrawList's walk from the outer canvas; listing
    // it here as well would draw it twice.
    bool nested = p && p->gameObject().GetComponent<RectTransform>();
    if (!nested) out.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the scene's order and do not swap between
  // frames.
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<Graphic*> UISystem::DrawList(Canvas* canvas) const {
  std::vector<Graphic*> out;
  std::vector<Transform*> stack{&canvas->transform()};
  // Depth first, children in order: later siblings draw over earlier ones.
  std::function<void(Transform*)> visit = [&](Transform* t) {
    // An inactive object hides its whole subtree, while a disabled Graphic below drops only itself
    // and its children are still visited.
    if (!t->gameObject().activeInHierarchy()) return;
    for (auto& c : t->gameObject().components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->destroyed() && g->enabled())
        out.push_back(g);
    for (auto* ch : t->children()) visit(ch);
  };
  visit(&canvas->transform());
  return out;
}

std::vector<Graphic*> UISystem::RaycastAll(Vector2 p) const {
  std::vector<Graphic*> hits;
  auto canvases = SortedCanvases();
  // Both loops run against drawing order, last canvas first and last graphic first, so
  // hits.front() is the topmost widget.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    auto list = DrawList(*it);
    for (auto g = list.rbegin(); g != list.rend(); ++g) {
      if (!(*g)->raycastTarget || !BlocksRaycasts(**g)) continue;
      auto* rt = (*g)->rectTransform();
      if (!rt || !rt->ContainsScreenPoint(p)) continue;
      // Outside the window of a list that scrolls, a row is not there to be hit.
      if (ScreenRect clip; RectMask::ClipOf((*g)->transform(), clip) && !clip.Contains(p)) continue;
      hits.push_back(*g);
    }
  }
  return hits;
}

GameObject* UISystem::Raycast(Vector2 p) const {
  auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool UISystem::IsPointerOverGameObject(int pointerId) const {
  if (pointerId < 0) {
    Vector3 m = Input::mousePosition();
    return Raycast({m.x, m.y}) != nullptr;
  }
  // Only touches reported this frame count; an unknown finger id gives false.
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
  }
  return false;
}

InputField* UISystem::focusedField() const {
  return focused_ && Alive(focused_) && focused_->isFocused() ? focused_ : nullptr;
}

void UISystem::ProcessPointer(int id, Vector2 pos, bool pressed, bool released, bool present) {
  auto& st = pointers_[id];
  // Handlers or game code may have destroyed these targets since the last frame.
  if (!Alive(st.hovered)) st.hovered = nullptr;
  if (!Alive(st.press)) st.press = nullptr;
  if (!Alive(st.drag)) st.drag = nullptr;
  PointerEventData& e = st.data;
  e.pointerId = id;
  // Must come before the position is overwritten, as it measures the movement since the previous
  // call.
  e.delta = pos - e.position;
  e.position = pos;
  e.used = false;
  e.button = 0;
  // An ended touch is no longer present, but its release still needs the object under it to decide
  // on a click.
  GameObject* hit = (present || released) ? Raycast(pos) : nullptr;
  GameObject* old = st.hovered ? &st.hovered->gameObject() : nullptr;
  e.pointerEnter = hit;
  if (hit != old) {
    // Only the parts of the two chains that differ get events. Moving from a button's label to its
    // icon, both children of the button, sends exit to the label and enter to the icon; the button
    // and its ancestors hear nothing.
    auto oc = Chain(old), nc = Chain(hit);
    for (auto* g : oc)
      if (std::find(nc.begin(), nc.end(), g) == nc.end())
        Execute<IPointerExitHandler>(g, [&](auto& h) { h.OnPointerExit(e); });
    for (auto* g : nc)
      if (std::find(oc.begin(), oc.end(), g) == oc.end())
        Execute<IPointerEnterHandler>(g, [&](auto& h) { h.OnPointerEnter(e); });
    st.hovered = hit ? static_cast<Component*>(hit->GetComponent<RectTransform>()) : nullptr;
  }
  // A press and release in the same frame both take effect: this block sets `down`, the drag block
  // is skipped, and the release block below finishes the click.
  if (pressed) {
    st.down = true;
    e.pressPosition = pos;
    e.eligibleForClick = true;
    e.dragging = false;
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    if (press)
      Execute<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(e); });
    else
      press = FindHandler<IPointerClickHandler>(hit);
    // Looked up apart from the press target, so a button inside a draggable list can take the
    // press while the list takes the drag.
    GameObject* drag = FindHandler<IDragHandler>(hit);
    e.pointerPress = press;
    e.pointerDrag = drag;
    st.press = press ? press->GetComponent<RectTransform>() : nullptr;
    st.drag = drag ? drag->GetComponent<RectTransform>() : nullptr;
    // A press elsewhere ends the editing of a focused field.
    for (auto* f : engine_.scene().FindObjectsOfType<InputField>())
      if (f->isFocused() && &f->gameObject() != press) f->DeactivateInputField();
  }
  if (st.down && !pressed) {
    // With the default threshold of 10, a press at (100, 100) starts a drag at (106, 108), where
    // the distance is exactly 10. The same frame may go on to send OnDrag, whose delta covers only
    // the last step, not the whole way from the press.
    if (st.drag && !e.dragging && glm::length(pos - e.pressPosition) >= dragThreshold) {
      e.dragging = true;
      Execute<IBeginDragHandler>(&st.drag->gameObject(), [&](auto& h) { h.OnBeginDrag(e); });
    }
    if (e.dragging && st.drag && glm::length(e.delta) > 0)
      Execute<IDragHandler>(&st.drag->gameObject(), [&](auto& h) { h.OnDrag(e); });
  }
  // The wheel belongs to the mouse, so touches skip this. scrollDelta is set back to zero
  // afterwards and is non-zero only while OnScroll runs.
  if (const float notches = id < 0 ? Input::mouseScroll() : 0.0f; notches != 0 && hit) {
    e.scrollDelta = notches;
    Execute<IScrollHandler>(FindHandler<IScrollHandler>(hit), [&](auto& h) { h.OnScroll(e); });
    e.scrollDelta = 0;
  }
  if (released && st.down) {
    GameObject* press = st.press ? &st.press->gameObject() : nullptr;
    if (press) Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    // A click needs the nearest click handler under the release point to be the object that took
    // the press; sliding off a button before letting go cancels it.
    if (press && clickTarget == press && e.eligibleForClick) {
      e.clickCount++;
      Execute<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(e); });
    }
    if (e.dragging && st.drag)
      Execute<IEndDragHandler>(&st.drag->gameObject(), [&](auto& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    st.press = nullptr;
    st.drag = nullptr;
    st.down = false;
  }
  // The exits come after up and click, so an ended touch finishes its press first. `st` and `e`
  // refer into the map entry, so the erase has to stay last.
  if (!present) {
    if (st.hovered) {
      for (auto* g : Chain(&st.hovered->gameObject()))
        Execute<IPointerExitHandler>(g, [&](auto& h) { h.OnPointerExit(e); });
    }
    pointers_.erase(id);
  }
}

void UISystem::BeginFrame() {
  Vector3 m = Input::mousePosition();
  ProcessPointer(-1, {m.x, m.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), true);
  std::vector<int> seen;
  for (int i = 0; i < Input::touchCount(); ++i) {
    Touch t = Input::GetTouch(i);
    bool began = t.phase == TouchPhase::Began;
    bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    if (t.phase == TouchPhase::Canceled) {
      // A cancelled touch is no tap: drop the press before releasing.
      auto it = pointers_.find(t.fingerId);
      if (it != pointers_.end()) it->second.data.eligibleForClick = false;
    }
    ProcessPointer(t.fingerId, t.position, began, ended, !ended);
    seen.push_back(t.fingerId);
  }
  // Touches that vanished without an end.
  std::vector<int> gone;
  // Ids are gathered first because ProcessPointer erases from pointers_, which would break this
  // loop. The mouse, id -1, is never treated as gone.
  for (auto& [id, st] : pointers_)
    if (id >= 0 && std::find(seen.begin(), seen.end(), id) == seen.end()) gone.push_back(id);
  for (int id : gone) {
    // Releasing at the last known position still sends pointer-up and end-drag, so widgets do not
    // stay pressed, but no click.
    pointers_[id].data.eligibleForClick = false;
    ProcessPointer(id, pointers_[id].data.position, false, true, false);
  }

  // Key claims last one frame, so they are dropped before the fields and the keyboard step look at
  // the keys.
  claimed_.clear();
  focused_ = nullptr;
  bool editing = false;
  for (auto* f : engine_.scene().FindObjectsOfType<InputField>())
    if (f->isFocused()) {
      editing = true;
      focused_ = f;
      f->ProcessKeys();
    }
  ProcessKeyboard(editing);
}

void UISystem::Render() {
  if (!gpu_) return;
  int W = std::max(1, Platform::ScreenWidth()), H = std::max(1, Platform::ScreenHeight());
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(W), static_cast<float>(H));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  // ImGui asserts on a zero time step after its first frame, so a stopped clock is raised to a
  // tiny positive value.
  io.DeltaTime = std::max(1e-4f, Time::unscaledDeltaTime());
  // The interface's own renderer draws everything with a one-byte coverage atlas: the backend is
  // never asked for its device objects, whose four-byte font texture (16 MB for a 2048² atlas,
  // and as much again for its pixels on the way) would only raise the peak memory.
  if (renderer_)
    renderer_->AdoptFontAtlas();
  else
    ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  // Has to sit between NewFrame and ImGui::Render, since the painter adds to this frame's
  // background draw list.
  Draw();
  ImGui::Render();
  FrameProfile::Mark("interface layout");
  // The interface shows the scene itself, or leaves the window's picture when neither changed
  // (the first frame the renderer has shown it already).
  if (cache_ && RenderSystem::Current()) RenderSystem::Current()->SetSceneShownLater(true);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  // With no scene renderer nothing else has filled the window, so it gets a plain dark background.
  if (!RenderSystem::Current()) {
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (renderer_)
    cache_->Render(*ImGui::GetDrawData(), *renderer_,
                   RenderSystem::Current() ? RenderSystem::Current()->textureChanges() : 0);
  else
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  FrameProfile::Mark("interface");
}

void UISystem::Draw() {
  // The renderer passed here is null when drawing falls back to the ImGui backend.
  Painter painter(ImGui::GetBackgroundDrawList(), renderer_.get(), focused_);
  for (Canvas* canvas : SortedCanvases())
    for (Graphic* g : DrawList(canvas)) painter.Paint(*g);
}

}  // namespace engine::ui
