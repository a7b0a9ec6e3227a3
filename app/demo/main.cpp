// morvantis-demo: a small scene that shows what the engine draws — a lit wooden board with soft
// shadows, metal nails, coins with embossed faces, goals with nets, and an interface with outlined
// text, a round meter and a button.
//   the shared options (engine/window/App.h): --screenshot FILE --screenshot-after SECONDS
//   --benchmark-frames N --size WxH --fullscreen --msaa N --headless
//   and --no-shadows, --no-ui, --camera X,Y,Z,TX,TY,TZ for looking closer.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/demo/DemoScene.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/window/App.h"

using namespace engine;

int main(int argc, char** argv) {
  Platform::ApplyCommonArguments(argc, argv);
  Platform::SetApplication("morvantis", MORVANTIS_VERSION);
  AppOptions options;
  options.window.title = "Morvantis — engine demo";
  std::string error;
  if (!ParseAppArguments(argc, argv, options, error)) {
    std::fprintf(stderr, "morvantis-demo: %s\n", error.c_str());
    return 2;
  }
  bool noUi = false, noShadows = false, customCamera = false;
  float cam[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--no-ui")
      noUi = true;
    else if (a == "--no-shadows")
      noShadows = true;
    else if (a == "--camera" && i + 1 < argc &&
             std::sscanf(argv[i + 1], "%f,%f,%f,%f,%f,%f", &cam[0], &cam[1], &cam[2], &cam[3],
                         &cam[4], &cam[5]) == 6) {
      customCamera = true;
      ++i;
    } else {
      std::fprintf(stderr,
                   "usage: morvantis-demo [--screenshot FILE] [--screenshot-after SECONDS] "
                   "[--benchmark-frames N] "
                   "[--size WxH] [--fullscreen] [--msaa N] [--headless] [--no-shadows] [--no-ui] "
                   "[--camera X,Y,Z,TX,TY,TZ] [--data-dir DIR]\n");
      return a == "--help" ? 0 : 2;
    }
  }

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
  if (noUi)
    for (auto* c : engine.scene().FindObjectsOfType<ui::Canvas>()) c->gameObject().SetActive(false);
  if (noShadows)
    for (auto* l : engine.scene().FindObjectsOfType<Light>()) l->shadows = LightShadows::None;
  if (customCamera)
    if (Camera* c = Camera::main()) {
      c->transform().SetPosition({cam[0], cam[1], cam[2]});
      c->transform().LookAt({cam[3], cam[4], cam[5]});
    }
  return app->Run();
}
