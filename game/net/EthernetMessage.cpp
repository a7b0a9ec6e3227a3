/*
 * Names the values that messages carry and guards access to a message's element. Object keeps its
 * value in a variant, and its two text methods visit it with a branch per alternative, the message
 * pointer coming last. A message gets its identifier and parameters in the constructor; Element
 * then checks that a first parameter exists, and Host and Record go through it before they check
 * its type.
 */
#include "game/net/EthernetMessage.h"

namespace com::quennerbolt::morvantis::net {

const char* ToString(Messages m) {
  switch (m) {
    case Messages::Ready:
      return "Ready";
    case Messages::CancelReady:
      return "CancelReady";
    case Messages::StartSession:
      return "StartSession";
  }
  // A Messages value cast from a number outside the three cases ends up here instead of running
  // off the end.
  return "?";
}

// Both ends count: 0 and 2 pass, -1 and 3 fail. The stream writer and reader both ask this, so a
// notice refused on receipt is also refused for sending.
bool IsDefined(std::int32_t value) { return value >= 0 && value <= 2; }

const EthernetMessage* Object::AsMessage() const {
  auto m = std::get_if<Message>(&value_);
  // Null has two causes: the variant holds something else, or it holds an empty message pointer.
  return m ? m->get() : nullptr;
}

std::string Object::ClassName() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        // These tests must stay constexpr: the last branch uses v as a pointer, which would not
        // compile for a type such as std::string.
        if constexpr (std::is_same_v<T, std::monostate>)
          return "null";
        else if constexpr (std::is_same_v<T, std::string>)
          return "String";
        else if constexpr (std::is_same_v<T, Player>)
          return "Player";
        else if constexpr (std::is_same_v<T, Messages>)
          return "Messages";
        else if constexpr (std::is_same_v<T, Bytes>)
          return "Byte[]";
        else if constexpr (std::is_same_v<T, ObjectArray>)
          return "Object[]";
        else if constexpr (std::is_same_v<T, Shot>)
          return "Shot";
        else if constexpr (std::is_same_v<T, CoinPose>)
          return "CoinPose";
        else if constexpr (std::is_same_v<T, MatchNews>)
          return "MatchNews";
        else if constexpr (std::is_same_v<T, MatchSetup>)
          return "MatchSetup";
        else
          return v ? std::string(v->ClassName()) : "null";
      },
      value_);
}

// A null value or an empty message pointer gives an empty text, where ClassName gives "null". The
// notice branch needs net:: because the plain name would find this member function.
std::string Object::ToString() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return "";
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else if constexpr (std::is_same_v<T, Player>)
          return "com.quennerbolt.morvantis.Player";
        else if constexpr (std::is_same_v<T, Messages>)
          return net::ToString(v);
        else if constexpr (std::is_same_v<T, Bytes>)
          return "System.Byte[]";
        else if constexpr (std::is_same_v<T, ObjectArray>)
          return "System.Object[]";
        else if constexpr (std::is_same_v<T, Shot>)
          return "com.quennerbolt.morvantis.net.Shot";
        else if constexpr (std::is_same_v<T, CoinPose>)
          return "com.quennerbolt.morvantis.net.CoinPose";
        else if constexpr (std::is_same_v<T, MatchNews>)
          return "com.quennerbolt.morvantis.net.MatchNews";
        else if constexpr (std::is_same_v<T, MatchSetup>)
          return "com.quennerbolt.morvantis.net.MatchSetup";
        else
          return v ? v->FullName() : "";
      },
      value_);
}

// In these initializers the bare class name would find the static member of the same name, hence
// the net:: in front.
const std::shared_ptr<const net::EthRequest>& EthernetMessage::EthRequest =
    *new std::shared_ptr<const net::EthRequest>(std::make_shared<net::EthRequest>());
const std::shared_ptr<const net::EthAccept>& EthernetMessage::EthAccept =
    *new std::shared_ptr<const net::EthAccept>(std::make_shared<net::EthAccept>());
const std::shared_ptr<const net::EthReject>& EthernetMessage::EthReject =
    *new std::shared_ptr<const net::EthReject>(std::make_shared<net::EthReject>());

EthernetMessage::EthernetMessage(std::string_view suffix, std::optional<ObjectArray> params)
    : messageId(std::string(morvantisPreffix) + std::string(suffix)),
      parameters(std::move(params)) {}

const Object& EthernetMessage::Element() const {
  // An absent array and an empty one fail alike, since indexing an empty array is undefined.
  // Elements after the first are ignored.
  if (!parameters || parameters->empty())
    throw MissingParameter(std::string(ClassName()) + " carries no parameter");
  return (*parameters)[0];
}

const Object& EthPlay::Record() const {
  const Object& record = Element();
  if (!record.IsPlayRecord()) throw MissingParameter("EthPlay parameter is not a play record");
  return record;
}

const std::string& EthHostId::Host() const {
  auto text = Element().As<std::string>();
  if (!text) throw MissingParameter("EthHostId parameter is not a text");
  return *text;
}

}  // namespace com::quennerbolt::morvantis::net
