#pragma once
// Framing of one message: three serialization streams back to back, the signature, the message
// and the signature again. The same framing serves UDP datagrams and the TCP byte stream.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "game/net/ByteStream.h"
#include "game/net/EthernetMessage.h"

namespace com::quennerbolt::morvantis::net {

class EthernetSerializer {
 public:
  // The 5-byte signature framing every message: 04 05 FF 32 55.
  static const Bytes& signature;

  EthernetSerializer() : buffer_(256) {}

  // Writes the three streams of the frame to `out`; flushing is the caller's.
  void Serialize(ByteStream& out, const EthernetMessage& message) const;
  // Frames into this serializer's own buffer (under its lock) and returns a copy of the bytes.
  Bytes Serialize(const EthernetMessage& message);

  // Reads one frame. None when a signature stream is not the signature or when the middle stream
  // holds no message (the latter logs "Deserialized <class>"). A malformed or truncated stream
  // fails (nrbf::MalformedStream, EndOfStream, or the stream's own error).
  std::shared_ptr<const EthernetMessage> Deserialize(ByteStream& in) const;
  // Copies the bytes into the own buffer (under its lock) and reads one frame from it.
  std::shared_ptr<const EthernetMessage> Deserialize(const std::uint8_t* data, std::size_t size);
  std::shared_ptr<const EthernetMessage> Deserialize(const Bytes& data) {
    return Deserialize(data.data(), data.size());
  }

  static bool SignatureIsValid(const Object& object);

  // The frame of a message as bytes, without touching any serializer state.
  static void AppendFrame(std::vector<std::uint8_t>& out, const EthernetMessage& message);

 private:
  std::mutex lock_;
  MemoryStream buffer_;
};

}  // namespace com::quennerbolt::morvantis::net
