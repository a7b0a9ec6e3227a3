#pragma once
// The values that travel inside messages: texts, byte arrays, object arrays, player records,
// session notices and messages themselves. An Object is a small immutable-by-convention value;
// a default-constructed one is "none" (null).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "game/match/Player.h"
#include "game/net/PlayRecords.h"

namespace com::quennerbolt::morvantis::net {

// The session notices carried as data payloads.
enum class Messages : std::int32_t { Ready = 0, CancelReady = 1, StartSession = 2 };
const char* ToString(Messages m);
bool IsDefined(std::int32_t value);

class EthernetMessage;
class Object;

using Bytes = std::vector<std::uint8_t>;
using ObjectArray = std::vector<Object>;

class Object {
 public:
  using Message = std::shared_ptr<const EthernetMessage>;

  Object() = default;
  Object(std::nullptr_t) {}
  Object(std::string text) : value_(std::move(text)) {}
  Object(const char* text) : value_(std::string(text)) {}
  Object(Player player) : value_(std::move(player)) {}
  Object(Messages notice) : value_(notice) {}
  Object(Shot shot) : value_(shot) {}
  Object(CoinPose pose) : value_(pose) {}
  Object(MatchNews news) : value_(news) {}
  Object(MatchSetup setup) : value_(setup) {}
  Object(Bytes bytes) : value_(std::move(bytes)) {}
  Object(ObjectArray array) : value_(std::move(array)) {}
  template <typename M>
  Object(std::shared_ptr<M> message) : value_(Message(std::move(message))) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  // A record of the match played over the connection (Shot, CoinPose, MatchNews, MatchSetup).
  bool IsPlayRecord() const {
    return As<Shot>() || As<CoinPose>() || As<MatchNews>() || As<MatchSetup>();
  }
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&value_);
  }
  // The message held, when this object is one (of any kind); nullptr otherwise.
  const EthernetMessage* AsMessage() const;
  template <typename M>
  const M* AsMessageOf() const {
    return dynamic_cast<const M*>(AsMessage());
  }

  // Simple class name as the log shows it ("String", "Player", "Messages", "Byte[]", "Object[]",
  // a message's class name, "null").
  std::string ClassName() const;
  // Text form: a text itself, a notice's name, a class's full name for records and messages.
  std::string ToString() const;

 private:
  std::variant<std::monostate, std::string, Player, Messages, Bytes, ObjectArray, Message, Shot,
               CoinPose, MatchNews, MatchSetup>
      value_;
};

}  // namespace com::quennerbolt::morvantis::net
