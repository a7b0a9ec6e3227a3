/*
 * Converts play records to flat rows of raw 32-bit values and back, maps records and messages to
 * their class codes, and checks text for valid UTF-8. Fields and PlayRecord mirror each other:
 * both follow the member order of kSchemas by position, so a reordered member has to move in all
 * three places. Nothing here keeps state between calls.
 */
#include "game/net/NrbfSchema.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace com::quennerbolt::morvantis::net::nrbf::schema {

// The primitive members of the play records, as raw 32-bit values in schema order (floats by
// their bits): one table that both the writer and the reader use.
std::array<std::uint32_t, kMaxMembers> Fields(const Object& o) {
  std::array<std::uint32_t, kMaxMembers> v{};
  // Stops NaN and infinity on the way out; PlayRecord makes no such check on the way in. The bits
  // are copied, not converted: 1.0f becomes 0x3F800000.
  auto f = [](float x) {
    if (!std::isfinite(x)) throw std::invalid_argument("a play record value is not finite");
    std::uint32_t u;
    std::memcpy(&u, &x, 4);
    return u;
  };
  auto i = [](std::int32_t x) { return static_cast<std::uint32_t>(x); };
  if (auto s = o.As<Shot>()) {
    v = {i(s->turn),  s->impulse ? 1u : 0u, f(s->directionX), f(s->directionY), f(s->directionZ),
         f(s->power), f(s->spinX),          f(s->spinY),      f(s->spinZ)};
  } else if (auto p = o.As<CoinPose>()) {
    v = {i(p->step), f(p->x), f(p->y), f(p->z), f(p->qx), f(p->qy), f(p->qz), f(p->qw)};
  } else if (auto n = o.As<MatchNews>()) {
    v = {i(n->kind),   i(n->turn),           i(n->player),         i(n->score0),   i(n->score1),
         i(n->winner), n->waiting ? 1u : 0u, n->outside ? 1u : 0u, f(n->timeLeft), f(n->turnLeft)};
  } else if (auto m = o.As<MatchSetup>()) {
    v = {i(m->board), i(m->formation),    i(m->pins),
         i(m->coin),  i(m->matchSeconds), i(m->turnSeconds)};
  }
  // Slots beyond a record's own members stay zero: a CoinPose fills 8 of the 10. An object that is
  // no play record gives all zeros rather than a failure.
  return v;
}

Object PlayRecord(Cls c, const std::uint32_t* v) {
  switch (c) {
    case Cls::Shot:
      return Object(
          Shot{I(v[0]), v[1] != 0, F(v[2]), F(v[3]), F(v[4]), F(v[5]), F(v[6]), F(v[7]), F(v[8])});
    case Cls::CoinPose:
      return Object(
          CoinPose{I(v[0]), F(v[1]), F(v[2]), F(v[3]), F(v[4]), F(v[5]), F(v[6]), F(v[7])});
    case Cls::MatchSetup:
      return Object(MatchSetup{I(v[0]), I(v[1]), I(v[2]), I(v[3]), I(v[4]), I(v[5])});
    // Takes MatchNews and also any class without a case above, so the caller must pass a play
    // class, here with ten readable values.
    default: {
      MatchNews n;
      n.kind = I(v[0]);
      n.turn = I(v[1]);
      n.player = I(v[2]);
      n.score0 = I(v[3]);
      n.score1 = I(v[4]);
      n.winner = I(v[5]);
      n.waiting = v[6] != 0;
      n.outside = v[7] != 0;
      n.timeLeft = F(v[8]);
      n.turnLeft = F(v[9]);
      return Object(n);
    }
  }
}

Cls ClassOfRecord(const Object& o) {
  if (o.As<Shot>()) return Cls::Shot;
  if (o.As<CoinPose>()) return Cls::CoinPose;
  if (o.As<MatchSetup>()) return Cls::MatchSetup;
  // Reached without a test of its own: the object must already be known to be a play record.
  return Cls::MatchNews;
}

Cls ClassOfMessage(const EthernetMessage& m) {
  std::string_view n = m.ClassName();
  // Relies on the message classes standing first in Cls, with EthPlay the last of them.
  for (size_t i = 0; i <= static_cast<size_t>(Cls::EthPlay); ++i) {
    std::string_view full = kSchemas[i].name;
    // Matches the simple name against the end of the full one. The dot before it must be there
    // too, so "EthData" finds index 4 while "Data" finds nothing. The strict size test comes first
    // because it keeps the dot's index from wrapping below zero.
    if (full.size() > n.size() && full.substr(full.size() - n.size()) == n &&
        full[full.size() - n.size() - 1] == '.')
      return static_cast<Cls>(i);
  }
  throw std::invalid_argument("not a protocol message: " + std::string(n));
}

std::shared_ptr<EthernetMessage> MakeMessage(Cls c) {
  switch (c) {
    case Cls::EthHostId:
      return std::make_shared<EthHostId>();
    case Cls::EthRequest:
      return std::make_shared<EthRequest>();
    case Cls::EthAccept:
      return std::make_shared<EthAccept>();
    case Cls::EthReject:
      return std::make_shared<EthReject>();
    case Cls::EthData:
      return std::make_shared<EthData>();
    case Cls::EthDisconnect:
      return std::make_shared<EthDisconnect>();
    case Cls::EthPlay:
      return std::make_shared<EthPlay>();
    default:
      return nullptr;
  }
}

bool ValidUtf8(const std::string& s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size(), i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else
      return false;
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // Refuses overlong forms, so each character has one encoding: C0 80 would decode to 0, which
    // belongs in one byte.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
      return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace com::quennerbolt::morvantis::net::nrbf::schema
