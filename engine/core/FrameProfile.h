#pragma once
// Where a frame's time goes, for looking into slow frames by hand: with NAME_PROFILE=1 (NAME the
// application name) in the environment, every Mark() waits for the graphics driver to finish what
// it was given (the renderer installs that wait) and adds the time since the previous mark to the
// phase it names. Report() prints the mean of each phase per frame to standard error. Off, Mark()
// does nothing. Names are compared by content, so a caller may keep its own stable strings. Waiting
// for the driver stops it from overlapping with the program, so totals grow a little.
#include <functional>

namespace engine {

class FrameProfile {
 public:
  static bool Enabled();
  // NAME_PROFILE=2: the renderer also marks every object it draws.
  static bool Detailed();
  // Ends the current phase under `phase` (a string literal).
  static void Mark(const char* phase);
  // Starts a new frame (the time since the last mark is dropped).
  static void BeginFrame();
  static void Report();
  // How to wait for the graphics driver (glFinish); none by default.
  static void SetSync(std::function<void()> sync);
};

}  // namespace engine
