#pragma once
// The catalogue's icons, drawn by the game itself: a rendered thumbnail of every board, coin, nail
// model and formation, kept in the cache folder under a name made from the item's own data, so a
// changed item gets a new picture and an unchanged one is never drawn twice.
//
// Must: name every "icons/…" the catalogue holds (and every coin) with a file that exists once
// MakeMissingIcons has run; draw only what is missing; leave the scene empty afterwards; never
// fail start-up (a picture that cannot be written is logged and skipped).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/board/Catalogue.h"

namespace engine {
class Engine;
class Window;
}  // namespace engine

namespace com::quennerbolt::morvantis::customise {

/// $XDG_CACHE_HOME/NAME/icons, else ~/.cache/NAME/icons (NAME the application's name).
std::string IconCacheFolder();

/// One picture to draw: the catalogue's name for it, its cache file and what to put in view.
struct IconJob {
  std::string icon;  ///< "icons/board-pine" (coins without one: "icons/" and the coin's text)
  std::string file;  ///< the cache file, named after the item's data
  std::string key;   ///< the hash of the item's data in the file name
  std::function<void(engine::Scene&)> build;  ///< the item, its camera and its light
};

/// A picture for every board, coin, nail model and formation of the catalogue.
std::vector<IconJob> IconJobs(const Catalogue& catalogue);
/// The cache file of a catalogue icon name ("" when no item has it).
std::string IconFile(const Catalogue& catalogue, const std::string& icon);

/// Thumbnails are this wide; their height follows the item's `iconAspect`.
constexpr int kIconWidth = 256;

/// Draws, one frame each in `window`, every icon whose file is missing; returns how many were
/// made. The engine's scene is cleared before and after.
int MakeMissingIcons(engine::Engine& engine, engine::Window& window, const Catalogue& catalogue);

}  // namespace com::quennerbolt::morvantis::customise
