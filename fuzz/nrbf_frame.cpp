// Fuzz target for the frame reader: arbitrary bytes, as a datagram and as a TCP byte stream, must
// either decode or fail with the reader's own failures. Anything else (a crash, a sanitizer report,
// another exception) is a finding.
#include <cstddef>
#include <cstdint>

#include "engine/core/Log.h"
#include "game/net/EthernetSerializer.h"
#include "game/net/Nrbf.h"

namespace net = com::quennerbolt::morvantis::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    engine::Log::SetConsole(false);
    return true;
  }();
  (void)quiet;
  static net::EthernetSerializer serializer;
  try {
    auto m = serializer.Deserialize(data, size);
    if (auto play = dynamic_cast<const net::EthPlay*>(m.get())) {
      // The match's records: reading one is either a record or the missing-parameter failure.
      try {
        if (!play->Record().IsPlayRecord()) __builtin_trap();
      } catch (const net::MissingParameter&) {
      }
    }
    if (m) {
      // A decoded message must frame again and read back.
      auto again = serializer.Deserialize(serializer.Serialize(*m));
      if (!again || again->messageId != m->messageId) __builtin_trap();
    }
  } catch (const net::nrbf::MalformedStream&) {
  } catch (const net::EndOfStream&) {
  } catch (const std::invalid_argument&) {
    // A decoded graph the writer refuses would be a finding too.
    __builtin_trap();
  }
  // The same bytes as a stream of several frames.
  net::MemoryStream stream;
  stream.Write(data, size);
  stream.Rewind();
  for (int i = 0; i < 8 && stream.Remaining() > 0; ++i) {
    try {
      serializer.Deserialize(stream);
    } catch (const net::nrbf::MalformedStream&) {
      break;
    } catch (const net::EndOfStream&) {
      break;
    }
  }
  return 0;
}
