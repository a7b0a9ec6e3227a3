#pragma once
// The MS-NRBF layouts of the protocol's classes, shared by the writer and the reader of Nrbf.cpp:
// record and member type codes, the class table with each class's members, and the play records'
// fields as raw 32-bit values. Internal to the network code.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "game/net/EthernetMessage.h"
#include "game/net/Object.h"

namespace com::quennerbolt::morvantis::net::nrbf::schema {

// Record types.
inline constexpr std::uint8_t kHeader = 0x00;
inline constexpr std::uint8_t kClassWithMembersAndTypes = 0x05;
inline constexpr std::uint8_t kObjectString = 0x06;
inline constexpr std::uint8_t kMemberReference = 0x09;
inline constexpr std::uint8_t kObjectNull = 0x0A;
inline constexpr std::uint8_t kMessageEnd = 0x0B;
inline constexpr std::uint8_t kLibrary = 0x0C;
inline constexpr std::uint8_t kArraySinglePrimitive = 0x0F;
inline constexpr std::uint8_t kArraySingleObject = 0x10;

// Member type classes and primitive types.
inline constexpr std::uint8_t kBtPrimitive = 0, kBtString = 1, kBtObject = 2, kBtObjectArray = 5;
inline constexpr std::uint8_t kPtBoolean = 1, kPtByte = 2, kPtInt32 = 8, kPtSingle = 11;

// The classes the protocol knows, with their member layouts.
enum class Cls : std::uint8_t {
  EthHostId,
  EthRequest,
  EthAccept,
  EthReject,
  EthData,
  EthDisconnect,
  EthPlay,
  Player,
  Messages,
  Shot,
  CoinPose,
  MatchNews,
  MatchSetup,
  Count
};

inline constexpr int kMaxMembers = 10;

struct Member {
  std::string_view name;
  std::uint8_t binaryType;
  std::uint8_t primitive;  // for kBtPrimitive
};

struct Schema {
  std::string_view name;
  std::array<Member, kMaxMembers> members;
  int count;
};

inline constexpr std::array<Member, kMaxMembers> kMessageMembers{
    {{"messageId", kBtObject, 0}, {"parameters", kBtObjectArray, 0}}};

inline constexpr std::array<Schema, static_cast<size_t>(Cls::Count)> kSchemas{{
    {"com.quennerbolt.morvantis.net.EthHostId", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthRequest", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthAccept", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthReject", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthData", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthDisconnect", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.net.EthPlay", kMessageMembers, 2},
    {"com.quennerbolt.morvantis.Player",
     {{{"isCPU", kBtPrimitive, kPtBoolean},
       {"id", kBtPrimitive, kPtInt32},
       {"name", kBtString, 0},
       {"colorIndex", kBtPrimitive, kPtInt32},
       {"secondaryColorIndex", kBtPrimitive, kPtInt32}}},
     5},
    {"com.quennerbolt.morvantis.net.Messages", {{{"value__", kBtPrimitive, kPtInt32}}}, 1},
    {"com.quennerbolt.morvantis.net.Shot",
     {{{"turn", kBtPrimitive, kPtInt32},
       {"impulse", kBtPrimitive, kPtBoolean},
       {"directionX", kBtPrimitive, kPtSingle},
       {"directionY", kBtPrimitive, kPtSingle},
       {"directionZ", kBtPrimitive, kPtSingle},
       {"power", kBtPrimitive, kPtSingle},
       {"spinX", kBtPrimitive, kPtSingle},
       {"spinY", kBtPrimitive, kPtSingle},
       {"spinZ", kBtPrimitive, kPtSingle}}},
     9},
    {"com.quennerbolt.morvantis.net.CoinPose",
     {{{"step", kBtPrimitive, kPtInt32},
       {"x", kBtPrimitive, kPtSingle},
       {"y", kBtPrimitive, kPtSingle},
       {"z", kBtPrimitive, kPtSingle},
       {"qx", kBtPrimitive, kPtSingle},
       {"qy", kBtPrimitive, kPtSingle},
       {"qz", kBtPrimitive, kPtSingle},
       {"qw", kBtPrimitive, kPtSingle}}},
     8},
    {"com.quennerbolt.morvantis.net.MatchNews",
     {{{"kind", kBtPrimitive, kPtInt32},
       {"turn", kBtPrimitive, kPtInt32},
       {"player", kBtPrimitive, kPtInt32},
       {"score0", kBtPrimitive, kPtInt32},
       {"score1", kBtPrimitive, kPtInt32},
       {"winner", kBtPrimitive, kPtInt32},
       {"waiting", kBtPrimitive, kPtBoolean},
       {"outside", kBtPrimitive, kPtBoolean},
       {"timeLeft", kBtPrimitive, kPtSingle},
       {"turnLeft", kBtPrimitive, kPtSingle}}},
     10},
    {"com.quennerbolt.morvantis.net.MatchSetup",
     {{{"board", kBtPrimitive, kPtInt32},
       {"formation", kBtPrimitive, kPtInt32},
       {"pins", kBtPrimitive, kPtInt32},
       {"coin", kBtPrimitive, kPtInt32},
       {"matchSeconds", kBtPrimitive, kPtInt32},
       {"turnSeconds", kBtPrimitive, kPtInt32}}},
     6},
}};

// A class of the match's own records (carried only inside a play message's parameters).
inline bool IsPlayClass(Cls c) {
  return c == Cls::Shot || c == Cls::CoinPose || c == Cls::MatchNews || c == Cls::MatchSetup;
}

inline const Schema& SchemaOf(Cls c) { return kSchemas[static_cast<size_t>(c)]; }

// The primitive members of a play record as raw 32-bit values in schema order (floats by their
// bits); fails (std::invalid_argument) for a value that is not finite.
std::array<std::uint32_t, kMaxMembers> Fields(const Object& o);
// A play record of class `c` from its raw member values.
Object PlayRecord(Cls c, const std::uint32_t* v);
Cls ClassOfRecord(const Object& o);
// The class of a message; fails (std::invalid_argument) for one outside the protocol.
Cls ClassOfMessage(const EthernetMessage& m);
// An empty message of class `c` (nullptr for a class that is not a message).
std::shared_ptr<EthernetMessage> MakeMessage(Cls c);
bool ValidUtf8(const std::string& s);

inline float F(std::uint32_t u) {
  float x;
  std::memcpy(&x, &u, 4);
  return x;
}
inline std::int32_t I(std::uint32_t u) { return static_cast<std::int32_t>(u); }

}  // namespace com::quennerbolt::morvantis::net::nrbf::schema
