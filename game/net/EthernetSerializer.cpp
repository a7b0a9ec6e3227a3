/*
 * Frames a message between two signature streams and takes such frames apart again, leaving the
 * encoding of each stream to nrbf. Both Serialize overloads build the frame through AppendFrame,
 * and the Deserialize overloads end in the one that reads a ByteStream. The overloads that work on
 * plain bytes share buffer_ and hold lock_ while they use it; the ByteStream ones take no lock.
 */
#include "game/net/EthernetSerializer.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/net/Nrbf.h"

namespace com::quennerbolt::morvantis::net {

// SignatureStream writes the same five bytes from its own literal, so change both together or
// received frames fail the check.
const Bytes& EthernetSerializer::signature = *new Bytes{0x04, 0x05, 0xFF, 0x32, 0x55};

namespace {
// The signature stream never changes: written once, and never destroyed (worker threads may
// still frame while the program ends).
const std::vector<std::uint8_t>& SignatureStream() {
  static const std::vector<std::uint8_t>& bytes = *[] {
    auto* out = new std::vector<std::uint8_t>();
    nrbf::Write(*out, Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x55}));
    return out;
  }();
  return bytes;
}
}  // namespace

void EthernetSerializer::AppendFrame(std::vector<std::uint8_t>& out,
                                     const EthernetMessage& message) {
  const auto& sig = SignatureStream();
  out.insert(out.end(), sig.begin(), sig.end());
  // The message stream needs a shared pointer only to hold the root; this one does not own.
  nrbf::Write(out, Object(std::shared_ptr<const EthernetMessage>(
                       std::shared_ptr<const EthernetMessage>(), &message)));
  out.insert(out.end(), sig.begin(), sig.end());
}

void EthernetSerializer::Serialize(ByteStream& out, const EthernetMessage& message) const {
  // Framing into a local vector first means that a message nrbf::Write refuses puts nothing into
  // out.
  std::vector<std::uint8_t> frame;
  frame.reserve(512);
  AppendFrame(frame, message);
  out.Write(frame.data(), frame.size());
}

Bytes EthernetSerializer::Serialize(const EthernetMessage& message) {
  std::vector<std::uint8_t> frame;
  AppendFrame(frame, message);
  std::lock_guard<std::mutex> guard(lock_);
  buffer_.Reset();
  buffer_.Write(frame.data(), frame.size());
  // The copy is made before the guard is released. Position marks the end of what was just
  // written.
  return Bytes(buffer_.Buffer().begin(),
               buffer_.Buffer().begin() + static_cast<std::ptrdiff_t>(buffer_.Position()));
}

std::shared_ptr<const EthernetMessage> EthernetSerializer::Deserialize(ByteStream& in) const {
  // The order is fixed by the frame. A wrong first signature returns at once and leaves the rest
  // of the frame unread in the stream.
  if (!SignatureIsValid(nrbf::Read(in))) return nullptr;
  Object candidate = nrbf::Read(in);
  if (!SignatureIsValid(nrbf::Read(in))) return nullptr;
  if (auto m = candidate.As<Object::Message>(); m && *m) return *m;
  engine::Log::Error("Deserialized " + candidate.ClassName());
  return nullptr;
}

std::shared_ptr<const EthernetMessage> EthernetSerializer::Deserialize(const std::uint8_t* data,
                                                                       std::size_t size) {
  // Held through the parsing too, because that reads buffer_. The overload called below does not
  // lock, so this mutex is not taken twice.
  std::lock_guard<std::mutex> guard(lock_);
  buffer_.Reset();
  buffer_.Write(data, size);
  buffer_.Rewind();
  return Deserialize(buffer_);
}

bool EthernetSerializer::SignatureIsValid(const Object& object) {
  auto bytes = object.As<Bytes>();
  return bytes && *bytes == signature;
}

}  // namespace com::quennerbolt::morvantis::net
