/*
 * Builds a small game scene entirely in code: a board with nails, coins and goals, then a canvas
 * with a score, a turn clock and a button. BuildScene runs the Add functions in turn, and Obj and
 * Widget do the common work of creating scene objects and interface objects. The interface
 * functions hand pointers on: the score text goes to the button's click handler, and the clock's
 * parts go to the animators. Names given to interface objects matter, since animation tracks find
 * their targets by path. TossCoin looks for objects that BuildScene made, so it has to run
 * afterwards.
 */
#include "app/demo/DemoScene.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "game/scene/LookGenerators.h"

using namespace engine;
using com::quennerbolt::morvantis::CoinFaceTexture;
using com::quennerbolt::morvantis::CoinHeightTexture;
using com::quennerbolt::morvantis::CoinMesh;
using com::quennerbolt::morvantis::NetGridMesh;
using com::quennerbolt::morvantis::PitchLinesTexture;

namespace demo {
namespace {

// Position, angles and scale are local, so they count from the parent when one is given and from
// the scene otherwise. AddTable still edits its table and wood materials after calling this, which
// relies on the renderer referring to that same Material.
GameObject* Obj(Scene& s, const std::string& name, std::shared_ptr<Mesh> mesh,
                std::shared_ptr<Material> mat, Vector3 pos, Vector3 euler = {0, 0, 0},
                Vector3 scale = {1, 1, 1}, Transform* parent = nullptr) {
  GameObject* go = s.CreateObject(name, parent);
  go->transform().SetLocalPosition(pos);
  go->transform().SetLocalEulerAngles(euler);
  go->transform().SetLocalScale(scale);
  auto* r = go->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->SetSharedMaterial(std::move(mat));
  return go;
}

// Spins the coin slowly and bobs it, so the demo is alive.
class Spinner : public Behaviour {
 public:
  // Degrees per second about the vertical axis: at 25 a full turn takes 360 / 25 = 14.4 seconds,
  // whatever the frame rate.
  float speed = 25;
  void Update() override { transform().Rotate({0, speed * Time::deltaTime(), 0}); }
};

// Throws its object up from where it lies and lets it fall back, over and over.
class Tosser : public Behaviour {
 public:
  // The peak above the resting place, and the seconds from one throw to the next.
  float height = 1.2f, period = 1.1f;
  // The throw is measured from this point, so a position set by other code after Start is
  // overwritten at the next Update.
  void Start() override { rest = transform().position(); }
  void Update() override {
    // The remainder keeps t below period, so even a very long frame lands somewhere inside a throw
    // and never below the resting place.
    t = std::fmod(t + Time::deltaTime(), period);
    float u = t / period;
    // A parabola that is 0 at u = 0 and u = 1 and peaks at u = 0.5; with height 1.2, u = 0.25
    // gives 4 * 1.2 * 0.25 * 0.75 = 0.9. Only the position is set, so the turning done by Spinner
    // carries on.
    transform().SetPosition(rest + Vector3(0, 4 * height * u * (1 - u), 0));
  }

 private:
  Vector3 rest{0};
  float t = 0;
};

// A nail: a thin shaft and a domed head, turned on a lathe.
std::shared_ptr<Mesh> NailMesh() {
  // Pairs of radius and height, from the foot up. The shaft keeps radius 0.035 up to 0.30, the
  // head widens to 0.09 and then closes; the first and last radius are 0, so the outline meets the
  // axis at both ends.
  std::vector<Vector2> p = {{0.0f, 0.0f},    {0.035f, 0.0f},  {0.035f, 0.30f}, {0.05f, 0.31f},
                            {0.085f, 0.32f}, {0.09f, 0.335f}, {0.085f, 0.35f}, {0.06f, 0.365f},
                            {0.03f, 0.372f}, {0.0f, 0.374f}};
  return Mesh::Lathe(p, 28, false);
}

// Shows the seconds left on the round meter that the animator runs down.
class ClockLabel : public Behaviour {
 public:
  ui::Image* meter = nullptr;
  ui::Text* label = nullptr;
  // Has to equal the length of the clip that drives the meter, 15 in AddAnimators, or the number
  // shown drifts from the real time left.
  float seconds = 15;
  // Works out both number and colour from fillAmount, so it keeps no time of its own and follows
  // the clip when it loops.
  void LateUpdate() override {
    if (!meter || !label) return;
    // Rounding up keeps 1 on show until the time is really over: 0.68 * 15 = 10.2 reads 11. The
    // small subtraction stops a float error such as 3.000001 from showing 4.
    int left = static_cast<int>(std::ceil(meter->fillAmount * seconds - 1e-4f));
    label->text = std::to_string(left);
    // Green while there is time, then orange and red.
    float f = meter->fillAmount;
    // With 15 seconds this is green above 7.5, orange above 3.75 and red from there down.
    meter->color = f > 0.5f    ? Color(0.3f, 0.85f, 0.45f, 1)
                   : f > 0.25f ? Color(1, 0.7f, 0.2f, 1)
                               : Color(0.95f, 0.3f, 0.25f, 1);
  }
};

// The interface's animations: the announcement breathes, the turn clock runs down and restarts.
const char* kDemoController = R"({
  "clips": {
    "Pulse": {"length": 1.6, "loop": true, "tracks": [
      {"path": "Announcement", "component": "Transform", "property": "localScale",
       "keys": [[0, 1, "inOutQuad"], [0.8, 1.06, "inOutQuad"], [1.6, 1]]}]},
    "Clock": {"length": 15, "loop": true, "tracks": [
      {"path": "Turn clock/Meter", "component": "Image", "property": "fillAmount", "keys": [[0, 1], [15, 0]]}]}
  },
  "states": [{"name": "Play", "clip": "Pulse"}]
})";

// The board is centred on the origin, so its edges lie at x = ±3 and z = ±4.8. Frame, goals,
// markings and the shadow box in TossCoin follow these two numbers; the places of nails and coins
// are written out and would have to be moved by hand.
constexpr float W = 6.0f, L = 9.6f;  // board width (x) and length (z)

// The camera over the near end and the lamp, with the room the shiny things reflect.
void AddCameraAndLight(Scene& s) {
  GameObject* camGo = s.CreateObject("Main Camera");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = 42;
  cam->clearFlags = CameraClearFlags::Skybox;
  cam->backgroundColor = Color(0.16f, 0.2f, 0.27f, 1);
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 100;
  // The camera sits beyond the negative z end and looks towards positive z. That makes negative z
  // the near side, as AddGoals and AddNails also take it.
  camGo->transform().SetPosition({0.0f, 8.9f, -9.1f});
  camGo->transform().LookAt({0.0f, 0.0f, -0.35f});

  GameObject* sunGo = s.CreateObject("Sun");
  auto* sun = sunGo->AddComponent<Light>();
  sun->intensity = 2.2f;
  sun->color = Color(1.0f, 0.95f, 0.86f, 1);
  sun->shadows = LightShadows::Soft;
  sun->shadowStrength = 0.8f;
  // The light travels down and towards positive x and z, so shadows fall away from the camera.
  sunGo->transform().SetRotation(math::LookRotation(glm::normalize(Vector3(0.45f, -1.0f, 0.35f))));
  // These settings are static and do not belong to the scene passed in, so building this scene
  // changes them for whatever else reads them.
  RenderSettings::ambientSkyColor = Color(0.55f, 0.62f, 0.75f, 1);
  RenderSettings::ambientGroundColor = Color(0.35f, 0.27f, 0.2f, 1);
  RenderSettings::ambientIntensity = 0.5f;
  // Shiny things reflect a bright room above and the warm wooden table below.
  RenderSettings::reflectionSky = Color(0.9f, 0.92f, 0.96f, 1);
  RenderSettings::reflectionHorizon = Color(0.62f, 0.56f, 0.5f, 1);
  RenderSettings::reflectionGround = Color(0.5f, 0.38f, 0.26f, 1);
}

// The table, the wooden board with its pitch markings, and its frame.
void AddTable(Scene& s) {
  auto tableTex = Texture::Painted(256, Color(0.16f, 0.26f, 0.22f, 1), 0.12f, 11);
  auto table = Material::Lit(Color(1, 1, 1, 1), tableTex, 0, 0.25f);
  table->SetTextureScale("_MainTex", {6, 6});
  // The table lies at -0.32, just under the board's underside at -0.3, so the two surfaces do not
  // coincide and flicker.
  GameObject* tableGo = Obj(s, "Table", Mesh::Plane(60, 60, 1, {1, 1}), table, {0, -0.32f, 0});
  // Nothing lies under the table to be shaded, and a caster 60 units wide would stretch a shadow
  // box fitted round the casters.
  tableGo->GetComponent<MeshRenderer>()->castShadows = false;
  table->SetFloat("_Glossiness", 0.15f);

  auto woodTex =
      Texture::Wood(1024, Color(0.86f, 0.66f, 0.42f, 1), Color(0.6f, 0.38f, 0.2f, 1), 6, 3);
  auto wood = Material::Lit(Color(1, 1, 1, 1), woodTex, 0, 0.45f);
  // With a height of 0.3 and its centre at -0.15, the board has its top at y = 0. Everything
  // placed on it counts on that.
  GameObject* board = Obj(s, "Board", Mesh::Box({W, 0.3f, L}), wood, {0, -0.15f, 0});
  // Dividing by the board's size brings coordinates that run to 6 and 9.6 back to 1, so the grain
  // covers the board once.
  wood->SetTextureScale("_MainTex", {1.0f / W, 1.0f / L});
  // The flat board only shades the table below it, which its frame already does: it need not
  // fill the shadow map.
  board->GetComponent<MeshRenderer>()->castShadows = false;

  // Pitch markings painted on the wood.
  auto lines = PitchLinesTexture(512, static_cast<int>(512 * L / W), 0.008f);
  // The texture is 512 by 819 pixels (512 * 9.6 / 6, cut to a whole number), in the board's
  // proportions, so the lines are not stretched.
  auto linesMat = Material::Unlit(Color(1, 1, 1, 0.85f), lines);
  // Replaces the unlit shader set just above, so the markings take light and gloss like the wood
  // around them.
  linesMat->shader = ShaderKind::Standard;
  linesMat->blend = BlendMode::Transparent;
  linesMat->SetFloat("_Glossiness", 0.5f);
  linesMat->castShadows = false;
  // Raised 0.003 above the board's top, because two surfaces at the same height would flicker.
  Obj(s, "Pitch lines", Mesh::Plane(W, L), linesMat, {0, 0.003f, 0});

  // Frame of darker varnished wood.
  auto frameTex =
      Texture::Wood(512, Color(0.45f, 0.25f, 0.13f, 1), Color(0.25f, 0.12f, 0.06f, 1), 3, 9);
  auto frame = Material::Lit(Color(1, 1, 1, 1), frameTex, 0, 0.65f);
  // The centre height fh / 2 - 0.3 puts the frame's foot at -0.3, level with the board's
  // underside, and its top at 0.12, a low rim round the pitch. The side pieces are 2 * fw longer
  // than the board and fill the corners; the end pieces fit between them.
  float fw = 0.3f, fh = 0.42f;
  Obj(s, "Frame left", Mesh::RoundedBox({fw, fh, L + 2 * fw}, 0.08f), frame,
      {-W / 2 - fw / 2, fh / 2 - 0.3f, 0});
  Obj(s, "Frame right", Mesh::RoundedBox({fw, fh, L + 2 * fw}, 0.08f), frame,
      {W / 2 + fw / 2, fh / 2 - 0.3f, 0});
  Obj(s, "Frame near", Mesh::RoundedBox({W, fh, fw}, 0.06f), frame,
      {0, fh / 2 - 0.3f, -L / 2 - fw / 2});
  Obj(s, "Frame far", Mesh::RoundedBox({W, fh, fw}, 0.06f), frame,
      {0, fh / 2 - 0.3f, L / 2 + fw / 2});
}

// A goal at each end: posts and bar in the team's colour, a net of thin strands.
void AddGoals(Scene& s) {
  auto postMat = Material::Lit(Color(0.95f, 0.95f, 0.93f, 1),
                               Texture::Plastic(64, Color(1, 1, 1, 1)), 0, 0.75f);
  auto netMat = Material::Lit(Color(0.92f, 0.92f, 0.9f, 1), nullptr, 0, 0.2f);
  // The nets are seen from inside the goal as well as from outside.
  netMat->doubleSided = true;
  float gw = 1.7f, gh = 0.55f, gd = 0.45f;
  for (int side = -1; side <= 1; side += 2) {
    // The goal line is 0.02 inside the board's end, at z = ±4.78.
    float z = side * (L / 2 - 0.02f);
    Color teamColor = side < 0 ? Color(0.15f, 0.45f, 0.95f, 1) : Color(0.92f, 0.2f, 0.2f, 1);
    // Each goal gets its own copy of the material, since setting the colour on a shared one would
    // repaint the other goal too. The nets look alike and share theirs.
    auto posts = std::make_shared<Material>(*postMat);
    posts->SetColor(teamColor);
    GameObject* goal = s.CreateObject(side < 0 ? "Goal near" : "Goal far");
    goal->transform().SetPosition({0, 0, z});
    // The posts are centred at half their height, so their feet stand on the board.
    Obj(s, "Post L", Mesh::Cylinder(0.045f, gh, 20), posts, {-gw / 2, gh / 2, 0}, {0, 0, 0},
        {1, 1, 1}, &goal->transform());
    Obj(s, "Post R", Mesh::Cylinder(0.045f, gh, 20), posts, {gw / 2, gh / 2, 0}, {0, 0, 0},
        {1, 1, 1}, &goal->transform());
    // Turned a quarter about z to lie flat. The extra 0.09 is one post radius at each end, so the
    // bar reaches the posts' outer faces.
    Obj(s, "Bar", Mesh::Cylinder(0.045f, gw + 0.09f, 20), posts, {0, gh, 0}, {0, 0, 90}, {1, 1, 1},
        &goal->transform());
    // Net: back, roof and sides of thin strands.
    float zb = side * gd;
    Obj(s, "Net back", NetGridMesh(gw, gh, 16, 6, 0.008f), netMat, {0, 0, zb}, {0, 0, 0}, {1, 1, 1},
        &goal->transform());
    // After a quarter turn about x the roof runs towards positive z in both goals, so it has to
    // start at the bar in the far goal and at the back net, -0.45, in the near one. The second
    // SetLocalPosition does this and replaces the position given to Obj.
    Obj(s, "Net roof", NetGridMesh(gw, gd, 16, 4, 0.008f), netMat, {0, gh, zb / 2}, {90, 0, 0},
        {1, 1, 1}, &goal->transform())
        ->transform()
        .SetLocalPosition({0, gh, side > 0 ? 0.0f : -gd});
    for (int k = -1; k <= 1; k += 2)
      Obj(s, "Net side", NetGridMesh(gd, gh, 4, 6, 0.008f), netMat, {k * gw / 2, 0, zb / 2},
          {0, 90, 0}, {1, 1, 1}, &goal->transform());
  }
}

// Two formations of nails, each head capped in its team's colour.
void AddNails(Scene& s) {
  // One mesh serves all the nails; they differ in material and place.
  auto nail = NailMesh();
  auto steel = Material::Lit(Color(0.8f, 0.8f, 0.82f, 1),
                             Texture::BrushedMetal(128, Color(1, 1, 1, 1)), 1.0f, 0.72f);
  auto brass = Material::Lit(Color(0.95f, 0.72f, 0.35f, 1),
                             Texture::BrushedMetal(128, Color(1, 1, 1, 1), 8), 1.0f, 0.7f);
  auto blueHead = Material::Lit(Color(0.2f, 0.45f, 1.0f, 1),
                                Texture::Plastic(64, Color(1, 1, 1, 1)), 0.0f, 0.8f);
  auto redHead = Material::Lit(Color(0.95f, 0.2f, 0.2f, 1), Texture::Plastic(64, Color(1, 1, 1, 1)),
                               0.0f, 0.8f);
  struct P {
    float x, z;
  };
  // Two formations: 1-2-1 plus a keeper on each side.
  const P team[] = {{0, -4.1f},    {-1.3f, -2.8f}, {1.3f, -2.8f}, {-0.6f, -1.4f},
                    {0.6f, -1.4f}, {-2.0f, -0.9f}, {2.0f, -0.9f}};
  // The first side uses the places as written, in the near half. The second negates x and z, a
  // half turn about the centre: {-1.3, -2.8} becomes {1.3, 2.8}. Keeping the list within negative
  // z keeps the teams in their own halves.
  for (int sideIdx = 0; sideIdx < 2; ++sideIdx) {
    float sgn = sideIdx == 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < sizeof(team) / sizeof(team[0]); ++i) {
      float x = team[i].x * sgn, z = team[i].z * sgn;
      // The foot is sunk 0.02 into the board so that no gap shows. The cap below is a child of the
      // nail, so its height of 0.36 counts from the nail's foot, and its flattened top at about
      // 0.388 stands just clear of the head's 0.374.
      GameObject* n = Obj(s, "Nail", nail, sideIdx == 0 ? steel : brass, {x, -0.02f, z});
      // A coloured cap marks the team.
      Obj(s, "Cap", Mesh::Sphere(0.062f, 20, 10), sideIdx == 0 ? blueHead : redHead, {0, 0.36f, 0},
          {0, 0, 0}, {1, 0.45f, 1}, &n->transform());
    }
  }
}

// A gold coin that spins on the board, and a silver one standing on its edge.
void AddCoins(Scene& s) {
  // The face and the normal map both come from this one height map, so the colouring and the
  // relief line up.
  auto height = CoinHeightTexture(512, 0, 1);
  auto face = CoinFaceTexture(*height, Color(0.93f, 0.76f, 0.38f, 1));
  auto normal = Texture::NormalMap(*height, 3.0f);
  // White, because the face texture already carries the coin's colour.
  auto gold = Material::Lit(Color(1, 1, 1, 1), face, 1.0f, 0.78f);
  gold->SetTexture("_BumpMap", normal);
  gold->SetFloat("_BumpScale", 1.0f);
  GameObject* coin =
      Obj(s, "Coin", CoinMesh(0.36f, 0.07f, 72, 90), gold, {0.45f, 0.035f, -0.35f}, {0, 20, 0});
  // This component also marks the coin for TossCoin, which tosses whatever has a Spinner; the
  // silver coin has none and stays put.
  coin->AddComponent<Spinner>();

  // A second coin standing on its edge, to show the rim and relief.
  auto height2 = CoinHeightTexture(512, 1, 5);
  auto face2 = CoinFaceTexture(*height2, Color(0.82f, 0.83f, 0.86f, 1));
  auto silver = Material::Lit(Color(1, 1, 1, 1), face2, 1.0f, 0.82f);
  silver->SetTexture("_BumpMap", Texture::NormalMap(*height2, 3.0f));
  // The centre is at 0.3, the coin's radius, and the tilt of 70 degrees leaves it 20 short of
  // upright.
  Obj(s, "Coin 2", CoinMesh(0.3f, 0.06f, 72, 80), silver, {-1.6f, 0.3f, -3.6f}, {-70, -25, 0});
}

// Adds the RectTransform before anything else, as the callers fetch it and use it without a null
// check.
GameObject* Widget(Scene& s, const std::string& name, Transform* parent) {
  GameObject* go = s.CreateObject(name, parent);
  go->AddComponent<ui::RectTransform>();
  return go;
}

// The score bar at the top: a team chip and name at each end, the score in the middle.
ui::Text* AddScoreBar(Scene& s, Transform* canvas) {
  GameObject* bar = Widget(s, "Score bar", canvas);
  bar->GetComponent<ui::RectTransform>()->Anchor({0.5f, 1}, {0, -18}, {520, 64});
  auto* barImg = bar->AddComponent<ui::Image>();
  barImg->color = Color(0.1f, 0.12f, 0.16f, 0.88f);
  barImg->cornerRadius = 18;
  auto* barShadow = bar->AddComponent<ui::Shadow>();
  barShadow->effectDistance = {0, -4};
  barShadow->effectColor = Color(0, 0, 0, 0.35f);
  // Only the sign of x counts: negative builds the left end, positive the right, with the offsets
  // mirrored to point inwards. The name starts at 64, which is the chip's offset of 10, its width
  // of 44 and a gap of 10.
  auto teamChip = [&](const char* name, float x, Color col, ui::TextAnchor align) {
    GameObject* chip = Widget(s, std::string("Chip ") + name, &bar->transform());
    chip->GetComponent<ui::RectTransform>()->Anchor({x < 0 ? 0.0f : 1.0f, 0.5f},
                                                    {x < 0 ? 10.0f : -10.0f, 0}, {44, 44});
    auto* ci = chip->AddComponent<ui::Image>();
    ci->color = col;
    // Half of the chip's 44, which rounds the square into a circle.
    ci->cornerRadius = 22;
    ci->borderWidth = 3;
    ci->borderColor = Color(1, 1, 1, 0.9f);
    GameObject* t = Widget(s, std::string("Name ") + name, &bar->transform());
    auto* rt = t->GetComponent<ui::RectTransform>();
    rt->Anchor({x < 0 ? 0.0f : 1.0f, 0.5f}, {x < 0 ? 64.0f : -64.0f, 0}, {150, 40});
    auto* tx = t->AddComponent<ui::Text>();
    tx->text = name;
    tx->fontSize = 24;
    tx->fontStyle = ui::FontStyle::Bold;
    tx->alignment = align;
    tx->color = Color(1, 1, 1, 1);
  };
  teamChip("João", -1, Color(0.15f, 0.45f, 0.95f, 1), ui::TextAnchor::MiddleLeft);
  teamChip("Begoña", 1, Color(0.92f, 0.2f, 0.2f, 1), ui::TextAnchor::MiddleRight);
  GameObject* score = Widget(s, "Score", &bar->transform());
  score->GetComponent<ui::RectTransform>()->Anchor({0.5f, 0.5f}, {0, 0}, {140, 56});
  auto* scoreText = score->AddComponent<ui::Text>();
  scoreText->text = "2 – 1";
  scoreText->fontSize = 38;
  scoreText->fontStyle = ui::FontStyle::Bold;
  scoreText->color = Color(1, 0.86f, 0.35f, 1);
  return scoreText;
}

// The turn clock: a round meter with the seconds on it.
struct TurnClock {
  // The clock's root, which AddAnimators gives the animator and the ClockLabel.
  GameObject* clock;
  ui::Image* meter;
  ui::Text* seconds;
};
TurnClock AddTurnClock(Scene& s, Transform* canvas) {
  GameObject* clock = Widget(s, "Turn clock", canvas);
  clock->GetComponent<ui::RectTransform>()->Anchor({1, 1}, {-28, -24}, {76, 76});
  auto disc = ui::Sprite::FromTexture(Texture::SoftDisc(128, 0.93f), "disc");
  auto* back = clock->AddComponent<ui::Image>();
  back->sprite = disc;
  back->color = Color(0.1f, 0.12f, 0.16f, 0.8f);
  // The name is part of the contract: the clock's animation track finds this object by the path
  // "Meter".
  GameObject* meter = Widget(s, "Meter", &clock->transform());
  meter->GetComponent<ui::RectTransform>()->Stretch();
  // Stretched over the parent and then made 10 smaller, the meter leaves a rim of 5 on every side
  // of the 76 wide disc.
  meter->GetComponent<ui::RectTransform>()->sizeDelta = {-10, -10};
  auto* m = meter->AddComponent<ui::Image>();
  m->sprite = disc;
  m->color = Color(0.3f, 0.85f, 0.45f, 1);
  m->type = ui::ImageType::Filled;
  m->fillMethod = ui::FillMethod::Radial360;
  m->fillOrigin = 2;
  // Matches the point where AddAnimators starts the clip, 1 - 0.32, so the meter does not jump at
  // the start.
  m->fillAmount = 0.68f;
  GameObject* secs = Widget(s, "Seconds", &clock->transform());
  secs->GetComponent<ui::RectTransform>()->Stretch();
  auto* st = secs->AddComponent<ui::Text>();
  st->text = "10";
  st->fontSize = 30;
  st->fontStyle = ui::FontStyle::Bold;
  st->color = Color(1, 1, 1, 1);
  auto* so = secs->AddComponent<ui::Outline>();
  so->effectColor = Color(0.05f, 0.2f, 0.1f, 0.9f);
  so->effectDistance = {2, 2};
  return {clock, m, st};
}

// A big announcement with an outline, on a ribbon across the screen.
void AddAnnouncement(Scene& s, Transform* canvas) {
  GameObject* ribbon = Widget(s, "Ribbon", canvas);
  auto* rrt = ribbon->GetComponent<ui::RectTransform>();
  // Anchored to both sides with no extra width, the ribbon is as wide as the canvas. It sits 40
  // above the middle, like the title.
  rrt->anchorMin = {0, 0.5f};
  rrt->anchorMax = {1, 0.5f};
  rrt->anchoredPosition = {0, 40};
  rrt->sizeDelta = {0, 104};
  auto* ri = ribbon->AddComponent<ui::Image>();
  ri->sprite = ui::Sprite::FromTexture(
      [] {
        // Fades out towards both ends.
        auto t = std::make_shared<Texture>(256, 4);
        t->wrap = TextureWrap::Clamp;
        t->Fill([](float u, float) {
          // Rises from 0 at either end to 1 a quarter of the way in, and is capped at 1 between: u
          // = 0.1 gives 0.4, u = 0.5 gives 2 and so 1.
          float e = std::min(u, 1 - u) * 4;
          return Color(1, 1, 1, std::min(1.0f, e));
        });
        return t;
      }(),
      "ribbon");
  ri->color = Color(0.05f, 0.07f, 0.12f, 0.55f);
  // The ribbon is decoration and must not catch presses meant for what lies under it.
  ri->raycastTarget = false;
  // kDemoController animates this object by its name, looked up from the canvas, so renaming or
  // moving it stops the pulse.
  GameObject* title = Widget(s, "Announcement", canvas);
  title->GetComponent<ui::RectTransform>()->Anchor({0.5f, 0.5f}, {0, 40}, {900, 110});
  auto* tt = title->AddComponent<ui::Text>();
  tt->text = "¡GOL! Pontuação máxima";
  tt->fontSize = 64;
  tt->fontStyle = ui::FontStyle::Bold;
  tt->color = Color(1, 0.84f, 0.2f, 1);
  auto* to = title->AddComponent<ui::Outline>();
  to->effectColor = Color(0.35f, 0.12f, 0.02f, 1);
  to->effectDistance = {3, 3};
}

// A raised button; pressing it plays a click made by the synth and changes the score.
void AddPlayButton(Scene& s, Transform* canvas, ui::Text* scoreText) {
  GameObject* btn = Widget(s, "Play button", canvas);
  btn->GetComponent<ui::RectTransform>()->Anchor({1, 0}, {-36, 36}, {260, 72});
  auto* bi = btn->AddComponent<ui::Image>();
  bi->color = Color(0.22f, 0.72f, 0.32f, 1);
  bi->cornerRadius = 24;
  bi->bevel = 6;
  bi->gloss = 0.14f;
  auto* bs = btn->AddComponent<ui::Shadow>();
  bs->effectDistance = {0, -5};
  bs->effectColor = Color(0, 0, 0, 0.4f);
  auto* button = btn->AddComponent<ui::Button>();
  GameObject* label = Widget(s, "Label", &btn->transform());
  label->GetComponent<ui::RectTransform>()->Stretch();
  label->GetComponent<ui::RectTransform>()->anchoredPosition = {0, 3};
  auto* lt = label->AddComponent<ui::Text>();
  lt->text = "Jugar ▶";
  lt->fontSize = 36;
  lt->fontStyle = ui::FontStyle::Bold;
  lt->color = Color(1, 1, 1, 1);
  auto* ls = label->AddComponent<ui::Shadow>();
  ls->effectDistance = {0, -2};
  ls->effectColor = Color(0.05f, 0.3f, 0.1f, 0.8f);

  // A click sound made by the synth.
  auto click = synth::Tone(synth::Wave::Triangle, 880, 440, 0.12f, 0.6f);
  // Shapes the samples in place, so it has to come before MakeClip takes them.
  synth::ApplyEnvelope(click, {0.002f, 0.04f, 0.3f, 0.06f});
  auto clip = synth::MakeClip("click", click);
  auto* src = btn->AddComponent<AudioSource>();
  // The handler outlives this function, so it captures copies. The audio source and the score text
  // are plain pointers and must still exist whenever the button is pressed.
  button->onClick += [src, clip, scoreText] {
    src->PlayOneShot(clip);
    scoreText->text = "3 – 1";
    Log::Info("Play pressed");
  };
}

// Animators: one for the announcement (from JSON), one for the clock (built in code).
void AddAnimators(GameObject* canvasGo, const TurnClock& turnClock) {
  auto* pulse = canvasGo->AddComponent<Animator>();
  // The animator sits on the canvas, from where the path "Announcement" leads to the title.
  pulse->SetController(AnimatorController::FromJson(kDemoController, "demo"));
  auto clockCtrl = std::make_shared<AnimatorController>();
  auto clockClip = std::make_shared<AnimationClip>();
  // Keep this, the last key below and ClockLabel::seconds at the same value.
  clockClip->length = 15;
  clockClip->loop = true;
  clockClip->Track("Meter", "Image", "fillAmount", {{0, 1}, {15, 0}});
  clockCtrl->AddState("Run", clockClip);
  auto* clockAnim = turnClock.clock->AddComponent<Animator>();
  clockAnim->SetController(clockCtrl);
  // Starts 0.32 of the way through the clip, 4.8 seconds in, which leaves 10.2 on the clock.
  clockAnim->Play("Run", 0, 0.32f);
  auto* cl = turnClock.clock->AddComponent<ClockLabel>();
  cl->meter = turnClock.meter;
  cl->label = turnClock.seconds;
}

}  // namespace

void BuildScene(Scene& s) {
  AddCameraAndLight(s);
  AddTable(s);
  AddGoals(s);
  AddNails(s);
  AddCoins(s);

  // ---- interface ----
  // ---- interface ----
  GameObject* canvasGo = s.CreateObject("Canvas");
  auto* canvas = canvasGo->AddComponent<ui::Canvas>();
  canvas->referenceResolution = {1280, 720};
  // Halfway between scaling by the window's width and by its height, so neither alone decides the
  // size of the interface.
  canvas->matchWidthOrHeight = 0.5f;
  Transform* root = &canvasGo->transform();
  ui::Text* scoreText = AddScoreBar(s, root);
  TurnClock turnClock = AddTurnClock(s, root);
  AddAnnouncement(s, root);
  AddPlayButton(s, root, scoreText);
  // Comes last, as it needs the clock's parts and the title must already be there to animate.
  AddAnimators(canvasGo, turnClock);
}

// Without a Spinner or a Light in the scene the loops find nothing and the call does nothing.
void TossCoin(Scene& scene) {
  for (auto* go : scene.FindObjectsOfType<Spinner>()) go->gameObject().AddComponent<Tosser>();
  // The light's box stays round the board (fitted round every caster, it would follow the coin).
  for (auto* sun : scene.FindObjectsOfType<Light>()) {
    sun->shadowCenter = Vector3(0, 0, 0);
    // Half the board's diagonal plus a margin: 0.5 * 11.32 + 0.6 = 6.26. That also takes in the
    // frame's outer corners, 6.07 from the centre.
    sun->shadowDistance = 0.5f * std::sqrt(W * W + L * L) + 0.6f;
  }
}

}  // namespace demo
