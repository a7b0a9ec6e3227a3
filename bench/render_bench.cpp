// Costs of the engine's render-side CPU work: procedural assets, interface layout and hit tests,
// and animator steps. (Frame times on the GPU are measured by morvantis-demo --benchmark-frames.)
#include <benchmark/benchmark.h>

#include "engine/anim/Animator.h"
#include "engine/platform/Platform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "engine/loop/Engine.h"
#include "game/scene/LookGenerators.h"

using namespace engine;

static void BM_WoodTexture512(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Texture::Wood(512, Color(0.9f, 0.7f, 0.4f), Color(0.6f, 0.4f, 0.2f), 6));
}
BENCHMARK(BM_WoodTexture512)->Unit(benchmark::kMillisecond);

static void BM_CoinMeshAndRelief(benchmark::State& state) {
  // Mesh, height map and normal map are all built on every pass, so the reported time is their
  // sum.
  for (auto _ : state) {
    auto mesh = com::quennerbolt::morvantis::CoinMesh(0.36f, 0.07f, 72, 90);
    auto height = com::quennerbolt::morvantis::CoinHeightTexture(256);
    benchmark::DoNotOptimize(Texture::NormalMap(*height));
  }
}
BENCHMARK(BM_CoinMeshAndRelief)->Unit(benchmark::kMillisecond);

// A screen of 10 × 20 buttons: one raycast under the pointer.
static void BM_UiRaycast200Widgets(benchmark::State& state) {
  Engine engine;
  ui::UISystem uiSystem(engine);
  Platform::SetScreenSize(1280, 720);
  auto* canvasGo = engine.scene().CreateObject("Canvas");
  canvasGo->AddComponent<ui::Canvas>()->referenceResolution = {1280, 720};
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) {
      auto* go = engine.scene().CreateObject("b", &canvasGo->transform());
      // Cells are 64 × 72 and the widgets 60 × 68, which leaves gaps of 4. The grid spans 20 × 64
      // = 1280 by 10 × 72 = 720, the same as the screen and the reference resolution.
      go->AddComponent<ui::RectTransform>()->Anchor({0, 0}, {x * 64.0f, y * 72.0f}, {60, 68});
      go->AddComponent<ui::Image>();
      go->AddComponent<ui::Button>();
    }
  for (auto _ : state) benchmark::DoNotOptimize(uiSystem.Raycast({640, 360}));
}
BENCHMARK(BM_UiRaycast200Widgets)->Unit(benchmark::kMicrosecond);

// 100 animators fading a panel in a loop.
static void BM_Animators100(benchmark::State& state) {
  Engine engine;
  auto c = std::make_shared<AnimatorController>();
  auto clip = std::make_shared<AnimationClip>();
  clip->loop = true;
  // An ease belongs to the segment that starts at its key: the rise to 1.1 is linear and the
  // return to 0.9 uses OutBack. The last key at 1 matches the default clip length.
  clip->Track("", "Transform", "localScale", {{0, 0.9f}, {0.5f, 1.1f, Ease::OutBack}, {1, 0.9f}});
  clip->Track("", "Transform", "localPosition.y", {{0, 0}, {1, 1}});
  c->AddState("Pulse", clip);
  std::vector<Animator*> animators;
  for (int i = 0; i < 100; ++i) {
    auto* a = engine.scene().CreateObject("a")->AddComponent<Animator>();
    // Binds the controller here, so set-up stays out of the timed loop. The controller and clip
    // are shared, while each animator keeps its own play time.
    a->SetController(c);
    animators.push_back(a);
  }
  // One pass steps all 100 animators, so the reported time is for 100 steps, each with a fixed
  // 1/60 s.
  for (auto _ : state)
    for (auto* a : animators) a->Step(1.0f / 60);
}
BENCHMARK(BM_Animators100)->Unit(benchmark::kMicrosecond);
