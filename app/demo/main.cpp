// morvantis-demo: a small scene that shows what the engine draws — a lit wooden board with soft
// shadows, metal nails, coins with embossed faces, goals with nets, and an interface with outlined
// text, a round meter and a button.
// The options: `morvantis-demo --help`.
#include <cstdio>
#include <string>
#include <vector>

#include "app/demo/DemoScene.h"
#include "engine/core/Log.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/window/App.h"

using namespace engine;

int main(int argc, char** argv) {
  Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  AppOptions options;
  options.window.title = "Morvantis — engine demo";
  bool noUi = false, noShadows = false, customCamera = false, toss = false;
  std::vector<double> cam;
  CommandLine cli("morvantis-demo", "A small scene that shows what the engine draws.");
  AddAppOptions(cli, options);
  cli.Flag("--no-shadows", "draw without shadows", &noShadows)
      .Flag("--no-ui", "hide the interface", &noUi)
      .Flag("--toss", "toss the spinning coin up and down (the camera stays)", &toss)
      .Custom("--camera", "X,Y,Z,TX,TY,TZ", "put the camera at X,Y,Z looking at TX,TY,TZ (metres)",
              [&](std::string_view v) {
                customCamera = true;
                return CommandLine::ReadReals(v, ',', 6, -1000, 1000, cam);
              });
  cli.ParseOrExit(argc, argv);

  Log::SetConsole(true, false);
  Engine engine;
  std::unique_ptr<App> app;
  try {
    app = std::make_unique<App>(engine, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvantis-demo: %s\n", e.what());
    return 1;
  }
  demo::BuildScene(engine.scene());
  if (toss) demo::TossCoin(engine.scene());
  if (noUi)
    for (auto* c : engine.scene().FindObjectsOfType<ui::Canvas>()) c->gameObject().SetActive(false);
  if (noShadows)
    for (auto* l : engine.scene().FindObjectsOfType<Light>()) l->shadows = LightShadows::None;
  if (customCamera)
    if (Camera* c = Camera::main()) {
      c->transform().SetPosition({float(cam[0]), float(cam[1]), float(cam[2])});
      c->transform().LookAt({float(cam[3]), float(cam[4]), float(cam[5])});
    }
  return app->Run();
}
