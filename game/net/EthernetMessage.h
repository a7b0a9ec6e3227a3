#pragma once
// The messages two copies of the game exchange: one announcement over UDP and, over TCP, the
// handshake, data and farewell. Receivers tell kinds apart by class, never by identifier.
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/net/Object.h"

namespace com::quennerbolt::morvantis::net {

class EthRequest;
class EthAccept;
class EthReject;

// Thrown when a message lacks the element its kind carries (or holds one of the wrong type).
class MissingParameter : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EthernetMessage {
 public:
  static constexpr std::string_view morvantisPreffix = "morvantis://app/compat/1.6/";
  static constexpr std::string_view kNamespace = "com.quennerbolt.morvantis.net";

  // Shared instances, made once and reused for every send (never destroyed, so worker threads
  // may still use them while the program ends).
  static const std::shared_ptr<const net::EthRequest>& EthRequest;
  static const std::shared_ptr<const net::EthAccept>& EthAccept;
  static const std::shared_ptr<const net::EthReject>& EthReject;

  // Declared as "any object" on the wire; always a text here.
  std::string messageId;
  // None, or (as every sender makes it) an array of exactly one element.
  std::optional<ObjectArray> parameters;

  virtual ~EthernetMessage() = default;
  virtual std::string_view ClassName() const = 0;
  std::string FullName() const { return std::string(kNamespace) + "." + std::string(ClassName()); }

  bool operator==(const EthernetMessage& other) const { return messageId == other.messageId; }
  std::size_t Hash() const { return std::hash<std::string>{}(messageId); }

 protected:
  EthernetMessage(std::string_view suffix, std::optional<ObjectArray> params);
  // The single element of `parameters`; MissingParameter when there is none.
  const Object& Element() const;
};

#define MORVANTIS_NET_MESSAGE(Name, Suffix)                       \
  class Name : public EthernetMessage {                           \
   public:                                                        \
    static constexpr std::string_view kSuffix = Suffix;           \
    Name() : EthernetMessage(kSuffix, std::nullopt) {}            \
    std::string_view ClassName() const override { return #Name; } \
  };

MORVANTIS_NET_MESSAGE(EthRequest, "request")
MORVANTIS_NET_MESSAGE(EthAccept, "accept")
MORVANTIS_NET_MESSAGE(EthReject, "reject")
MORVANTIS_NET_MESSAGE(EthDisconnect, "disconnect")
#undef MORVANTIS_NET_MESSAGE

// The discovery announcement: carries the sender's host identifier.
class EthHostId : public EthernetMessage {
 public:
  static constexpr std::string_view kSuffix = "hostId?";
  EthHostId() : EthernetMessage(kSuffix, std::nullopt) {}
  explicit EthHostId(std::string host)
      : EthernetMessage(kSuffix, ObjectArray{Object(std::move(host))}) {}
  std::string_view ClassName() const override { return "EthHostId"; }
  // Fails (MissingParameter) when the element is missing or not a text.
  const std::string& Host() const;
};

// One item of the connection's outgoing queue.
class EthData : public EthernetMessage {
 public:
  static constexpr std::string_view kSuffix = "data?";
  EthData() : EthernetMessage(kSuffix, std::nullopt) {}
  explicit EthData(Object data) : EthernetMessage(kSuffix, ObjectArray{std::move(data)}) {}
  std::string_view ClassName() const override { return "EthData"; }
  // Fails (MissingParameter) when there is no element.
  const Object& Data() const { return Element(); }
};

// One record of the match played over the connection (PlayRecords.h): our own message kind, which
// a copy that speaks only the lobby's messages never receives (it never says it can play).
class EthPlay : public EthernetMessage {
 public:
  static constexpr std::string_view kSuffix = "play?";
  EthPlay() : EthernetMessage(kSuffix, std::nullopt) {}
  explicit EthPlay(Object record) : EthernetMessage(kSuffix, ObjectArray{std::move(record)}) {}
  std::string_view ClassName() const override { return "EthPlay"; }
  // Fails (MissingParameter) when the element is missing or not a play record.
  const Object& Record() const;
};

}  // namespace com::quennerbolt::morvantis::net

template <>
struct std::hash<com::quennerbolt::morvantis::net::EthernetMessage> {
  std::size_t operator()(const com::quennerbolt::morvantis::net::EthernetMessage& m) const {
    return m.Hash();
  }
};
