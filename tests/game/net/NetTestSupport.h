/*
 * Gives the network tests file loading, ready-made players, deep equality and timed waiting. The
 * equality check is a pair of mutually recursive functions: a message compares its parameters as
 * objects, and an object that holds an array or a message descends again until plain values are
 * reached. Waiting is by polling, so a condition on state that other threads change must do its
 * own locking.
 */
#pragma once
// Helpers shared by the network tests.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game/net/EthernetMessage.h"

namespace nettest {

namespace net = com::quennerbolt::morvantis::net;
using com::quennerbolt::morvantis::Player;

// A file that can't be opened records a non-fatal failure and yields an empty vector, so the
// calling test runs on.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::uint8_t> Vector(const std::string& name) {
  return ReadFile(std::string(MORVANTIS_SOURCE_DIR) + "/tests/game/net/vectors/" + name);
}

inline Player MakePlayer(bool cpu, int id, std::string name, int color, int secondary) {
  Player p;
  p.isCPU = cpu;
  p.id = id;
  p.name = std::move(name);
  p.colorIndex = color;
  p.secondaryColorIndex = secondary;
  return p;
}

// Deep comparison of two protocol values.
inline bool SameObject(const net::Object& a, const net::Object& b);

inline bool SameMessage(const net::EthernetMessage& a, const net::EthernetMessage& b) {
  if (a.ClassName() != b.ClassName() || a.messageId != b.messageId) return false;
  if (a.parameters.has_value() != b.parameters.has_value()) return false;
  // Both sides agree on presence by now, so neither has parameters here.
  if (!a.parameters) return true;
  if (a.parameters->size() != b.parameters->size()) return false;
  for (size_t i = 0; i < a.parameters->size(); ++i)
    if (!SameObject((*a.parameters)[i], (*b.parameters)[i])) return false;
  return true;
}

inline bool SameObject(const net::Object& a, const net::Object& b) {
  // This check must stay first: the branches below test only a's type and then dereference b's
  // value as that same type.
  if (a.ClassName() != b.ClassName()) return false;
  if (a.IsNull()) return true;
  if (auto s = a.As<std::string>()) return *s == *b.As<std::string>();
  if (auto p = a.As<Player>()) {
    auto q = b.As<Player>();
    return p->isCPU == q->isCPU && p->id == q->id && p->name == q->name &&
           p->colorIndex == q->colorIndex && p->secondaryColorIndex == q->secondaryColorIndex;
  }
  if (auto m = a.As<net::Messages>()) return *m == *b.As<net::Messages>();
  if (auto x = a.As<net::Shot>()) return *x == *b.As<net::Shot>();
  if (auto x = a.As<net::CoinPose>()) return *x == *b.As<net::CoinPose>();
  if (auto x = a.As<net::MatchNews>()) return *x == *b.As<net::MatchNews>();
  if (auto x = a.As<net::MatchSetup>()) return *x == *b.As<net::MatchSetup>();
  if (auto x = a.As<net::Bytes>()) return *x == *b.As<net::Bytes>();
  if (auto x = a.As<net::ObjectArray>()) {
    auto y = b.As<net::ObjectArray>();
    if (x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i)
      if (!SameObject((*x)[i], (*y)[i])) return false;
    return true;
  }
  if (auto m = a.AsMessage()) return SameMessage(*m, *b.AsMessage());
  // A kind with no branch above compares unequal even to itself, so a new payload type needs its
  // own line here.
  return false;
}

// Polls `done` every millisecond for at most `seconds`; returns whether it held.
inline bool WaitUntil(const std::function<bool()>& done, double seconds = 5.0) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One last check after the deadline catches a condition that came true during the final sleep,
  // and means that done runs at least once even with zero seconds.
  return done();
}

}  // namespace nettest
