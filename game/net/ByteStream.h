#pragma once
// Byte streams the framing reads from and writes to: an in-memory growable buffer, and (in
// Socket.h) the stream of a connected TCP socket.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace com::quennerbolt::morvantis::net {

// The stream ended before a whole serialization stream was read.
class EndOfStream : public std::runtime_error {
 public:
  EndOfStream() : std::runtime_error("End of stream encountered before parsing was completed") {}
};

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to `max` bytes (at least one, blocking as needed); 0 at the end of the stream.
  virtual std::size_t Read(std::uint8_t* dst, std::size_t max) = 0;
  virtual void Write(const std::uint8_t* src, std::size_t n) = 0;
  virtual void Flush() {}
  // Upper bound of the bytes that can still be read, when the stream knows it.
  virtual std::size_t Remaining() const { return SIZE_MAX; }

  // Reads exactly `n` bytes or fails with EndOfStream.
  void ReadExact(std::uint8_t* dst, std::size_t n);
};

// A growable in-memory buffer with one position for reading and writing.
class MemoryStream : public ByteStream {
 public:
  explicit MemoryStream(std::size_t capacity = 0) { buffer_.reserve(capacity); }
  std::size_t Read(std::uint8_t* dst, std::size_t max) override;
  void Write(const std::uint8_t* src, std::size_t n) override;
  std::size_t Remaining() const override { return buffer_.size() - position_; }

  // Empties the buffer and rewinds it (the capacity stays).
  void Reset() {
    buffer_.clear();
    position_ = 0;
  }
  void Rewind() { position_ = 0; }
  const std::vector<std::uint8_t>& Buffer() const { return buffer_; }
  std::size_t Position() const { return position_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
};

}  // namespace com::quennerbolt::morvantis::net
