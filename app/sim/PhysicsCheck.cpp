#include "app/sim/PhysicsCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/loop/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "game/board/CoinConstructor.h"
#include "game/board/CoinContainer.h"
#include "game/board/CoinController.h"
#include "game/board/Environment.h"
#include "game/match/IBaseGameController.h"
#include "game/match/Setting.h"
#include "game/scene/BoardScene.h"

namespace morvantis_sim {

using namespace com::quennerbolt::morvantis;
using engine::Vector3;
using nlohmann::json;

namespace {

constexpr float kFrame = 0.02f;

// Stands in for the match controller: counts goals.
class CheckController : public engine::Behaviour, public IBaseGameController {
 public:
  CoinContainer* coin = nullptr;
  int goals = 0;
  CoinContainer* CurrentCoin() const override { return coin; }
  bool IsOutside() const override { return false; }
  Vector3 GoalPosition() const override { return {0, 0, 0}; }
  void Score(int, engine::GameObject*) override { ++goals; }
  void Pause() override {}
  void Resume() override {}
  void Shot() override {}
  bool IsPaused() const override { return false; }
};

struct Sample {
  Vector3 p;
  engine::Quaternion q;
  bool sleeping;
};

class Harness {
 public:
  explicit Harness(std::shared_ptr<const Catalogue> c) : cat(std::move(c)) {
    engine::Prefs::Use(std::make_unique<engine::MemoryPrefsStore>());
    engine::Random::InitState(20261223);
    eng = std::make_unique<engine::Engine>();
    world = CreatePhysicsWorld(*cat);
    engine::Scene& s = eng->scene();
    controller =
        s.Build([&] { return s.CreateObject("CheckController"); })->AddComponent<CheckController>();
    board = BuildBoardScene(s, cat);
    container = std::make_unique<CoinContainer>(board.coin);
    controller->coin = container.get();
    board.environment->OnOutside.Subscribe([this](engine::GameObject*) { ++outs; });
    eng->Tick(kFrame);
  }

  void UseFormation(int formation, int pin) {
    Setting::Set(Setting::Formation, formation);
    Setting::Set(Setting::PinType, pin);
    board.environment->Refresh(true, nullptr);
    eng->Tick(kFrame);  // the old nails go at the end of the frame
  }
  void RemoveFormation() {
    board.environment->SetFormation(nullptr, nullptr);
    eng->Tick(kFrame);
  }
  void UseCoin(int i) { container->Constructor->UpdateCoin(false, i); }
  float Mass() const { return container->Body->mass(); }
  float Radius() const {
    return container->Constructor->descriptor->diameter / cat->layout.millimetresPerUnit * 0.5f;
  }
  float Thickness() const {
    return container->Constructor->descriptor->height / cat->layout.millimetresPerUnit;
  }

  // Places the coin flat at `p` and waits until it sleeps.
  bool Place(Vector3 p) {
    p.y = Thickness() * 0.5f + 0.002f;
    container->Controller->SetPosition(p);
    return Run(3.0f, nullptr, true);
  }
  // Runs frames until the coin sleeps (when `untilSleep`), falls off (y < −1) or `seconds` pass.
  bool Run(float seconds, std::vector<Sample>* trace, bool untilSleep) {
    int frames = static_cast<int>(seconds / kFrame);
    for (int i = 0; i < frames; ++i) {
      eng->Tick(kFrame);
      Sample s{container->transform().position(), container->transform().rotation(),
               container->Body->IsSleeping()};
      if (trace) trace->push_back(s);
      if (untilSleep && s.sleeping) return true;
      if (s.p.y < -1.0f) return false;
    }
    return false;
  }
  void Impulse(const Vector3& j, const Vector3& at) {
    container->Body->AddForceAtPosition(j, at, engine::ForceMode::Impulse);
  }
  Vector3 Position() const { return container->transform().position(); }

  std::shared_ptr<const Catalogue> cat;
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::PhysicsWorld> world;
  CheckController* controller = nullptr;
  BoardScene board;
  std::unique_ptr<CoinContainer> container;
  int outs = 0;
};

float PathLength(const std::vector<Sample>& t, const Vector3& start) {
  float d = 0;
  Vector3 prev = start;
  for (auto& s : t) {
    Vector3 a(prev.x, 0, prev.z), b(s.p.x, 0, s.p.z);
    d += glm::distance(a, b);
    prev = s.p;
  }
  return d;
}

float SegmentDistance2D(Vector3 a, Vector3 b, Vector3 c) {
  glm::vec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
  glm::vec2 d = q - p;
  float len2 = glm::dot(d, d);
  float t = len2 > 0 ? std::clamp(glm::dot(r - p, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p + d * t - r);
}

struct Wallbox {
  Vector3 lo, hi;
};

bool Emit(json line) {
  bool holds = line["holds"].get<bool>();
  std::printf("%s\n", line.dump().c_str());
  std::fflush(stdout);
  return holds;
}

// The five checks on the real board, each printing its line. What they share is surveyed once:
// the coins by weight, the strongest shot, the solid parts and the board's extent.
class PhysicsChecks {
 public:
  explicit PhysicsChecks(std::shared_ptr<const Catalogue> catalogue)
      : cat(std::move(catalogue)),
        t(cat->physics),
        coins(cat->coins->list),
        coinCount(static_cast<int>(coins.size())),
        h(cat),
        boardLength(cat->layout.playingLength) {
    // The coins by balanced mass: lightest, heaviest and the one nearest the reference weight.
    for (int i = 0; i < coinCount; ++i) {
      float m = cat->coins->BalancedWeight(coins[static_cast<size_t>(i)]->weight);
      if (m < cat->coins->BalancedWeight(coins[static_cast<size_t>(lightest)]->weight))
        lightest = i;
      if (m > cat->coins->BalancedWeight(coins[static_cast<size_t>(heaviest)]->weight))
        heaviest = i;
      if (std::abs(m - cat->coins->referenceWeight) <
          std::abs(cat->coins->BalancedWeight(coins[static_cast<size_t>(reference)]->weight) -
                   cat->coins->referenceWeight))
        reference = i;
    }
    // The strongest shot any input controller gives: the pointer's full power, or the computer's
    // largest force (with its widest spread) acting for one fixed step.
    strongest = std::max(t.pointer.force.max, t.cpu.maxForce * 1.16f * kFrame);
    fullPower = t.pointer.force.max;

    // The solid parts, for the tunnelling test.
    for (auto& p : cat->layout.parts)
      if ((p.role == PartRole::Wall || p.role == PartRole::Net) && p.rotation == Vector3(0))
        walls.push_back({p.center - p.size * 0.5f, p.center + p.size * 0.5f});
    // The side walls: inner face, outer face, top.
    sideInner = cat->layout.playingWidth * 0.5f;
    sideOuter = sideInner;
    for (auto& p : cat->layout.parts)
      if (p.tag == "LateralWall") {
        sideOuter = std::max(sideOuter, std::abs(p.center.x) + p.size.x * 0.5f);
        sideTop = std::max(sideTop, p.center.y + p.size.y * 0.5f);
      }
    for (auto& p : cat->layout.parts)
      if (p.role == PartRole::Field) {
        fields.push_back({p.center - p.size * 0.5f, p.center + p.size * 0.5f});
      }
  }

  bool Run() {
    bool all = NoTunnelling();
    h.RemoveFormation();
    all &= FullPowerTravel();
    all &= SleepAfterStop();
    all &= ThrowIn();
    all &= WeightMatters();
    return all;
  }

 private:
  // 1. The strongest shot never passes through the board, a nail or a wall.
  // Whole: one sweep over formations, coins, starts and angles with the faults of each trace.
  bool NoTunnelling() {
    int shots = 0, failures = 0, goals = 0, outs = 0;
    float minNailClearance = 1e9f, minFloor = 1e9f, maxRimDepth = 0;
    json firstFailure;
    const int angles = 16;
    const std::vector<Vector3> starts{{0, 0, 0}, {3.4f, 0, -5.2f}, {-3.4f, 0, 5.2f}};
    int formations = static_cast<int>(cat->formations.formations.size());
    for (int f = 0; f < formations; ++f) {
      int pin = f % static_cast<int>(cat->pins.pins.size());
      h.UseFormation(f, pin);
      std::vector<std::pair<Vector3, float>> nails;  // foot, radius
      for (auto* n :
           h.board.environment->NailController->gameObject().GetComponentsInChildren<Nail>())
        if (!n->gameObject().destroyed())
          nails.push_back({n->transform().position(), n->model->shaftRadius});
      float nailTop = cat->pins.pins[static_cast<size_t>(pin)]->height;
      for (int c = 0; c < coinCount; ++c) {
        h.UseCoin(c);
        float r = h.Radius();
        for (const Vector3& start : starts)
          for (int a = 0; a < angles; ++a) {
            h.Place(start);
            Vector3 from = h.Position();
            float ang = (360.0f / angles) * (a + 0.37f) * engine::math::Deg2Rad;
            Vector3 dir(std::sin(ang), 0, std::cos(ang));
            int g0 = h.controller->goals, o0 = h.outs;
            h.Impulse(dir * strongest, from);
            std::vector<Sample> trace;
            h.Run(8.0f, &trace, true);
            ++shots;
            goals += h.controller->goals > g0;
            outs += h.outs > o0;
            Vector3 prev = from;
            std::string fault;
            for (auto& s : trace) {
              // Over a part of the board inside the side walls (a coin that went over a wall
              // falls past the board's edge, which is not through it).
              bool overField = false;
              for (auto& b : fields)
                overField |= std::abs(s.p.x) < sideInner && s.p.x > b.lo.x && s.p.x < b.hi.x &&
                             s.p.z > b.lo.z && s.p.z < b.hi.z;
              if (overField) minFloor = std::min(minFloor, s.p.y);
              if (overField && s.p.y < -0.01f && prev.y > -0.01f) fault = "through the board";
              // Passing through: the centre goes through a nail's shaft, or more than halfway
              // into a wall. How deep the rim came is reported as well.
              for (auto& [foot, nr] : nails)
                if (s.p.y < nailTop && prev.y < nailTop) {
                  float d = SegmentDistance2D(prev, s.p, foot);
                  minNailClearance = std::min(minNailClearance, d - nr);
                  if (d < 0.5f * nr) fault = "through a nail";
                }
              for (auto& w : walls) {
                if (s.p.y > w.hi.y - h.Thickness() || s.p.y < w.lo.y) continue;
                float dx = std::max(w.lo.x - s.p.x, s.p.x - w.hi.x);
                float dz = std::max(w.lo.z - s.p.z, s.p.z - w.hi.z);
                if (dx < 0 && dz < 0) {
                  float depth = -std::max(dx, dz);
                  float half = 0.5f * std::min(w.hi.x - w.lo.x, w.hi.z - w.lo.z);
                  if (depth > 0.5f * half) fault = "through a wall";
                }
                float outside = std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
                if (dx >= 0 || dz >= 0) maxRimDepth = std::max(maxRimDepth, r - outside);
              }
              // Beyond a side wall while never above its top.
              if (std::abs(s.p.x) > sideOuter && std::abs(prev.x) < sideInner &&
                  std::max(s.p.y, prev.y) < sideTop && s.p.y > -0.4f)
                fault = "through a side wall";
              if (!fault.empty()) break;
              prev = s.p;
            }
            if (!fault.empty()) {
              if (failures == 0 && std::getenv("MORVANTIS_CHECK_TRACE")) {
                Vector3 q = from;
                for (auto& sm : trace) {
                  Vector3 nn = sm.q * Vector3(0, 0, 1);
                  std::fprintf(stderr, "%.3f %.3f %.3f  n=(%.2f %.2f %.2f) v=%.2f %s\n", sm.p.x,
                               sm.p.y, sm.p.z, nn.x, nn.y, nn.z, glm::distance(sm.p, q) / kFrame,
                               sm.sleeping ? "sleep" : "");
                  q = sm.p;
                }
              }
              ++failures;
              if (firstFailure.is_null())
                firstFailure = {{"formation", f},
                                {"coin", coins[static_cast<size_t>(c)]->text},
                                {"start", {start.x, start.z}},
                                {"angle", ang * engine::math::Rad2Deg},
                                {"fault", fault}};
            }
          }
      }
    }
    json line{{"check", "no-tunnelling"},
              {"impulse", strongest},
              {"shots", shots},
              {"failures", failures},
              {"goals", goals},
              {"outOfBounds", outs},
              {"minNailClearance", minNailClearance},
              {"lowestCentreOverBoard", minFloor},
              {"deepestRimInWall", maxRimDepth},
              {"holds", failures == 0}};
    if (!firstFailure.is_null()) line["firstFailure"] = firstFailure;
    return Emit(line);
  }

  // 2. A full-power shot along the empty board travels one to one and a half board lengths.
  bool FullPowerTravel() {
    json distances = json::object();
    float refDistance = 0;
    for (int c = 0; c < coinCount; ++c) {
      h.UseCoin(c);
      Vector3 start(2.5f, 0, -6.5f);
      h.Place(start);
      Vector3 from = h.Position();
      h.Impulse(Vector3(0, 0, fullPower), from);
      std::vector<Sample> trace;
      h.Run(15.0f, &trace, true);
      float d = PathLength(trace, from);
      distances[coins[static_cast<size_t>(c)]->text] = d / boardLength;
      if (c == reference) refDistance = d;
      float delay = SleepDelay(trace);
      sleepDelays.push_back(delay);
    }
    float lengths = refDistance / boardLength;
    return Emit(
        {{"check", "full-power-travel"},
         {"coin", coins[static_cast<size_t>(reference)]->text},
         {"mass", cat->coins->BalancedWeight(coins[static_cast<size_t>(reference)]->weight)},
         {"impulse", fullPower},
         {"boardLengths", lengths},
         {"allCoinsBoardLengths", distances},
         {"holds", lengths >= 1.0f && lengths <= 1.5f}});
  }

  // 3. The sleeping flag is set within one second after the coin has visibly stopped.
  bool SleepAfterStop() {
    // Also after the kick-off spin and after slower shots.
    for (int c = 0; c < coinCount; ++c) {
      h.UseCoin(c);
      h.Place({0, 0, 0});
      h.board.coin->GetComponent<CoinController>()->Center();
      std::vector<Sample> trace;
      h.Run(15.0f, &trace, true);
      sleepDelays.push_back(SleepDelay(trace));
      h.Place({-1.5f, 0, -3});
      h.Impulse(Vector3(0.6f, 0, 1.2f), h.Position());
      trace.clear();
      h.Run(15.0f, &trace, true);
      sleepDelays.push_back(SleepDelay(trace));
    }
    float worst = 0;
    int never = 0;
    for (float d : sleepDelays) {
      if (d < 0)
        ++never;
      else
        worst = std::max(worst, d);
    }
    return Emit({{"check", "sleep-after-stop"},
                 {"runs", sleepDelays.size()},
                 {"worstDelaySeconds", worst},
                 {"neverSlept", never},
                 {"holds", never == 0 && worst <= 1.0f}});
  }

  // 4. A throw-in (lifted, struck one unit behind) lifts the coin and lands it on the board.
  bool ThrowIn() {
    int runs = 0, failures = 0;
    float minLift = 1e9f;
    json worst;
    auto throwIn = [&](int c, float power, float side) {
      h.UseCoin(c);
      h.Place({side * 3.0f, 0, 1.0f});
      // The coin went out over the side wall: the throw-in puts it on the side line.
      h.board.coin->transform().SetPosition({side * 5.5f, 0.1f, 1.0f});
      h.board.coin->GetComponent<CoinController>()->ThrowIn(*h.board.environment->Limits);
      h.Run(3.0f, nullptr, true);
      Vector3 p = h.Position();
      Vector3 n(-side, 0, 0);  // towards the middle of the board
      Vector3 a = glm::normalize(n + 1.5f * engine::math::Up) * 0.7f;
      float s = fullPower * power;
      h.Impulse(a * s, p - n);
      std::vector<Sample> trace;
      h.Run(15.0f, &trace, true);
      float top = p.y;
      Vector3 landing(0);
      bool landed = false;
      for (auto& sm : trace) {
        top = std::max(top, sm.p.y);
        if (!landed && top > p.y + 0.2f && sm.p.y < h.Radius() + 0.02f) {
          landed = true;
          landing = sm.p;
        }
      }
      Vector3 rest = h.Position();
      float halfW = cat->layout.playingWidth * 0.5f, halfL = cat->layout.playingLength * 0.5f;
      bool onBoard = landed && std::abs(landing.x) < halfW && std::abs(landing.z) < halfL &&
                     landing.y > -0.01f && std::abs(rest.x) < halfW &&
                     std::abs(rest.z) < halfL + 1.2f && rest.y > -0.01f;
      float lift = top - p.y;
      minLift = std::min(minLift, lift);
      ++runs;
      if (!onBoard || lift < 0.2f) {
        ++failures;
        if (worst.is_null())
          worst = {{"coin", coins[static_cast<size_t>(c)]->text},
                   {"power", power},
                   {"lift", lift},
                   {"landing", {landing.x, landing.z}},
                   {"rest", {rest.x, rest.y, rest.z}}};
      }
    };
    // Half power for every coin; the lightest, whose half-power lob carries it across the whole
    // board and off it over the far rail's bevel, at 0.35 (the reach goes with the power squared).
    for (int c = 0; c < coinCount; ++c)
      for (float side : {-1.0f, 1.0f}) throwIn(c, c == lightest ? 0.35f : 0.5f, side);
    for (int c = 0; c < coinCount; ++c)
      if (cat->coins->BalancedWeight(coins[static_cast<size_t>(c)]->weight) >=
          cat->coins->referenceWeight - 0.01f)
        throwIn(c, 1.0f, -1.0f);
    json line{{"check", "throw-in"},
              {"runs", runs},
              {"failures", failures},
              {"minLift", minLift},
              {"holds", failures == 0}};
    if (!worst.is_null()) line["firstFailure"] = worst;
    return Emit(line);
  }

  // 5. The lightest and the heaviest coin travel measurably different distances.
  bool WeightMatters() {
    float impulse = fullPower * 0.5f;
    auto travel = [&](int c) {
      h.UseCoin(c);
      h.Place({2.5f, 0, -6.5f});
      Vector3 from = h.Position();
      h.Impulse(Vector3(0, 0, impulse), from);
      std::vector<Sample> trace;
      h.Run(15.0f, &trace, true);
      return PathLength(trace, from);
    };
    float light = travel(lightest), heavy = travel(heaviest);
    float ratio = heavy > 0 ? light / heavy : 0;
    return Emit({{"check", "weight-matters"},
                 {"impulse", impulse},
                 {"lightest", coins[static_cast<size_t>(lightest)]->text},
                 {"lightestDistance", light},
                 {"heaviest", coins[static_cast<size_t>(heaviest)]->text},
                 {"heaviestDistance", heavy},
                 {"ratio", ratio},
                 {"holds", ratio > 1.2f}});
  }

  // The seconds from the first frame the coin never visibly moves again to its sleeping flag
  // (-1: it never stopped or never slept).
  static float SleepDelay(const std::vector<Sample>& trace) {
    // The first frame from which the coin never visibly moves again.
    int stopped = -1;
    for (int i = static_cast<int>(trace.size()) - 1; i > 0; --i) {
      float dp =
          glm::distance(trace[static_cast<size_t>(i)].p, trace[static_cast<size_t>(i - 1)].p);
      float dq =
          std::abs(glm::dot(trace[static_cast<size_t>(i)].q, trace[static_cast<size_t>(i - 1)].q));
      float angle = 2 * std::acos(std::min(1.0f, dq)) * engine::math::Rad2Deg;
      if (dp > 0.0005f || angle > 0.1f) break;
      stopped = i - 1;
    }
    int slept = -1;
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].sleeping) {
        slept = static_cast<int>(i);
        break;
      }
    if (stopped < 0 || slept < 0) return -1.0f;
    return std::max(0, slept - stopped) * kFrame;
  }

  std::shared_ptr<const Catalogue> cat;
  const PhysicsTuning& t;
  const std::vector<CoinDescriptionPtr>& coins;
  int coinCount;
  Harness h;
  // The playing area's length, goal line to goal line.
  float boardLength;
  // The coins by balanced mass: lightest, heaviest and the one nearest the reference weight.
  int lightest = 0, heaviest = 0, reference = 0;
  float strongest = 0, fullPower = 0;
  std::vector<Wallbox> walls;
  float sideInner = 0, sideOuter = 0, sideTop = 0;
  std::vector<Wallbox> fields;  // the board's parts, seen from above
  // The sleep delays of the full-power shots, then of the kick-off spins and slower shots.
  std::vector<float> sleepDelays;
};

}  // namespace

int RunPhysicsCheck() {
  engine::Log::SetConsole(true, false);
  std::shared_ptr<const Catalogue> cat;
  try {
    cat = Catalogue::LoadAndApply();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return PhysicsChecks(cat).Run() ? 0 : 1;
}

}  // namespace morvantis_sim
