#include "engine/ui/UISystem.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/core/FrameProfile.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui {
namespace {

template <typename H>
GameObject* FindHandler(GameObject* go) {
  for (GameObject* g = go; g;
       g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    for (auto& c : g->components())
      if (!c->destroyed() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return g;
  return nullptr;
}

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

std::vector<GameObject*> Chain(GameObject* go) {
  std::vector<GameObject*> out;
  for (GameObject* g = go; g;
       g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
    out.push_back(g);
  return out;
}

bool BlocksRaycasts(const Graphic& g) {
  for (const Transform* t = &g.transform(); t; t = t->parent())
    for (auto* cg : t->gameObject().GetComponents<CanvasGroup>())
      if (cg->enabled() && !cg->blocksRaycasts) return false;
  return true;
}

ImU32 ToIm(Color c) {
  auto b = [](float v) { return static_cast<int>(math::Clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}
}  // namespace

UISystem::UISystem(Engine& engine, bool gpu) : engine_(engine), gpu_(gpu) {
  Fonts::Ensure();
  if (gpu_) {
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
      Log::Error("Interface renderer could not start; the interface is not drawn");
      gpu_ = false;
    } else {
      renderer_ = std::make_unique<UIRenderer>();
      if (!renderer_->Init()) renderer_.reset();
    }
  }
  current_ = this;
  engine_.AddSubsystem(this);
}

UISystem::~UISystem() {
  engine_.RemoveSubsystem(this);
  if (current_ == this) current_ = nullptr;
  renderer_.reset();
  if (gpu_) ImGui_ImplOpenGL3_Shutdown();
}

bool UISystem::Alive(Component* c) const {
  if (!c) return false;
  const auto& all = engine_.scene().AllComponents();
  if (std::find(all.begin(), all.end(), c) == all.end()) return false;
  return !c->destroyed() && !c->gameObject().destroyed();
}

std::vector<Canvas*> UISystem::SortedCanvases() const {
  std::vector<Canvas*> out;
  for (auto* c : engine_.scene().FindObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    Transform* p = c->transform().parent();
    bool nested = p && p->gameObject().GetComponent<RectTransform>();
    if (!nested) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<Graphic*> UISystem::DrawList(Canvas* canvas) const {
  std::vector<Graphic*> out;
  std::vector<Transform*> stack{&canvas->transform()};
  // Depth first, children in order: later siblings draw over earlier ones.
  std::function<void(Transform*)> visit = [&](Transform* t) {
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
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    auto list = DrawList(*it);
    for (auto g = list.rbegin(); g != list.rend(); ++g) {
      if (!(*g)->raycastTarget || !BlocksRaycasts(**g)) continue;
      auto* rt = (*g)->rectTransform();
      if (rt && rt->ContainsScreenPoint(p)) hits.push_back(*g);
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
  if (!Alive(st.hovered)) st.hovered = nullptr;
  if (!Alive(st.press)) st.press = nullptr;
  if (!Alive(st.drag)) st.drag = nullptr;
  PointerEventData& e = st.data;
  e.pointerId = id;
  e.delta = pos - e.position;
  e.position = pos;
  e.used = false;
  e.button = 0;
  GameObject* hit = (present || released) ? Raycast(pos) : nullptr;
  GameObject* old = st.hovered ? &st.hovered->gameObject() : nullptr;
  e.pointerEnter = hit;
  if (hit != old) {
    auto oc = Chain(old), nc = Chain(hit);
    for (auto* g : oc)
      if (std::find(nc.begin(), nc.end(), g) == nc.end())
        Execute<IPointerExitHandler>(g, [&](auto& h) { h.OnPointerExit(e); });
    for (auto* g : nc)
      if (std::find(oc.begin(), oc.end(), g) == oc.end())
        Execute<IPointerEnterHandler>(g, [&](auto& h) { h.OnPointerEnter(e); });
    st.hovered = hit ? static_cast<Component*>(hit->GetComponent<RectTransform>()) : nullptr;
  }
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
    if (st.drag && !e.dragging && glm::length(pos - e.pressPosition) >= dragThreshold) {
      e.dragging = true;
      Execute<IBeginDragHandler>(&st.drag->gameObject(), [&](auto& h) { h.OnBeginDrag(e); });
    }
    if (e.dragging && st.drag && glm::length(e.delta) > 0)
      Execute<IDragHandler>(&st.drag->gameObject(), [&](auto& h) { h.OnDrag(e); });
  }
  if (released && st.down) {
    GameObject* press = st.press ? &st.press->gameObject() : nullptr;
    if (press) Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(e); });
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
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
  for (auto& [id, st] : pointers_)
    if (id >= 0 && std::find(seen.begin(), seen.end(), id) == seen.end()) gone.push_back(id);
  for (int id : gone) {
    pointers_[id].data.eligibleForClick = false;
    ProcessPointer(id, pointers_[id].data.position, false, true, false);
  }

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

namespace {
// The gloss of an image: the upper half of its face above the bevel lip, inset by two units
// (`scale` pixels a unit).
ScreenRect GlossRect(const ScreenRect& face, float lip, float scale) {
  ScreenRect gl = face;
  gl.y += lip + (face.height - lip) * 0.5f;
  gl.height = (face.height - lip) * 0.5f - 2 * scale;
  gl.x += 2 * scale;
  gl.width -= 4 * scale;
  return gl;
}
}  // namespace

void UISystem::Render() {
  if (!gpu_) return;
  int W = std::max(1, Platform::ScreenWidth()), H = std::max(1, Platform::ScreenHeight());
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(W), static_cast<float>(H));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = std::max(1e-4f, Time::unscaledDeltaTime());
  // The interface's own renderer draws everything with a one-byte coverage atlas: the backend is
  // never asked for its device objects, whose four-byte font texture (16 MB for a 2048² atlas,
  // and as much again for its pixels on the way) would only raise the peak memory.
  if (renderer_)
    renderer_->AdoptFontAtlas();
  else
    ImGui_ImplOpenGL3_NewFrame();
  ImGui::NewFrame();
  Draw();
  ImGui::Render();
  FrameProfile::Mark("interface layout");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, W, H);
  if (!RenderSystem::Current()) {
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (renderer_)
    renderer_->Render(ImGui::GetDrawData());
  else
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  FrameProfile::Mark("interface");
}

void UISystem::Draw() {
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  float H = static_cast<float>(Platform::ScreenHeight());
  auto P = [&](Vector2 p) { return ImVec2(p.x, H - p.y); };
  RenderSystem* rs = RenderSystem::Current();
  ImTextureID fontTex = ImGui::GetIO().Fonts->TexID;
  ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;

  auto drawRect = [&](const ScreenRect& r, ImU32 col, float rounding, ImTextureID tex, Vector4 uv) {
    ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
    if (tex)
      dl->AddImageRounded(tex, a, b, ImVec2(uv.x, uv.y + uv.w), ImVec2(uv.x + uv.z, uv.y), col,
                          rounding);
    else {
      dl->PushTextureID(kSolidTexture);
      dl->AddRectFilled(a, b, col, rounding);
      dl->PopTextureID();
    }
  };

  for (Canvas* canvas : SortedCanvases()) {
    for (Graphic* g : DrawList(canvas)) {
      RectTransform* rt = g->rectTransform();
      if (!rt) continue;
      ScreenRect r = rt->screenRect();
      Color c = g->drawColor();
      float scale = std::abs(rt->pixelScale().y);
      auto* shadow = g->GetComponent<Shadow>();
      bool isOutline = shadow && dynamic_cast<Outline*>(shadow);
      auto effectColor = [&](const Shadow& s) {
        Color e = s.effectColor;
        if (s.useGraphicAlpha) e.a *= c.a;
        return e;
      };
      if (auto* img = dynamic_cast<Image*>(g)) {
        if (c.a <= 0.001f && img->borderWidth <= 0) continue;
        ImTextureID tex = nullptr;
        Vector4 uv{0, 0, 1, 1};
        if (img->sprite && img->sprite->texture && rs) {
          tex = reinterpret_cast<ImTextureID>(
              static_cast<intptr_t>(rs->TextureId(*img->sprite->texture)));
          uv = img->sprite->uv;
        }
        if (img->preserveAspect && img->sprite && img->sprite->texture) {
          float ta = img->sprite->texture->width() * uv.z /
                     std::max(1e-6f, img->sprite->texture->height() * uv.w);
          float ra = r.width / std::max(1e-6f, r.height);
          if (ra > ta) {
            float w = r.height * ta;
            r.x += (r.width - w) / 2;
            r.width = w;
          } else {
            float h = r.width / ta;
            r.y += (r.height - h) / 2;
            r.height = h;
          }
        }
        float rounding = std::min(img->cornerRadius * scale, std::min(r.width, r.height) / 2);
        auto toBox = [&](const ScreenRect& q) {
          return shapes::Box{q.x, H - (q.y + q.height), q.x + q.width, H - q.y};
        };
        // The flat layers of the widget (drop shadow, bevel lip, face, gloss), drawn as one stack.
        std::vector<shapes::Layer> stack;
        bool borderDrawn = false;
        if (shadow && !isOutline) {
          Color e = effectColor(*shadow);
          Vector2 d = shadow->effectDistance * scale;
          // A soft drop shadow: the alpha falls off over four units outside the offset shape, as
          // three widening translucent layers would draw it, in one layer.
          float a0 = 1 - (1 - 0.5f * e.a) * (1 - 0.3f * e.a) * (1 - 0.2f * e.a);
          float a1 = 1 - (1 - 0.3f * e.a) * (1 - 0.2f * e.a);
          float a2 = 0.2f * e.a;
          ScreenRect sr = r;
          sr.x += d.x;
          sr.y += d.y;
          shapes::Layer l;
          l.shape = {toBox(sr), rounding};
          l.color = Color(e.r, e.g, e.b, 1);
          // One ramp from the inside to four units out: the steps of the layers it stands for
          // blur into a straight fall-off.
          (void)a1;
          (void)a2;
          l.ramp = {{-0.5f, a0}, {4.0f * scale + 0.5f, 0}};
          stack.push_back(l);
        }
        bool filled = img->type == ImageType::Filled && img->fillAmount < 1;
        bool radial = filled && img->fillMethod == FillMethod::Radial360;
        bool turned = std::abs(rt->screenRotation()) > 0.01f && !filled;
        if (!tex && !turned && !radial) {
          ScreenRect s = r;
          bool empty = false;
          if (filled) {
            auto poly = img->FillPolygon();
            if (poly.size() < 4)
              empty = true;
            else
              s = {poly[0].x, poly[0].y, poly[2].x - poly[0].x, poly[2].y - poly[0].y};
          }
          if (!empty) {
            float rr = std::min(rounding, std::min(s.width, s.height) / 2);
            // On whole pixels: straight edges need no anti-aliasing then (a shift of less than
            // half a pixel that nobody sees, like the pixel-snapped text).
            auto layer = [&](const ScreenRect& q, Color col, float radius, bool base) {
              stack.push_back(shapes::Crisp(shapes::Snapped(toBox(q)), radius, col, base));
            };
            if (img->bevel > 0) {
              layer(s, Color(c.r * 0.62f, c.g * 0.62f, c.b * 0.62f, c.a), rr, true);
              ScreenRect top = s;
              float lip = std::min(img->bevel * scale, s.height * 0.4f);
              top.y += lip;
              top.height -= lip;
              layer(top, c, rr, true);
            } else {
              layer(s, c, rr, true);
            }
            if (img->gloss > 0) {
              ScreenRect gl = GlossRect(s, img->bevel * scale, scale);
              if (gl.width > 0 && gl.height > 0) {
                layer(gl, Color(1, 1, 1, img->gloss * c.a), std::max(0.0f, rr - 2 * scale), false);
                // On the software renderer the faint gloss keeps hard corner arcs: a step of a few
                // percent of white does not show, and its anti-aliasing costs a strip of triangles.
                stack.back().hard = rs && rs->quality() == RenderQuality::Low;
              }
            }
          }
          if (img->borderWidth > 0 && c.a > 0) {
            float w = std::max(1.0f, std::round(img->borderWidth * scale));
            stack.push_back(
                shapes::Crisp(shapes::Snapped(toBox(r)), rounding, img->borderColor, false, w));
            borderDrawn = true;
          }
          dl->PushTextureID(kSolidTexture);
          shapes::DrawStack(dl, stack);
          dl->PopTextureID();
          if (empty) continue;
        } else {
          if (!stack.empty()) {
            dl->PushTextureID(kSolidTexture);
            shapes::DrawStack(dl, stack);
            dl->PopTextureID();
          }
          float turn = rt->screenRotation();
          if (turned) {
            // A turned image (a spinner): a quad about the pivot, without rounded corners.
            RectTransform::Frame f = rt->ComputeFrame();
            float a = turn * math::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
            auto turnPt = [&](Vector2 p) {
              Vector2 d = p - f.origin;
              return P(f.origin + Vector2(d.x * ca - d.y * sa, d.x * sa + d.y * ca));
            };
            ImVec2 q[4] = {turnPt({r.x, r.y + r.height}), turnPt({r.x + r.width, r.y + r.height}),
                           turnPt({r.x + r.width, r.y}), turnPt({r.x, r.y})};
            if (tex)
              dl->AddImageQuad(tex, q[0], q[1], q[2], q[3], ImVec2(uv.x, uv.y + uv.w),
                               ImVec2(uv.x + uv.z, uv.y + uv.w), ImVec2(uv.x + uv.z, uv.y),
                               ImVec2(uv.x, uv.y), ToIm(c));
            else {
              dl->PushTextureID(kSolidTexture);
              dl->AddQuadFilled(q[0], q[1], q[2], q[3], ToIm(c));
              dl->PopTextureID();
            }
            continue;
          }
          if (radial) {
            auto poly = img->FillPolygon();
            if (poly.size() >= 3) {
              dl->PushTextureID(tex ? tex : kSolidTexture);
              int n = static_cast<int>(poly.size());
              dl->PrimReserve((n - 2) * 3, n);
              ImDrawIdx base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
              ImU32 col = ToIm(c);
              for (auto& p : poly) {
                ImVec2 t = white;
                if (tex)
                  t = ImVec2(uv.x + (p.x - r.x) / std::max(1e-6f, r.width) * uv.z,
                             uv.y + (p.y - r.y) / std::max(1e-6f, r.height) * uv.w);
                dl->PrimWriteVtx(P(p), t, col);
              }
              for (int i = 1; i + 1 < n; ++i) {
                dl->PrimWriteIdx(base);
                dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
                dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
              }
              dl->PopTextureID();
            }
          } else {
            ScreenRect s = r;
            Vector4 su = uv;
            if (filled) {
              auto poly = img->FillPolygon();
              if (poly.size() < 4) continue;
              s = {poly[0].x, poly[0].y, poly[2].x - poly[0].x, poly[2].y - poly[0].y};
              su = {uv.x + (s.x - r.x) / std::max(1e-6f, r.width) * uv.z,
                    uv.y + (s.y - r.y) / std::max(1e-6f, r.height) * uv.w,
                    uv.z * s.width / std::max(1e-6f, r.width),
                    uv.w * s.height / std::max(1e-6f, r.height)};
            }
            float rr = std::min(rounding, std::min(s.width, s.height) / 2);
            if (c.a > 0.001f) drawRect(s, ToIm(c), rr, tex, su);
            if (img->gloss > 0 && img->gloss * c.a > 0.002f) {
              ScreenRect gl = GlossRect(s, img->bevel * scale, scale);
              if (gl.width > 0 && gl.height > 0)
                drawRect(gl, ToIm(Color(1, 1, 1, img->gloss * c.a)), std::max(0.0f, rr - 2 * scale),
                         nullptr, {});
            }
          }
        }
        if (img->borderWidth > 0 && !borderDrawn) {
          ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
          Color bc = img->borderColor;
          bc.a *= c.a > 0 ? 1.0f : 0.0f;
          if (bc.a * 255.0f >= 0.5f) {
            dl->PushTextureID(kSolidTexture);
            dl->AddRect(a, b, ToIm(bc), rounding, 0, img->borderWidth * scale);
            dl->PopTextureID();
          }
        }
        if (isOutline) {
          ImVec2 a = P({r.x, r.y + r.height}), b = P({r.x + r.width, r.y});
          dl->PushTextureID(kSolidTexture);
          dl->AddRect(a, b, ToIm(effectColor(*shadow)), rounding, 0,
                      std::max(1.0f, shadow->effectDistance.x * scale));
          dl->PopTextureID();
        }
        continue;
      }
      if (auto* txt = dynamic_cast<Text*>(g)) {
        if (txt->text.empty() || c.a <= 0.001f) {
          if (auto* f = focused_;
              f && f->textComponent == txt && std::fmod(Time::unscaledTime(), 1.0f) < 0.55f) {
            float px = txt->fontSize * scale;
            float x = r.x + 2;
            if (txt->alignment == TextAnchor::MiddleCenter ||
                txt->alignment == TextAnchor::UpperCenter ||
                txt->alignment == TextAnchor::LowerCenter)
              x = r.center().x;
            dl->AddLine(P({x, r.center().y - px * 0.5f}), P({x, r.center().y + px * 0.5f}),
                        ToIm(f->caretColor), 2);
          }
          continue;
        }
        float size = txt->ResolvedFontSize();
        float px = size * scale;
        ImFont* font = Fonts::Get(txt->fontStyle, px);
        float wrap = txt->horizontalOverflow == HorizontalWrapMode::Wrap
                         ? r.width / std::max(1e-6f, scale)
                         : 0;
        auto lines = Fonts::Lines(txt->text, size, txt->fontStyle, wrap);
        float lineH = Fonts::LineHeight(px, txt->lineSpacing);
        float total = lineH * lines.size();
        int a = static_cast<int>(txt->alignment);
        int hAlign = a % 3, vAlign = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
        float top = vAlign == 0   ? r.y + r.height
                    : vAlign == 1 ? r.center().y + total / 2
                                  : r.y + total;
        std::vector<std::pair<Vector2, ImU32>> passes;
        // The outline in one pass: the glyphs dilated by the outline's reach, from the outline
        // atlas, under the text (four offset copies cost four passes of the text's pixels).
        ImTextureID outlineTex = nullptr;
        float reachTexels = 0;
        if (shadow && isOutline && renderer_ && !Fonts::usingFallback()) {
          Vector2 d = shadow->effectDistance * scale;
          reachTexels =
              std::max(std::abs(d.x), std::abs(d.y)) * font->FontSize / std::max(1e-6f, px);
          int texels = static_cast<int>(std::lround(reachTexels));
          if (texels >= 1 && texels <= Fonts::kMaxOutlineTexels) {
            outlineTex = renderer_->OutlineAtlas(texels);
            reachTexels = static_cast<float>(texels);
          }
        }
        if (outlineTex) {
          Color e = effectColor(*shadow);
          // Where the offset copies overlap (most of the outline) their alpha adds up as two.
          e.a = 1 - (1 - e.a) * (1 - e.a);
          ImU32 ec = ToIm(e);
          ImVec2 texel(1.0f / ImGui::GetIO().Fonts->TexWidth,
                       1.0f / ImGui::GetIO().Fonts->TexHeight);
          float fs = px / font->FontSize, grow = reachTexels * fs;
          dl->PushTextureID(outlineTex);
          float y = top;
          for (auto& line : lines) {
            float w = font->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
            float x = hAlign == 0 ? r.x : hAlign == 1 ? r.center().x - w / 2 : r.x + r.width - w;
            ImVec2 pos = P({std::round(x), std::round(y)});
            float gx = std::floor(pos.x), gy = std::floor(pos.y);
            const char* sp = line.data();
            const char* se = sp + line.size();
            while (sp < se) {
              unsigned int ch = 0;
              int n = ImTextCharFromUtf8(&ch, sp, se);
              if (n <= 0) break;
              sp += n;
              const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(ch));
              if (!glyph) continue;
              if (glyph->Visible) {
                dl->PrimReserve(6, 4);
                dl->PrimRectUV(
                    ImVec2(gx + glyph->X0 * fs - grow, gy + glyph->Y0 * fs - grow),
                    ImVec2(gx + glyph->X1 * fs + grow, gy + glyph->Y1 * fs + grow),
                    ImVec2(glyph->U0 - reachTexels * texel.x, glyph->V0 - reachTexels * texel.y),
                    ImVec2(glyph->U1 + reachTexels * texel.x, glyph->V1 + reachTexels * texel.y),
                    ec);
              }
              gx += glyph->AdvanceX * fs;
            }
            y -= lineH;
          }
          dl->PopTextureID();
        }
        if (shadow && !outlineTex) {
          ImU32 ec = ToIm(effectColor(*shadow));
          Vector2 d = shadow->effectDistance * scale;
          if (isOutline) {
            // Four diagonal copies, as the usual outline effect draws them (each copy costs a
            // full pass of the text's pixels on a software renderer).
            for (Vector2 k : {Vector2(1, 1), Vector2(-1, 1), Vector2(1, -1), Vector2(-1, -1)})
              passes.push_back({k * d, ec});
          } else {
            passes.push_back({d, ec});
          }
        }
        passes.push_back({{0, 0}, ToIm(c)});
        float caretX = r.x, caretY = top;
        for (auto& [off, col] : passes) {
          float y = top;
          for (auto& line : lines) {
            float w = font->CalcTextSizeA(px, FLT_MAX, 0, line.data(), line.data() + line.size()).x;
            float x = hAlign == 0 ? r.x : hAlign == 1 ? r.center().x - w / 2 : r.x + r.width - w;
            ImVec2 pos = P({std::round(x + off.x), std::round(y + off.y)});
            dl->AddText(font, px, pos, col, line.data(), line.data() + line.size());
            caretX = x + w;
            caretY = y;
            y -= lineH;
          }
        }
        if (auto* f = focused_;
            f && f->textComponent == txt && std::fmod(Time::unscaledTime(), 1.0f) < 0.55f)
          dl->AddLine(P({caretX + 2, caretY - lineH * 0.1f}),
                      P({caretX + 2, caretY - lineH * 0.9f}), ToIm(f->caretColor),
                      std::max(1.5f, 2 * scale));
      }
    }
  }
  (void)fontTex;
}

}  // namespace engine::ui
