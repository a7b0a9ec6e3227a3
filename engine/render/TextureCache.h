#pragma once
// Generated textures kept between runs: a texture made by code from a few inputs (a seed, colours,
// sizes) is written to the cache folder the first time and read back on later starts, which is
// many times faster than drawing it again. Files live in Platform::CachePath()/textures/BUILD,
// BUILD naming the program file's size and time, so a rebuilt program (whose generators may have
// changed) never reads another build's pictures; other builds' folders go after a day. The key
// holds every input of the generator; it is stored in the file and compared on reading. A cache
// that cannot be read or written is skipped without a word beyond one log line: the texture is
// made.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
 public:
  // The cached texture for `key`, else `make()`'s, which is then stored. Any thread. The texture
  // comes marked `releaseAfterUpload`: its pixels go once the renderer has them.
  static std::shared_ptr<Texture> Get(const std::string& key,
                                      const std::function<std::shared_ptr<Texture>()>& make);
  // Turns the cache off (tests) or on, and points it at another folder (empty: the default).
  static void SetEnabled(bool enabled);
  static void SetFolder(std::string folder);
};

}  // namespace engine
