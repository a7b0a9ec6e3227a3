#pragma once
// A writer and a strict reader of the MS-NRBF binary object format, for exactly the object graphs
// the local-network protocol carries: a byte array, the six message classes, their object array of
// parameters, texts, player records and session notices.
//
// The reader treats its input as hostile: it builds only the classes of its allow-list with their
// exact member layouts, never recurses over records (the graph shape is fixed by the types), checks
// every length against its limits and the bytes left before it allocates, and rejects anything
// else as a MalformedStream.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/net/ByteStream.h"
#include "game/net/Object.h"

namespace com::quennerbolt::morvantis::net::nrbf {

// The code library every class record names: one fixed text, the same in every copy of the game.
inline constexpr std::string_view kLibraryName =
    "Morvantis, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// The reader's written limits. A stream beyond any of them is malformed.
struct Limits {
  static constexpr std::size_t kMaxStreamBytes = 64 * 1024;  // one serialization stream
  static constexpr std::size_t kMaxTextBytes = 4096;         // one text (UTF-8 bytes)
  static constexpr std::size_t kMaxArrayLength = 16;         // elements of an object array
  static constexpr std::size_t kMaxByteArrayLength = 4096;   // elements of a byte array
  static constexpr std::size_t kMaxRecords = 64;             // records in one stream
};

class MalformedStream : public std::runtime_error {
 public:
  explicit MalformedStream(const std::string& what)
      : std::runtime_error("Malformed stream: " + what) {}
};

// Appends one complete stream (header ... end record) whose root is `root`. Fails
// (std::invalid_argument) for a graph outside the protocol's types.
void Write(std::vector<std::uint8_t>& out, const Object& root);

// Fails (std::invalid_argument, saying why) for an item that a data message cannot carry to the
// other end: a kind outside the protocol, a text over kMaxTextBytes or not UTF-8, an array over
// its limit, a frame stream over kMaxStreamBytes. Costs one serialization.
void Check(const Object& item);

// `text` made fit to travel: every byte that is not part of a valid UTF-8 character becomes
// U+FFFD, and the text is cut after the last whole character that fits in `maxBytes`.
std::string FitText(std::string_view text, std::size_t maxBytes = Limits::kMaxTextBytes);

// Reads exactly one stream and returns its root. Fails with MalformedStream, EndOfStream, or
// whatever the byte stream itself throws.
Object Read(ByteStream& in);

}  // namespace com::quennerbolt::morvantis::net::nrbf
