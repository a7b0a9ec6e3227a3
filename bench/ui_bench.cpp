// The interface's widget geometry: building the stack of a bevelled, glossy, bordered button and of
// a translucent panel with a drop shadow. Besides the CPU time, the counters give what a software
// renderer pays for: triangles (each costs a set-up and a shader run per small block it touches)
// and covered pixels (each layer over a pixel costs a shader run and a blend).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Shapes.h"
#include "engine/ui/UIRenderer.h"

using namespace engine;
using namespace engine::ui;
using namespace engine::ui::shapes;

namespace {

std::vector<Layer> Button() {
  Layer shadow;
  shadow.shape = {{490, 246, 793, 310}, 20};
  shadow.color = Color(0, 0, 0, 1);
  shadow.ramp = {{-0.5f, 0.35f}, {3.2f, 0}};
  Layer gloss = Crisp({491, 243, 792, 270}, 19, Color(1, 1, 1, 0.14f), false);
  gloss.hard = true;  // as on the software tier
  return {shadow, Crisp({490, 242, 793, 306}, 20, Color(0.12f, 0.38f, 0.19f, 1)),
          Crisp({490, 242, 793, 301}, 20, Color(0.2f, 0.62f, 0.3f, 1)), gloss,
          Crisp({490, 242, 793, 306}, 20, Color(1, 0.96f, 0.86f, 0.85f), false, 2)};
}

std::vector<Layer> Panel() {
  Layer shadow;
  shadow.shape = {{427, 125, 853, 632}, 19};
  shadow.color = Color(0, 0, 0, 1);
  shadow.ramp = {{-0.5f, 0.35f}, {3.2f, 0}};
  return {shadow, Crisp({427, 120, 853, 627}, 19, Color(0.09f, 0.11f, 0.15f, 0.92f)),
          Crisp({427, 120, 853, 627}, 19, Color(1, 1, 1, 0.12f), false, 1)};
}

void Run(benchmark::State& state, const std::vector<Layer>& layers) {
  Fonts::Ensure();
  ImDrawList dl(ImGui::GetDrawListSharedData());
  double triangles = 0, pixels = 0;
  for (auto _ : state) {
    dl._ResetForNewFrame();
    dl.PushClipRectFullScreen();
    dl.PushTextureID(kSolidTexture);
    DrawStack(&dl, layers);
    benchmark::DoNotOptimize(dl.VtxBuffer.Data);
    triangles = dl.IdxBuffer.Size / 3.0;
    pixels = 0;
    for (int i = 0; i + 2 < dl.IdxBuffer.Size; i += 3) {
      ImVec2 a = dl.VtxBuffer[dl.IdxBuffer[i]].pos, b = dl.VtxBuffer[dl.IdxBuffer[i + 1]].pos,
             c = dl.VtxBuffer[dl.IdxBuffer[i + 2]].pos;
      pixels += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
    }
  }
  state.counters["triangles"] = triangles;
  state.counters["pixels"] = pixels;
}

}  // namespace

static void BM_UiStackButton(benchmark::State& state) { Run(state, Button()); }
BENCHMARK(BM_UiStackButton)->Unit(benchmark::kMicrosecond);

static void BM_UiStackPanel(benchmark::State& state) { Run(state, Panel()); }
BENCHMARK(BM_UiStackPanel)->Unit(benchmark::kMicrosecond);
