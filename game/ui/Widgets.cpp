/*
 * Builds the interface's widgets as small trees of game objects and answers which of them can be
 * pressed. The builders hang images, labels and controls on placed nodes, and the pressable ones
 * pass through MakePressable, which gives them a name and a focus ring. The search functions at
 * the end find controls by that name. They rely on IsPressable, which judges a control by its
 * state, its canvas groups and a raycast at its centre.
 */
#include "game/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/ui/UISystem.h"
#include "game/display/DisplayAdaptation.h"
#include "game/scene/SoundBank.h"
#include "game/ui/Controls.h"

namespace com::quennerbolt::morvantis::ui {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
namespace eui = engine::ui;

namespace {

// A filling place ignores its anchor, position and size. Callers that want a margin change
// sizeDelta afterwards, as MakeButton and MakeTextField do.
void Apply(eui::RectTransform* rt, const Place& place) {
  if (place.fill)
    rt->Stretch();
  else
    rt->Anchor(place.anchor, place.position, place.size);
}

// The interface's click, played from an object that stays active while the screens come and go.
engine::AudioSource* ClickSource(engine::Scene& scene) {
  GameObject* go = scene.Find("InterfaceSounds");
  // Looked up by name, so all buttons of a scene share one source, made when the first button
  // needs it.
  if (!go) go = scene.CreateObject("InterfaceSounds");
  auto* source = go->GetComponent<engine::AudioSource>();
  if (!source) source = go->AddComponent<engine::AudioSource>();
  return source;
}

// What every pressable control gets: its name, the click and the focus ring.
void MakePressable(engine::Scene& scene, eui::Selectable* control, const std::string& name,
                   float radius) {
  control->controlName = name;
  control->disabledColor = Color(0.6f, 0.6f, 0.6f, 0.5f);
  // Controls that aren't buttons still get the name and the ring, but no click sound here.
  if (auto* button = dynamic_cast<eui::Button*>(control)) {
    engine::AudioSource* click = ClickSource(scene);
    button->onClick += [click] {
      // The clip is looked up at each press, so a sound that isn't available leaves the press
      // silent and does no other harm.
      if (auto clip = SoundBank::Get("ui-click")) click->PlayOneShot(clip, 0.6f);
    };
  }
  GameObject* ring = scene.CreateObject("Focus", &control->transform());
  auto* rt = ring->AddComponent<eui::RectTransform>();
  rt->Stretch();
  // On a stretched rectangle this adds 9 units on each side, which is why the corner radius also
  // grows by 9. A 440 by 100 button with radius 32 gets a 458 by 118 ring with radius 41.
  rt->sizeDelta = {18, 18};
  auto* image = ring->AddComponent<eui::Image>();
  // The clear fill leaves only the border visible, and with raycastTarget off the ring takes no
  // presses from what lies under its edge.
  image->color = Color(0, 0, 0, 0);
  image->cornerRadius = radius + 9;
  image->borderWidth = 5;
  image->borderColor = palette::kFocus;
  image->raycastTarget = false;
  ring->SetActive(false);
  control->gameObject().AddComponent<FocusFrame>()->ring = ring;
}

eui::Image* Face(GameObject* go, Color color, float radius, float bevel, float gloss) {
  auto* img = go->AddComponent<eui::Image>();
  img->color = color;
  img->cornerRadius = radius;
  img->bevel = bevel;
  img->gloss = gloss;
  img->borderWidth = 3;
  img->borderColor = palette::kPanelBorder;
  auto* shadow = go->AddComponent<eui::Shadow>();
  shadow->effectDistance = {0, -6};
  shadow->effectColor = Color(0, 0, 0, 0.4f);
  return img;
}

GameObject* Shape(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                  Vector2 position, Vector2 size, Color color, float radius) {
  GameObject* o = MakeNode(scene, parent, name, Place::At(position, size));
  auto* img = o->AddComponent<eui::Image>();
  img->color = color;
  img->cornerRadius = radius;
  // The pieces of an icon must not take the pointer, which belongs to the button's own face.
  img->raycastTarget = false;
  return o;
}

const char* Glyph(Icon icon) {
  switch (icon) {
    case Icon::Play:
      return "\u25B6";
    case Icon::Replay:
      return "\u21BA";
    case Icon::Back:
      return "\u25C0";
    case Icon::Settings:
      return "\u2699";
    case Icon::Close:
      return "\u2715";
    case Icon::Star:
      return "\u2605";
    case Icon::Home:
      return "\u2302";
    case Icon::Check:
      return "\u2713";
    // Pause and Camera end up here: they have no symbol and are drawn from shapes, and SetIcon
    // hides the glyph for them.
    default:
      return "";
  }
}

}  // namespace

GameObject* MakeScreen(engine::Scene& scene, const std::string& name, int order,
                       engine::Transform* parent) {
  GameObject* go = scene.CreateObject(name, parent);
  go->AddComponent<eui::RectTransform>()->Stretch();
  auto* canvas = go->AddComponent<eui::Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = order;
  return go;
}

GameObject* MakeNode(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                     const Place& place) {
  GameObject* go = scene.CreateObject(name, parent);
  Apply(go->AddComponent<eui::RectTransform>(), place);
  return go;
}

GameObject* MakeWaitSpinner(engine::Scene& scene, engine::Transform* parent, const Place& place,
                            float ringRadius, float dotSize) {
  GameObject* spinner = MakeNode(scene, parent, "Spinner", place);
  auto* fill = spinner->AddComponent<eui::Image>();
  // The spinner's own image stays invisible; what is seen are the dots placed around it.
  fill->color = Color(0, 0, 0, 0);
  fill->raycastTarget = false;
  spinner->AddComponent<display::SpinnerWaitImage>()->speed = 360;
  auto* dots = spinner->AddComponent<display::SpinnerDots>();
  for (int i = 0; i < 12; ++i) {
    // Starts at the top and goes clockwise in steps of 30 degrees. With a ring radius of 46, dot 0
    // lies at (0, 46) and dot 3 at (46, 0). The dots are stored in this same order, so an index is
    // also a place on the ring.
    const float a = 3.14159265f / 2 - 2 * 3.14159265f * static_cast<float>(i) / 12;
    GameObject* dot = MakeNode(
        scene, &spinner->transform(), "Dot",
        Place::At({ringRadius * std::cos(a), ringRadius * std::sin(a)}, {dotSize, dotSize}));
    auto* image = dot->AddComponent<eui::Image>();
    image->color = palette::kCream;
    image->cornerRadius = dotSize / 2;
    image->raycastTarget = false;
    dots->dots.push_back(image);
  }
  return spinner;
}

GameObject* MakeVeil(engine::Scene& scene, engine::Transform* parent, Color color, bool blocks) {
  GameObject* go = MakeNode(scene, parent, "Veil", Place::Fill());
  auto* img = go->AddComponent<eui::Image>();
  img->color = color;
  // A blocking veil is what the raycast in IsPressable hits, so the controls it covers stop
  // counting as pressable.
  img->raycastTarget = blocks;
  return go;
}

GameObject* MakePanel(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                      const Place& place, Color color, const PanelLook& look) {
  GameObject* go = MakeNode(scene, parent, name, place);
  auto* image = go->AddComponent<eui::Image>();
  image->color = color;
  image->cornerRadius = look.radius;
  image->bevel = look.bevel;
  image->gloss = look.gloss;
  image->borderWidth = look.border;
  image->borderColor = look.borderColor;
  // The panel itself takes no presses; they fall through to what is behind it, which in a popup is
  // the blocking veil.
  image->raycastTarget = false;
  if (look.dropShadow) {
    auto* shadow = go->AddComponent<eui::Shadow>();
    shadow->effectDistance = {0, -8};
    shadow->effectColor = Color(0, 0, 0, 0.4f);
  }
  return go;
}

eui::Text* MakeLabel(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                     const std::string& text, const Place& place, float fontSize, Color color,
                     eui::TextAnchor alignment, float outline) {
  GameObject* o = MakeNode(scene, parent, name, place);
  auto* label = o->AddComponent<eui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->fontStyle = eui::FontStyle::Bold;
  label->alignment = alignment;
  label->color = color;
  label->bestFit = true;
  label->minSize = fontSize * 0.5f;
  auto* effect = o->AddComponent<eui::Outline>();
  effect->effectColor = palette::kOutline;
  effect->effectDistance = {outline, outline};
  o->AddComponent<ContrastOutline>();
  auto* shadow = o->AddComponent<eui::Shadow>();
  shadow->effectColor = Color(0, 0, 0, 0.35f);
  // The shadow drops 2 units further than the outline is wide, so it still shows below it: an
  // outline of 3 gives an offset of -5.
  shadow->effectDistance = {0, -outline - 2};
  return label;
}

eui::Button* MakeButton(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                        const std::string& text, const Place& place, Color color) {
  GameObject* go = MakeNode(scene, parent, control, place);
  // Look and caption follow from the height: 100 units give a corner radius of 32 and a font size
  // of 45. Below about 27 units the font size stays at 12.
  const float radius = place.size.y * 0.32f;
  Face(go, color, radius, 7, 0.14f);
  auto* button = go->AddComponent<eui::Button>();
  eui::Text* label = MakeLabel(scene, &go->transform(), "Label", text, Place::Fill(),
                               std::max(12.0f, place.size.y * 0.45f), palette::kCream,
                               eui::TextAnchor::MiddleCenter, 2);
  auto* rt = label->GetComponent<eui::RectTransform>();
  rt->anchoredPosition = {0, 3};
  // Leaves 12 units free on each side, so a long caption shrinks before it reaches the rounded
  // ends.
  rt->sizeDelta = {-24, 0};
  // Replaces MakeLabel's floor of half the font size: a caption of 45 may now shrink to 12 and not
  // just to 22.5.
  label->minSize = 12;
  // One line, shrunk to fit (a long word in a narrow button is not broken).
  label->horizontalOverflow = eui::HorizontalWrapMode::Overflow;
  MakePressable(scene, button, control, radius);
  return button;
}

eui::Button* MakeIconButton(engine::Scene& scene, engine::Transform* parent,
                            const std::string& control, Icon icon, const Place& place,
                            Color color) {
  GameObject* go = MakeNode(scene, parent, control, place);
  // Half the shorter side makes a square place a full circle; an oblong one gets round ends.
  const float radius = std::min(place.size.x, place.size.y) / 2;
  Face(go, color, radius, 5, 0.18f);
  auto* button = go->AddComponent<eui::Button>();
  GameObject* iconNode = MakeNode(scene, &go->transform(), "Icon", Place::Fill());
  engine::Transform* at = &iconNode->transform();
  const float s = std::min(place.size.x, place.size.y) / 120.0f;  // drawn for a 120 unit button
  // All three pictures, glyph, bars and camera, are built at once, and SetIcon later shows one of
  // them. It finds them by their object names, so those must match the names used there.
  MakeLabel(scene, at, "Glyph", "", Place::Fill(), 70 * s, palette::kCream,
            eui::TextAnchor::MiddleCenter, 3);
  GameObject* bars = MakeNode(scene, at, "Bars", Place::Fill());
  // At scale 1 each bar reaches from 6 to 22 units off the centre, which leaves a gap of 12
  // between them.
  for (float x : {-14.0f, 14.0f})
    Shape(scene, &bars->transform(), "Bar", {x * s, 0}, {16 * s, 52 * s}, palette::kPanel, 4 * s);
  // A small camera drawn from rounded shapes.
  GameObject* camera = MakeNode(scene, at, "Camera", Place::Fill());
  GameObject* body = Shape(scene, &camera->transform(), "Body", {-4 * s, -2 * s}, {62 * s, 42 * s},
                           palette::kPanel, 9 * s);
  Shape(scene, &body->transform(), "Lens", {0, 0}, {26 * s, 26 * s}, palette::kCream, 13 * s);
  // Its left edge meets the right edge of the body: 36 - 9 = 27 and -4 + 31 = 27, both times the
  // scale. Move or resize the two together.
  Shape(scene, &camera->transform(), "Hood", {36 * s, -2 * s}, {18 * s, 30 * s}, palette::kPanel,
        5 * s);
  MakePressable(scene, button, control, radius);
  SetIcon(button, icon);
  return button;
}

// Does nothing for null or for a button without an "Icon" child, such as one from MakeButton.
void SetIcon(eui::Button* button, Icon icon) {
  if (!button) return;
  engine::Transform* at = button->transform().Find("Icon");
  if (!at) return;
  if (auto* glyph = at->Find("Glyph")) {
    glyph->gameObject().GetComponent<eui::Text>()->text = Glyph(icon);
    glyph->gameObject().SetActive(icon != Icon::Pause && icon != Icon::Camera);
  }
  if (auto* bars = at->Find("Bars")) bars->gameObject().SetActive(icon == Icon::Pause);
  if (auto* camera = at->Find("Camera")) camera->gameObject().SetActive(icon == Icon::Camera);
}

Slider* MakeSlider(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                   int count, const Place& place) {
  GameObject* go = MakeNode(scene, parent, control, place);
  const float radius = place.size.y / 2;
  auto* back = go->AddComponent<eui::Image>();
  back->color = Color(0, 0, 0, 0.35f);
  back->cornerRadius = radius;
  back->borderWidth = 3;
  back->borderColor = palette::kPanelBorder;
  auto* slider = go->AddComponent<Slider>();
  slider->count = count;
  GameObject* fillGo = MakeNode(scene, &go->transform(), "Fill", Place::Fill());
  auto* fill = fillGo->AddComponent<eui::Image>();
  fill->color = palette::kGold;
  fill->cornerRadius = radius;
  fill->type = eui::ImageType::Filled;
  fill->fillMethod = eui::FillMethod::Horizontal;
  // Presses and drags have to land on the track, where the slider component sits, and not on the
  // bar above it.
  fill->raycastTarget = false;
  slider->fill = fill;
  slider->targetGraphic = fill;
  slider->valueText =
      MakeLabel(scene, &go->transform(), "Value", "", Place::Fill(), place.size.y * 0.6f,
                palette::kCream, eui::TextAnchor::MiddleCenter, 2);
  MakePressable(scene, slider, control, radius);
  // Comes last, once the count, the bar and the value text are in place, so the slider starts on
  // its first step with its parts ready.
  slider->SetIndex(0);
  return slider;
}

Toggle* MakeToggle(engine::Scene& scene, engine::Transform* parent, const std::string& control,
                   const std::string& caption, const Place& place) {
  GameObject* row = MakeNode(scene, parent, control + "Row", place);
  const float h = place.size.y;
  // The switch is 2 heights wide and the caption gives up 2.2, so a gap of 0.2 remains. In a 600
  // by 80 row the caption gets 424 units, the gap 16 and the switch 160.
  MakeLabel(scene, &row->transform(), "Caption", caption,
            Place::Anchored({0, 0.5f}, {0, 0}, {place.size.x - 2.2f * h, h}), h * 0.6f,
            palette::kCream, eui::TextAnchor::MiddleLeft, 2);
  // The control's name goes to the switch, not to the row, so the caption lies outside the
  // pressable object.
  GameObject* go = MakeNode(scene, &row->transform(), control,
                            Place::Anchored({1, 0.5f}, {0, 0}, {2 * h, h * 0.9f}));
  auto* track = go->AddComponent<eui::Image>();
  track->cornerRadius = h * 0.45f;
  track->borderWidth = 3;
  track->borderColor = palette::kPanelBorder;
  GameObject* knobGo =
      MakeNode(scene, &go->transform(), "Knob", Place::At({0, 0}, {h * 0.8f, h * 0.8f}));
  auto* knob = knobGo->AddComponent<eui::Image>();
  knob->color = palette::kCream;
  knob->cornerRadius = h * 0.4f;
  knob->raycastTarget = false;
  auto* toggle = go->AddComponent<Toggle>();
  toggle->track = track;
  toggle->knob = knobGo->GetComponent<eui::RectTransform>();
  // A scale of 1 keeps the switch at its full size while it is held down.
  toggle->pressedScale = 1;
  MakePressable(scene, toggle, control, h * 0.45f);
  return toggle;
}

eui::InputField* MakeTextField(engine::Scene& scene, engine::Transform* parent,
                               const std::string& control, const Place& place,
                               const std::string& placeholder) {
  GameObject* go = MakeNode(scene, parent, control, place);
  auto* back = go->AddComponent<eui::Image>();
  back->color = Color(0.97f, 0.95f, 0.9f, 1);
  back->cornerRadius = 14;
  back->borderWidth = 3;
  back->borderColor = palette::kPanelBorder;
  auto* field = go->AddComponent<eui::InputField>();
  field->pressedScale = 1;
  const float size = place.size.y * 0.55f;
  // Builds both texts with the same inset, size and alignment, so that typed text starts just
  // where the placeholder stood. A field 80 units high uses size 44 and shrinks to no less than
  // 22.
  auto make = [&](const char* name, const std::string& text, Color color) {
    GameObject* o = MakeNode(scene, &go->transform(), name, Place::Fill());
    auto* rt = o->GetComponent<eui::RectTransform>();
    rt->sizeDelta = {-32, 0};
    auto* t = o->AddComponent<eui::Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = eui::TextAnchor::MiddleLeft;
    t->color = color;
    t->bestFit = true;
    t->minSize = size * 0.5f;
    return t;
  };
  field->placeholder = make("Placeholder", placeholder, Color(0.45f, 0.44f, 0.42f, 1));
  field->textComponent = make("Text", "", Color(0.08f, 0.07f, 0.1f, 1));
  MakePressable(scene, field, control, 14);
  return field;
}

ListLayout* MakeList(engine::Scene& scene, engine::Transform* parent, const std::string& name,
                     const Place& place, float spacing) {
  GameObject* go = MakeNode(scene, parent, name, place);
  auto* list = go->AddComponent<ListLayout>();
  list->spacing = spacing;
  return list;
}

Popup* MakePopup(engine::Scene& scene, const std::string& name, Vector2 size, int order) {
  GameObject* root = MakeScreen(scene, name, order);
  auto* popup = root->AddComponent<Popup>();
  MakeVeil(scene, &root->transform(), Color(0.02f, 0.03f, 0.05f, 0.6f));
  GameObject* panel =
      MakePanel(scene, &root->transform(), "Panel", Place::At({0, 0}, size), palette::kPanel,
                PanelLook{28, 6, 0.12f, 3, palette::kPanelBorder, true});
  popup->content = &panel->transform();
  // Hidden only after the tree is complete. The opener isn't set here; whoever builds the popup
  // must set it, or FindOpener passes the popup over.
  root->SetActive(false);
  return popup;
}

eui::Text* ButtonLabel(eui::Button* button) {
  if (!button) return nullptr;
  // Searches inactive children too, so the label of a hidden button is found. On a button from
  // MakeIconButton the text found is the picture's glyph.
  return button->GetComponentInChildren<eui::Text>(true);
}

bool IsPressable(const eui::Selectable& control) {
  if (!control.isActiveAndEnabled() || !control.IsInteractable()) return false;
  auto* rt = control.GetComponent<eui::RectTransform>();
  if (!rt) return false;
  const eui::ScreenRect r = rt->screenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  // A group on any ancestor can rule the control out. Each is tested by itself and the alphas
  // aren't multiplied, so two groups at 0.05 still pass. Disabled groups don't count.
  for (const engine::Transform* t = &control.transform(); t; t = t->parent())
    for (auto* g : t->gameObject().GetComponents<eui::CanvasGroup>())
      if (g->enabled() && (g->alpha <= 0.01f || !g->interactable || !g->blocksRaycasts))
        return false;
  // Not covered by another widget (a popup's veil, a screen above it).
  if (auto* ui = eui::UISystem::Current()) {
    GameObject* hit = ui->Raycast(r.center());
    // The hit is often a child such as the label, so the walk goes up from it until it meets the
    // control. Hitting something else, or nothing, means not pressable.
    for (GameObject* g = hit; g;
         g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
      if (g == &control.gameObject()) return true;
    return false;
  }
  // Reached only without a current UI system; the test for covering widgets is then left out.
  return true;
}

std::vector<eui::Selectable*> PressableControls(engine::Scene& scene) {
  std::vector<eui::Selectable*> out;
  // Controls without a name are left out, since the callers search by it.
  for (auto* s : scene.FindObjectsOfType<eui::Selectable>())
    if (!s->controlName.empty() && IsPressable(*s)) out.push_back(s);
  auto order = [](const eui::Selectable* s) {
    auto* c = s->GetComponent<eui::RectTransform>()->canvas();
    return c ? c->sortingOrder : 0;
  };
  std::stable_sort(out.begin(), out.end(), [&](eui::Selectable* a, eui::Selectable* b) {
    if (order(a) != order(b)) return order(a) > order(b);
    const Vector2 ca = a->GetComponent<eui::RectTransform>()->screenRect().center();
    const Vector2 cb = b->GetComponent<eui::RectTransform>()->screenRect().center();
    // Centres no more than 4 apart in height count as one row and go from left to right: at
    // heights 300 and 297 the left one comes first, at 300 and 290 the upper one.
    if (std::abs(ca.y - cb.y) > 4) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  return out;
}

eui::Selectable* FindControl(engine::Scene& scene, const std::string& name) {
  // When two pressable controls share a name, the one on the canvas with the higher order is
  // returned, because the list is sorted that way.
  for (auto* s : PressableControls(scene))
    if (s->controlName == name) return s;
  return nullptr;
}

eui::Selectable* FindOpener(engine::Scene& scene, const std::string& name) {
  // Inactive objects must be included, because a closed popup's root is inactive and its controls
  // would otherwise not be found.
  for (auto* s : scene.FindObjectsOfType<eui::Selectable>(true)) {
    if (s->controlName != name) continue;
    for (engine::Transform* t = &s->transform(); t; t = t->parent()) {
      auto* popup = t->gameObject().GetComponent<Popup>();
      // Popups that are open or have no opener are skipped, and the climb goes on. If an opener
      // can't be pressed now, an outer popup or another control of the same name may still supply
      // one.
      if (!popup || popup->IsShowing() || !popup->opener) continue;
      if (IsPressable(*popup->opener)) return popup->opener;
    }
  }
  return nullptr;
}

}  // namespace com::quennerbolt::morvantis::ui
