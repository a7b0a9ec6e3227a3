/*
 * Renders a small picture of each catalogue item and keeps it as a PNG in a cache folder. Jobs
 * turns every item into a text of its properties, hashes that text into the file name and stores a
 * function that builds the item in a scene. MakeMissingIcons runs that function for each file not
 * found, takes the window's frame and scales it down. IconJobs and IconFile go through the same
 * Jobs, so lookup and drawing agree on the names. Changed properties lead to a new file name;
 * older files stay in the folder.
 */
#include "game/customise/Icons.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/loop/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/window/Png.h"
#include "engine/window/Window.h"
#include "game/board/CoinConstructor.h"
#include "game/board/Environment.h"
#include "game/board/Nail.h"
#include "game/board/SurfaceRenderer.h"
#include "game/scene/BoardScene.h"
#include "game/scene/MainGameSceneLook.h"

namespace com::quennerbolt::morvantis::customise {
namespace {

using engine::Color;
using engine::Scene;
using engine::Vector3;

// Raised whenever the way icons are drawn changes, so every cached picture is drawn again.
constexpr const char* kDrawingVersion = "icons-1";

// FNV-1a, 64 bits: the name of an item's picture.
std::string Hash(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  // Bytes are read as unsigned, because a byte above 127 in a signed char would be extended with
  // ones and alter the upper bits of the hash too.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

// These texts decide when a picture is drawn again: a property left out of them can change without
// a new file. Numbers are kept to four decimals, so 0.50001 and 0.50002 give the same text. A null
// pointer becomes a dash, which keeps its place in the text.
std::string Describe(const SurfaceMaterial* m) {
  if (!m) return "-";
  return fmt::format("{}|{:.4f},{:.4f},{:.4f},{:.4f}|{:.4f}|{:.4f}|{};", m->name, m->color.r,
                     m->color.g, m->color.b, m->color.a, m->roughness, m->metallic, m->texture);
}

std::string Describe(const NailModel* n) {
  if (!n) return "-";
  return fmt::format("{}|{:.4f}|{:.4f}|{:.4f}|{:.4f}|{}|", n->id, n->shaftRadius, n->height,
                     n->headRadius, n->headHeight, n->segments) +
         Describe(n->shaftMaterial.get()) + Describe(n->headMaterial.get());
}

std::string Describe(const BoardItem& b) {
  return b.id + "|" + b.boardType + "|" + Describe(b.fieldMaterial.get()) +
         Describe(b.sticksMaterial.get()) + Describe(b.sticksA.get()) + Describe(b.sticksB.get());
}

std::string Describe(const CoinDescription& c) {
  return fmt::format("{}|{}|{}|{:.4f}|{:.4f}|{:.4f}|", c.text, c.country, c.year, c.amount,
                     c.diameter, c.height) +
         Describe(c.material.get());
}

std::string Describe(const FormationTemplate& f) {
  std::string s = f.id + "|";
  for (const auto& n : f.nails)
    s += fmt::format("{:.4f},{:.4f},{:.4f},{};", n.position.x, n.position.y, n.position.z,
                     n.keeperSide);
  return s;
}

void StageLight(Scene& scene);
void StageCamera(Scene& scene, Vector3 eye, Vector3 target, Vector3 up, float fov);

// The lamp and the room's light (unless the dressed board brought its own), and a camera at `eye`
// looking at `target`.
void Stage(Scene& scene, Vector3 eye, Vector3 target, Vector3 up, float fov, bool lit = true) {
  if (lit) StageLight(scene);
  StageCamera(scene, eye, target, up, fov);
}

void StageLight(Scene& scene) {
  engine::GameObject* lamp = scene.CreateObject("Icon lamp");
  auto* light = lamp->AddComponent<engine::Light>();
  light->intensity = 2.1f;
  light->color = Color(1.0f, 0.95f, 0.86f, 1);
  light->shadows = engine::LightShadows::None;
  lamp->transform().SetRotation(
      engine::math::LookRotation(glm::normalize(Vector3(0.35f, -1.0f, 0.25f))));
  engine::RenderSettings::ambientSkyColor = Color(0.55f, 0.6f, 0.72f, 1);
  engine::RenderSettings::ambientGroundColor = Color(0.33f, 0.26f, 0.2f, 1);
  engine::RenderSettings::ambientIntensity = 0.55f;
}

void StageCamera(Scene& scene, Vector3 eye, Vector3 target, Vector3 up, float fov) {
  engine::GameObject* camGo = scene.CreateObject("Icon camera");
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->fieldOfView = fov;
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.10f, 0.12f, 0.11f, 1);
  cam->nearClipPlane = 0.05f;
  cam->farClipPlane = 200;
  camGo->transform().SetPosition(eye);
  camGo->transform().LookAt(target, up);
}

// The board dressed as `board`, seen from above with its length across the picture.
Environment* StageBoard(Scene& scene, const std::shared_ptr<const Catalogue>& cat,
                        const BoardPtr& board) {
  Environment* env = BuildEnvironment(scene, cat);
  for (auto* c : env->gameObject().GetComponentsInChildren<engine::Collider>(true))
    c->SetEnabled(false);
  if (auto* constructor = env->gameObject().GetComponentInChildren<FieldConstructor>()) {
    constructor->templateItem = board;
    constructor->ApplyMaterials();
  }
  DressScene(scene, *cat);
  // The view is straight down, where the usual up (0, 1, 0) would be parallel to it and leave the
  // turn of the picture open; x as up settles that and lays z across.
  Stage(scene, {0, 21, 0}, {0, 0, 0}, {1, 0, 0}, 30, false);
  return env;
}

// A view of an item's picture: the middle of the frame at the icon's aspect, scaled down to
// kIconWidth by averaging boxes of pixels.
engine::png::Image Thumbnail(const engine::png::Image& frame, float aspect) {
  int cw = frame.width, ch = frame.height;
  // The crop cuts the sides of a frame that is too wide, otherwise the top and bottom. A 1920 by
  // 1080 frame at aspect 1.858064 keeps 1920 by 1033 from row 23 on, and the thumbnail becomes 256
  // by 137.
  if (static_cast<float>(cw) / static_cast<float>(ch) > aspect)
    cw = static_cast<int>(static_cast<float>(ch) * aspect);
  else
    ch = static_cast<int>(static_cast<float>(cw) / aspect);
  const int x0 = (frame.width - cw) / 2, y0 = (frame.height - ch) / 2;
  engine::png::Image out;
  out.channels = 3;
  out.width = std::min(kIconWidth, cw);
  out.height = std::max(1, static_cast<int>(static_cast<float>(out.width) / aspect));
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Each box ends where the next begins, so no pixel is skipped or counted twice: from 1920 to
      // 256 the first box is columns 0 to 6, the second 7 to 14. std::max keeps a box at least one
      // pixel wide.
      int sx0 = x0 + x * cw / out.width,
          sx1 = x0 + std::max((x + 1) * cw / out.width, x * cw / out.width + 1);
      int sy0 = y0 + y * ch / out.height,
          sy1 = y0 + std::max((y + 1) * ch / out.height, y * ch / out.height + 1);
      unsigned sum[3] = {0, 0, 0}, n = 0;
      // Steps by the frame's own channel count but adds only the first three, so an alpha channel
      // is dropped; the frame needs at least three.
      for (int sy = sy0; sy < sy1; ++sy)
        for (int sx = sx0; sx < sx1; ++sx, ++n)
          for (int c = 0; c < 3; ++c)
            sum[c] +=
                frame.pixels[(static_cast<size_t>(sy) * frame.width + sx) * frame.channels + c];
      for (int c = 0; c < 3; ++c)
        out.pixels[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
            static_cast<uint8_t>(sum[c] / std::max(1u, n));
    }
  return out;
}

struct Job {
  IconJob job;
  float aspect = 1.858064f;
};

std::vector<Job> Jobs(const Catalogue& cat) {
  auto shared = Catalogue::Current();
  // The build functions run after this call has returned, so they hold a shared catalogue: the
  // current one when cat is that very object, else a copy. A bare reference to cat could outlive
  // it.
  std::shared_ptr<const Catalogue> catalogue =
      shared && shared.get() == &cat ? shared : std::make_shared<Catalogue>(cat);
  const std::string folder = IconCacheFolder();
  std::vector<Job> jobs;
  auto add = [&](std::string icon, std::string id, const std::string& data, float aspect,
                 std::function<void(Scene&)> build) {
    Job j;
    j.job.icon = std::move(icon);
    j.job.key = Hash(std::string(kDrawingVersion) + "|" + data);
    // The id keeps items with the same data in separate files, and the key changes with the data.
    j.job.file = folder + "/" + id + "-" + j.job.key + ".png";
    j.job.build = std::move(build);
    j.aspect = aspect;
    jobs.push_back(std::move(j));
  };
  for (const auto& b : cat.boardItems)
    add(b->productIcon.empty() ? "icons/" + b->id : b->productIcon, b->id, Describe(*b),
        b->iconAspect, [catalogue, b](Scene& s) { StageBoard(s, catalogue, b); });
  for (const auto& item : cat.nailItems) {
    NailModelPtr model = item->preset;
    add(item->productIcon.empty() ? "icons/" + item->id : item->productIcon, item->id,
        Describe(model.get()), item->iconAspect, [model](Scene& s) {
          BuildNail(s, model, nullptr);
          AttachSurfaceViews(s);
          // Only the height scales the view: a model 0.5 tall is seen from 0.55 up, looking at
          // 0.25. A missing model counts as 0.5 tall.
          float h = model ? model->height : 0.5f;
          Stage(s, {0.9f, h * 1.1f, -1.1f}, {0, h * 0.5f, 0}, {0, 1, 0}, 30);
        });
  }
  // Formation pictures show the first board and the first nail, so both go into their key and a
  // change to the description of either draws every formation anew.
  const BoardPtr firstBoard = cat.boards.templates.empty() ? nullptr : cat.boards.templates[0];
  const NailModelPtr firstNail = cat.nailItems.empty() ? nullptr : cat.nailItems[0]->preset;
  for (const auto& item : cat.formationItems) {
    FormationPtr f = item->formation;
    add(item->productIcon.empty() ? "icons/" + item->id : item->productIcon, item->id,
        Describe(*f) + (firstBoard ? Describe(*firstBoard) : "") + Describe(firstNail.get()),
        item->iconAspect, [catalogue, firstBoard, firstNail, f](Scene& s) {
          Environment* env = StageBoard(s, catalogue, firstBoard);
          env->SetFormation(firstNail, f);
          AttachSurfaceViews(s);
          // From the side and higher up, so the nails stand out against the board.
          if (auto* cam = engine::Camera::main())
            cam->transform().SetPosition({-11, 16, 0}),
                cam->transform().LookAt({0.8f, 0, 0}, {1, 0, 0});
        });
  }
  for (size_t i = 0; i < cat.coins->list.size(); ++i) {
    CoinDescriptionPtr coin = cat.coins->list[i];
    std::string icon = "icons/" + coin->text;
    // Items are matched by pointer, not by equal contents, and the last match with an icon name
    // wins. Without one the coin's text names the picture.
    for (const auto& item : cat.coinItems)
      if (item->description == coin && !item->productIcon.empty()) icon = item->productIcon;
    auto list = cat.coins;
    // Coin sizes are in millimetres; dividing turns them into world units, so at 50 to the unit a
    // 25 mm coin is 0.5 across.
    float mm = cat.layout.millimetresPerUnit;
    add(icon, coin->text, Describe(*coin), 1.858064f, [coin, list, mm](Scene& s) {
      engine::GameObject* g = s.CreateObject("Coin");
      g->transform().SetEulerAngles({90, 0, 0});
      auto* r = g->AddComponent<SurfaceRenderer>();
      r->role = SurfaceRole::Coin;
      r->mesh = {"coin",
                 {list->defaultDiameter / mm, list->defaultHeight / mm, list->defaultDiameter / mm},
                 48};
      auto* constructor = g->AddComponent<CoinConstructor>();
      constructor->coinList = list;
      constructor->SetDescription(coin);
      AttachSurfaceViews(s);
      Stage(s, {0, 0.75f, -0.55f}, {0, 0, 0}, {0, 1, 0}, 30);
    });
  }
  return jobs;
}

}  // namespace

std::string IconCacheFolder() {
  const std::string name = engine::Platform::ApplicationName();
  // A variable set to an empty text counts as unset; without either the folder lies under the
  // working directory.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/" + name + "/icons";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.cache/" + name + "/icons";
  return "./" + name + "-cache/icons";
}

std::vector<IconJob> IconJobs(const Catalogue& catalogue) {
  std::vector<IconJob> out;
  for (auto& j : Jobs(catalogue)) out.push_back(std::move(j.job));
  return out;
}

// Every call describes and hashes the whole catalogue, so for many names one call of IconJobs is
// cheaper. The first match is returned whether or not its file exists yet.
std::string IconFile(const Catalogue& catalogue, const std::string& icon) {
  for (auto& j : Jobs(catalogue))
    if (j.job.icon == icon) return j.job.file;
  return "";
}

int MakeMissingIcons(engine::Engine& engine, engine::Window& window, const Catalogue& catalogue) {
  std::error_code ec;
  int made = 0;
  std::vector<Job> missing;
  for (auto& j : Jobs(catalogue))
    if (!std::filesystem::exists(j.job.file, ec)) missing.push_back(std::move(j));
  // Returns before the scene is touched, so with nothing to draw it is not cleared.
  if (missing.empty()) return 0;
  std::filesystem::create_directories(IconCacheFolder(), ec);
  for (auto& j : missing) {
    engine.scene().Clear();
    j.job.build(engine.scene());
    // Two frames: the first builds the looks' textures and programs, the second is the picture,
    // handed over by the window at the end of its frame and cut down to the thumbnail.
    engine.Tick(1.0f / 60);
    engine::png::Image picture;
    // The callback keeps references to picture and j, so it must run during the Tick below, while
    // both are alive. If it does not, picture stays empty and the warning says that no frame was
    // drawn.
    window.RequestFrame(
        [&](const engine::png::Image& frame) { picture = Thumbnail(frame, j.aspect); });
    engine.Tick(1.0f / 60);
    // Written under a name of this process's own, then renamed: two copies of the game may draw
    // the same icon at once.
    const std::string own = fmt::format("{}.{}", j.job.file, ::getpid());
    std::string error = "no frame was drawn";
    if (!picture.pixels.empty() && engine::png::Write(own, picture, &error)) {
      // Within one folder the rename replaces the target in a single step, so a reader does not
      // meet half a picture. A failed rename is not counted.
      std::filesystem::rename(own, j.job.file, ec);
      made += ec ? 0 : 1;
    } else {
      engine::Log::Warning("Icon " + j.job.icon + " not kept: " + error);
    }
    // After a successful rename nothing is left under this name; otherwise this clears the
    // leftover file.
    std::filesystem::remove(own, ec);
  }
  engine.scene().Clear();
  engine::Log::Info(fmt::format("Icons: {} drawn into {}", made, IconCacheFolder()));
  return made;
}

}  // namespace com::quennerbolt::morvantis::customise
