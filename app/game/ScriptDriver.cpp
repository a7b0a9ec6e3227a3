/*
 * Plays a script of timed steps into the running engine, as if a player were at the window. Load
 * turns a file with one JSON object per line into steps sorted by time, and the driver registers
 * itself as a subsystem so that BeginFrame can run those that are due. Presses act on controls
 * directly, while keys, taps, drags and text are queued and then sent as one RawInput for the
 * frame. When a step has to wait, the delay is added to late_, which moves the rest of the script
 * back with it.
 */
#include "ScriptDriver.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "engine/ui/UISystem.h"
#include "engine/window/Window.h"
#include "game/ui/Widgets.h"

namespace ui = com::quennerbolt::morvantis::ui;
using engine::Key;
using engine::Vector2;
using nlohmann::json;

namespace {

// Names are matched exactly, including case, and Parse rejects a key that is not listed here.
const std::map<std::string, Key>& KeyNames() {
  static const std::map<std::string, Key> names = {{"Escape", Key::Escape},
                                                   {"Enter", Key::Enter},
                                                   {"Space", Key::Space},
                                                   {"Tab", Key::Tab},
                                                   {"Left", Key::Left},
                                                   {"Right", Key::Right},
                                                   {"Up", Key::Up},
                                                   {"Down", Key::Down},
                                                   {"Backspace", Key::Backspace},
                                                   {"F3", Key::F3},
                                                   {"F11", Key::F11},
                                                   {"C", Key::C},
                                                   {"Home", Key::Home},
                                                   {"End", Key::End},
                                                   {"PageUp", Key::PageUp},
                                                   {"PageDown", Key::PageDown}};
  return names;
}

// Keeps window pixels as written; ToEngine flips them when the step runs.
Vector2 Point(const json& j, const std::string& where) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
    throw std::runtime_error(where + ": expected a point [x, y] in window pixels");
  return {j[0].get<float>(), j[1].get<float>()};
}

// The first action found in the order below decides the kind, so an object with both press and key
// is a press and its key is ignored.
ScriptStep Parse(const json& j, const std::string& where) {
  if (!j.is_object()) throw std::runtime_error(where + ": expected a JSON object");
  if (!j.contains("at") || !j["at"].is_number() || j["at"].get<double>() < 0)
    throw std::runtime_error(where + ": at: expected seconds since launch (a number ≥ 0)");
  ScriptStep s;
  s.at = j["at"].get<double>();
  // Call it only for a field known to be there: reading a missing one from a const json object is
  // undefined.
  auto text = [&](const char* field) {
    if (!j[field].is_string()) throw std::runtime_error(where + ": " + field + ": expected a text");
    return j[field].get<std::string>();
  };
  if (j.contains("press")) {
    s.kind = ScriptStep::Kind::Press;
    s.name = text("press");
  } else if (j.contains("key")) {
    s.kind = ScriptStep::Kind::Key;
    s.name = text("key");
    auto it = KeyNames().find(s.name);
    if (it == KeyNames().end()) throw std::runtime_error(where + ": key: unknown key " + s.name);
    s.key = it->second;
  } else if (j.contains("tap")) {
    s.kind = ScriptStep::Kind::Tap;
    // A tap is a drag that ends where it began.
    s.from = s.to = Point(j["tap"], where + ": tap");
  } else if (j.contains("drag")) {
    s.kind = ScriptStep::Kind::Drag;
    const json& d = j["drag"];
    if (!d.is_array() || d.size() != 2)
      throw std::runtime_error(where + ": drag: expected [[x1, y1], [x2, y2]]");
    s.from = Point(d[0], where + ": drag");
    s.to = Point(d[1], where + ": drag");
    if (j.contains("seconds")) {
      if (!j["seconds"].is_number() || j["seconds"].get<double>() <= 0)
        throw std::runtime_error(where + ": seconds: expected a number above 0");
      s.seconds = j["seconds"].get<double>();
    }
  } else if (j.contains("text")) {
    s.kind = ScriptStep::Kind::Text;
    s.name = text("text");
  } else if (j.contains("screenshot")) {
    s.kind = ScriptStep::Kind::Screenshot;
    s.name = text("screenshot");
  } else if (j.contains("quit")) {
    // The presence of the field is enough; its value is not read.
    s.kind = ScriptStep::Kind::Quit;
  } else {
    throw std::runtime_error(where +
                             ": expected one of press, key, tap, drag, text, screenshot, quit");
  }
  // Read before wait, because the check there depends on whether when was set.
  if (j.contains("when")) {
    if (s.kind != ScriptStep::Kind::Screenshot)
      throw std::runtime_error(where + ": when: only a screenshot step waits for a state");
    s.when = text("when");
    if (s.when != "play") throw std::runtime_error(where + ": when: expected \"play\"");
    if (!j.contains("wait")) throw std::runtime_error(where + ": when: needs a wait");
  }
  if (j.contains("wait")) {
    if (s.kind != ScriptStep::Kind::Press && s.kind != ScriptStep::Kind::Text && s.when.empty())
      throw std::runtime_error(where +
                               ": wait: only a press, a text or a screenshot with when waits");
    if (!j["wait"].is_number() || j["wait"].get<double>() <= 0)
      throw std::runtime_error(where + ": wait: expected a number of seconds above 0");
    s.wait = j["wait"].get<double>();
  }
  return s;
}

}  // namespace

std::vector<ScriptStep> ScriptDriver::Load(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot be read");
  std::vector<ScriptStep> steps;
  int line = 0;
  for (std::string text; std::getline(in, text);) {
    // Blank lines are counted too, so the number in an error matches the one in an editor.
    ++line;
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = fmt::format("{}:{}", file, line);
    json j;
    try {
      j = json::parse(text);
    } catch (const json::parse_error& e) {
      throw std::runtime_error(where + ": not JSON: " + e.what());
    }
    steps.push_back(Parse(j, where));
  }
  // Stable, so steps with the same time keep their order in the file, such as a tap on a field and
  // then the text for it.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return steps;
}

ScriptDriver::ScriptDriver(engine::Engine& engine, engine::Window& window,
                           std::vector<ScriptStep> steps, Clock::time_point launched)
    : engine_(engine), window_(window), steps_(steps.begin(), steps.end()), launched_(launched) {
  // The engine is given this pointer, so the destructor has to take it back, and engine and window
  // must outlive the driver.
  engine_.AddSubsystem(this);
}

ScriptDriver::~ScriptDriver() { engine_.RemoveSubsystem(this); }

Vector2 ScriptDriver::ToEngine(Vector2 p) const {
  // Script points count down from the top, the engine's up from the bottom: in a window 720 high,
  // y = 100 becomes 620.
  return {p.x, static_cast<float>(window_.height()) - p.y};
}

void ScriptDriver::Run(const ScriptStep& step) {
  switch (step.kind) {
    case ScriptStep::Kind::Press: {
      auto* control = ui::FindControl(engine_.scene(), step.name);
      // A missing control is logged and skipped; it does not count in failures_.
      if (!control) {
        engine::Log::Warning("Script: no control " + step.name + " on screen; skipped");
        return;
      }
      engine::Log::Info("Script: press " + step.name);
      if (auto* button = dynamic_cast<engine::ui::Button*>(control))
        button->Press();
      else
        control->OnSubmit();
      return;
    }
    case ScriptStep::Kind::Key:
      keys_.push_back(step.key);
      return;
    case ScriptStep::Kind::Tap:
    case ScriptStep::Kind::Drag: {
      // Timed from when the step really runs, not from its at, so a delayed drag still takes its
      // full time.
      const double now = std::chrono::duration<double>(Clock::now() - launched_).count();
      drags_.push_back({ToEngine(step.from), ToEngine(step.to), now,
                        step.kind == ScriptStep::Kind::Tap ? 0.0 : step.seconds, false});
      return;
    }
    case ScriptStep::Kind::Text: {
      auto* ui = engine::ui::UISystem::Current();
      if (!ui || !ui->focusedField()) {
        engine::Log::Warning("Script: no text field is being edited; text skipped");
        return;
      }
      text_ += step.name;
      return;
    }
    case ScriptStep::Kind::Screenshot:
      // Counted before the request, so the count is right however soon the callback comes. The
      // callback uses this, so the driver must still exist then.
      ++pendingShots_;
      window_.RequestScreenshot(step.name, [this](bool ok, const std::string& error) {
        --pendingShots_;
        if (!ok) {
          ++failures_;
          engine::Log::Error("Script: screenshot failed: " + error);
        }
      });
      return;
    case ScriptStep::Kind::Quit:
      // Only sets a flag; BeginFrame holds the exit until pending screenshots are done.
      quit_ = true;
      return;
  }
}

// Asked about steps that have a wait. Parse allows that for a press, a screenshot with when, or a
// text, so the last lines deal with text.
bool ScriptDriver::CanRun(const ScriptStep& step) const {
  if (step.kind == ScriptStep::Kind::Press) return ui::FindControl(engine_.scene(), step.name);
  // With no inState set this is false, and the screenshot is taken once its wait runs out.
  if (step.kind == ScriptStep::Kind::Screenshot) return inState && inState(step.when);
  auto* ui = engine::ui::UISystem::Current();
  return ui && ui->focusedField();
}

void ScriptDriver::BeginFrame() {
  const double clock = std::chrono::duration<double>(Clock::now() - launched_).count();
  // At most one screenshot a frame (the window saves one frame at a time).
  while (!steps_.empty() && steps_.front().at <= clock - late_ && !quit_) {
    ScriptStep& front = steps_.front();
    if (front.kind == ScriptStep::Kind::Press && !ui::FindControl(engine_.scene(), front.name)) {
      // A control inside a closed popup: open the popup first, as a player would, and give the
      // control a moment to come on screen.
      if (auto* opener = ui::FindOpener(engine_.scene(), front.name)) {
        engine::Log::Info("Script: press " + opener->controlName + " to reach " + front.name);
        if (auto* button = dynamic_cast<engine::ui::Button*>(opener))
          button->Press();
        else
          opener->OnSubmit();
        // Changes the queued step itself, so the next frames give the control at least a second to
        // appear.
        front.wait = std::max(front.wait, 1.0);
        break;
      }
    }
    // A copy, since pop_front destroys the step that front refers to.
    ScriptStep step = front;
    if (step.kind == ScriptStep::Kind::Screenshot && pendingShots_ > 0) break;
    const double late = clock - late_ - step.at;
    // Once the wait is used up the step runs regardless, and Run then skips a press or text that
    // still has no target.
    if (step.wait > 0 && late < step.wait && !CanRun(step)) break;
    steps_.pop_front();
    Run(step);
    if (step.wait > 0) late_ += late;
    if (step.kind == ScriptStep::Kind::Screenshot) break;
  }
  if (quit_ && pendingShots_ == 0) engine_.RequestQuit();
  // With nothing queued, the window's own input is left as it is.
  if (keys_.empty() && drags_.empty() && releases_.empty() && text_.empty()) return;
  // This frame's input comes from the script (the window's own is replaced).
  engine::RawInput raw;
  // Starts from the present position, so a frame with only keys or text does not move the pointer.
  const engine::Vector3 mouse = engine::Input::mousePosition();
  raw.mouse = {mouse.x, mouse.y};
  raw.keysDown = std::move(keys_);
  // A moved-from container may hold anything, so it is cleared to be surely empty.
  keys_.clear();
  raw.text = std::move(text_);
  text_.clear();
  for (Vector2 at : releases_) {
    raw.mouse = at;
    raw.releases[0] += 1;
  }
  releases_.clear();
  for (auto it = drags_.begin(); it != drags_.end();) {
    // The first frame only presses at the start point. A tap therefore takes three frames: press,
    // hold, release.
    if (!it->pressed) {
      it->pressed = true;
      raw.mouse = it->from;
      raw.presses[0] += 1;
      raw.buttons[0] = true;
      ++it;
      continue;
    }
    // The share of the way covered: 0.2 seconds into a drag of 0.5 gives 0.4. A tap has 0 seconds
    // and goes straight to 1, which avoids dividing by zero.
    const double t =
        it->seconds > 0 ? std::clamp((clock - it->start) / it->seconds, 0.0, 1.0) : 1.0;
    raw.mouse = it->from + (it->to - it->from) * static_cast<float>(t);
    raw.buttons[0] = true;
    if (t >= 1) {
      releases_.push_back(it->to);  // released on the next frame, where the drag ended
      it = drags_.erase(it);
    } else {
      ++it;
    }
  }
  engine::Input::Latch(raw);
}
