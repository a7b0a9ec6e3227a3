// Framing and the MS-NRBF writer and reader: reference vectors byte for byte, round trips of every
// message kind, the signature rules, non-message roots, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <filesystem>
#include <random>

#include "engine/core/Log.h"
#include "game/net/EthernetSerializer.h"
#include "game/net/Nrbf.h"
#include "tests/game/net/NetTestSupport.h"

namespace {

using namespace nettest;
using net::Bytes;
using net::EthernetSerializer;
using net::MemoryStream;
using net::Messages;
using net::Object;
namespace nrbf = net::nrbf;

// Gives one bare stream with no signatures around it. A whole frame is three such streams in a row
// (signature, message, signature), so the tests below build odd frames by joining results of this
// function.
std::vector<std::uint8_t> StreamOf(const Object& root) {
  std::vector<std::uint8_t> out;
  nrbf::Write(out, root);
  return out;
}

// Reads a single stream from the front of `bytes` and does not look at what follows, so a caller
// that cares must compare `consumed` with the size. `consumed` may be null, and it is set only on
// success: if nrbf::Read throws, the caller's value stays as it was.
Object ReadOne(const std::vector<std::uint8_t>& bytes, size_t* consumed = nullptr) {
  MemoryStream in;
  in.Write(bytes.data(), bytes.size());
  in.Rewind();
  Object o = nrbf::Read(in);
  if (consumed) *consumed = in.Position();
  return o;
}

Object Msg(std::shared_ptr<const net::EthernetMessage> m) { return Object(std::move(m)); }

// Pairs a reference file with a function that builds the same graph in memory, afresh on each
// call.
struct VectorCase {
  const char* file;
  std::function<Object()> graph;
};

// The table is built on the first call and then shared: the vector test checks each entry, and the
// mutation test takes the same files as its seeds. An entry added here takes part in both.
const std::vector<VectorCase>& VectorCases() {
  static const std::vector<VectorCase> cases = {
      {"signature.bin", [] { return Object(EthernetSerializer::signature); }},
      {"eth-accept.bin", [] { return Msg(std::make_shared<net::EthAccept>()); }},
      {"eth-reject.bin", [] { return Msg(std::make_shared<net::EthReject>()); }},
      {"eth-disconnect.bin", [] { return Msg(std::make_shared<net::EthDisconnect>()); }},
      {"eth-hostid-uuid.bin",
       [] {
         return Msg(std::make_shared<net::EthHostId>("3f2504e0-4f89-11d3-9a0c-0305e82c3301"));
       }},
      {"eth-data-player.bin",
       [] {
         // The two escaped bytes are the UTF-8 form of one letter, so the name has three
         // characters but four bytes. A length prefix that counted characters would show up as a
         // mismatch.
         return Msg(std::make_shared<net::EthData>(MakePlayer(false, 1, "Zo\xC3\xAB", 2, 5)));
       }},
      // A player without a name travels as a null name and comes back without one.
      {"eth-data-player-nullname.bin",
       [] { return Msg(std::make_shared<net::EthData>(MakePlayer(true, 2, "", 2, 5))); }},
      {"eth-data-ready.bin", [] { return Msg(std::make_shared<net::EthData>(Messages::Ready)); }},
      {"eth-data-startsession.bin",
       [] { return Msg(std::make_shared<net::EthData>(Messages::StartSession)); }},
  };
  return cases;
}

// Holds the writer and the reader against the same outside reference, so a mistake they share
// can't cancel itself out as it could in a plain round trip.
TEST(NrbfVectors, WriterProducesEveryVectorByteForByteAndReaderRebuildsItsGraph) {
  for (const auto& c : VectorCases()) {
    SCOPED_TRACE(c.file);
    auto expected = Vector(c.file);
    ASSERT_FALSE(expected.empty());
    Object graph = c.graph();
    EXPECT_EQ(StreamOf(graph), expected);
    size_t consumed = 0;
    Object back = ReadOne(expected, &consumed);
    // A reader that rebuilt the graph but stopped short of the last record would pass the next
    // check. In a frame, the bytes it left would be taken for the start of the following stream.
    EXPECT_EQ(consumed, expected.size());
    EXPECT_TRUE(SameObject(back, graph));
  }
}

// Covers three entry points with one reference: serializing to a byte array, serializing into a
// stream, and reading back from bytes.
TEST(NrbfVectors, WholeFrameMatchesAndReadsBackAsAccept) {
  auto frame = Vector("frame-sig-accept-sig.bin");
  EthernetSerializer serializer;
  EXPECT_EQ(serializer.Serialize(*net::EthernetMessage::EthAccept), frame);
  MemoryStream out;
  serializer.Serialize(out, *net::EthernetMessage::EthAccept);
  EXPECT_EQ(out.Buffer(), frame);
  auto m = serializer.Deserialize(frame);
  ASSERT_TRUE(m);
  EXPECT_TRUE(dynamic_cast<const net::EthAccept*>(m.get()));
  EXPECT_EQ(m->messageId, "morvantis://app/compat/1.6/accept");
}

// Several values sit on an edge. The 300-byte name is past 127, so its length prefix needs a
// second byte, and -2147483647 - 1 is the smallest int, spelled this way because 2147483648 does
// not fit an int literal.
TEST(EthernetSerializer, EveryMessageKindAndPayloadRoundTripsThroughBothForms) {
  std::vector<std::shared_ptr<const net::EthernetMessage>> messages = {
      std::make_shared<net::EthHostId>("0b8e9a2c-1f3d-4e5a-9b6c-7d8e9f0a1b2c"),
      std::make_shared<net::EthRequest>(),
      std::make_shared<net::EthAccept>(),
      std::make_shared<net::EthReject>(),
      std::make_shared<net::EthDisconnect>(),
      std::make_shared<net::EthData>(MakePlayer(false, 0, "Ana Lu\xC3\xADsa", 3, -1)),
      std::make_shared<net::EthData>(MakePlayer(true, 1, "", -1, -1)),
      std::make_shared<net::EthData>(
          MakePlayer(false, -7, std::string(300, 'x'), 2147483647, -2147483647 - 1)),
      std::make_shared<net::EthData>(Messages::Ready),
      std::make_shared<net::EthData>(Messages::CancelReady),
      std::make_shared<net::EthData>(Messages::StartSession),
      std::make_shared<net::EthData>(Object("a text payload")),
      std::make_shared<net::EthData>(Object()),
      // The match's own kind and its three records.
      std::make_shared<net::EthPlay>(net::Shot{12, false, 0.6f, 0.8f, 0, 431.5f, 0, -0.25f, 1e-3f}),
      std::make_shared<net::EthPlay>(net::Shot{-1, true, 0, 0, -1, 0, 0, 0, 0}),
      std::make_shared<net::EthPlay>(
          net::CoinPose{2147483647, -1.5f, 0.05f, 3e-8f, 0.1f, 0.7f, -0.1f, 0.7f}),
      std::make_shared<net::EthPlay>(
          net::MatchNews{net::MatchNews::Ended, 41, 1, 3, 2, 0, true, false, 0, 12.75f}),
      std::make_shared<net::EthPlay>(net::MatchSetup{2, 0, -1, 5, 60, 600}),
  };
  EthernetSerializer serializer;
  MemoryStream stream;
  // All frames are written before the first is read, so a read that takes one byte too many or too
  // few spoils the frame after it.
  for (const auto& m : messages) serializer.Serialize(stream, *m);
  stream.Rewind();
  for (const auto& m : messages) {
    SCOPED_TRACE(std::string(m->ClassName()) + " " +
                 (m->parameters ? (*m->parameters)[0].ClassName() : ""));
    auto viaStream = serializer.Deserialize(stream);  // frames follow each other on one stream
    ASSERT_TRUE(viaStream);
    EXPECT_TRUE(SameMessage(*viaStream, *m));
    auto viaBytes = serializer.Deserialize(serializer.Serialize(*m));
    ASSERT_TRUE(viaBytes);
    EXPECT_TRUE(SameMessage(*viaBytes, *m));
  }
  EXPECT_EQ(stream.Remaining(), 0u);
}

// An accessor reports a missing parameter and one of the wrong type in the same way, by throwing
// MissingParameter. The As check is an assert because the next line dereferences its result.
TEST(EthernetMessage, AccessorsCarryTheirElementAndFailWithoutIt) {
  net::EthHostId host("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  EXPECT_EQ(host.Host(), "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
  EXPECT_EQ(host.messageId, "morvantis://app/compat/1.6/hostId?");
  net::EthData data(Messages::CancelReady);
  ASSERT_TRUE(data.Data().As<Messages>());
  EXPECT_EQ(*data.Data().As<Messages>(), Messages::CancelReady);
  EXPECT_EQ(data.Data().ToString(), "CancelReady");

  EXPECT_THROW(net::EthHostId().Host(), net::MissingParameter);
  EXPECT_THROW(net::EthData().Data(), net::MissingParameter);
  net::EthHostId wrongType;
  // The parameter is present but holds a notice where a text belongs, so only a check of the
  // element's type can make Host() throw.
  wrongType.parameters = net::ObjectArray{Object(Messages::Ready)};
  EXPECT_THROW(wrongType.Host(), net::MissingParameter);
}

TEST(EthernetMessage, PlayRecordsTravelOnlyWhole) {
  net::EthPlay play(net::CoinPose{3, 1, 2, 3, 0, 0, 0, 1});
  EXPECT_EQ(play.messageId, "morvantis://app/compat/1.6/play?");
  ASSERT_TRUE(play.Record().As<net::CoinPose>());
  EXPECT_THROW(net::EthPlay(Object("not a record")).Record(), net::MissingParameter);
  EXPECT_THROW(net::EthPlay().Record(), net::MissingParameter);
  // A value that is not a finite number is refused by the writer and, forged, by the reader.
  float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::uint8_t> out;
  EXPECT_THROW(
      net::nrbf::Write(
          out, Object(std::make_shared<net::EthPlay>(net::Shot{0, true, nan, 0, 0, 1, 0, 0, 0}))),
      std::invalid_argument);
  // The writer refuses such a value, so the test edits a valid frame. Floats are little-endian
  // here: 2.0f is 0x40000000 and infinity is 0x7F800000. Both take four bytes, so the overwrite
  // shifts nothing and only the value is at fault.
  auto bytes =
      EthernetSerializer().Serialize(net::EthPlay(net::Shot{0, true, 0, 0, 1, 2, 0, 0, 0}));
  const std::uint8_t two[4] = {0x00, 0x00, 0x00, 0x40};  // 2.0f, the power
  // std::search returns the first match, so nothing ahead of the power may contain the same four
  // bytes, or the wrong place would be patched.
  auto at = std::search(bytes.begin(), bytes.end(), two, two + 4);
  // This has to be an assert: copying four bytes to end() would write past the vector.
  ASSERT_NE(at, bytes.end());
  const std::uint8_t infinity[4] = {0x00, 0x00, 0x80, 0x7F};
  std::copy(infinity, infinity + 4, at);
  EXPECT_THROW(EthernetSerializer().Deserialize(bytes), net::nrbf::MalformedStream);
}

// Two EthData messages with different notices are equal, because the payload takes no part in the
// comparison. So == can't show that a payload survived a trip.
TEST(EthernetMessage, EqualityFollowsTheIdentifier) {
  net::EthAccept a, b;
  net::EthReject r;
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_TRUE(*net::EthernetMessage::EthAccept == a);
  EXPECT_FALSE(a == r);
  EXPECT_FALSE(net::EthData(Messages::Ready) == net::EthHostId("x"));
  EXPECT_TRUE(net::EthData(Messages::Ready) == net::EthData(Messages::StartSession));
}

// Only a byte array of exactly these five bytes is accepted. The refused ones have a byte too
// many, a byte too few, a changed first, last or middle byte, or no bytes; then come the same
// bytes as a text and inside an object array, a message, and null.
TEST(EthernetSerializer, SignatureRules) {
  struct Case {
    Object object;
    bool valid;
  } cases[] = {
      {Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x55}), true},
      {Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x55, 0x00}), false},
      {Object(Bytes{0x04, 0x05, 0xFF, 0x32}), false},
      {Object(Bytes{0x05, 0x05, 0xFF, 0x32, 0x55}), false},
      {Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x54}), false},
      {Object(Bytes{0x04, 0x05, 0xFE, 0x32, 0x55}), false},
      {Object(Bytes{}), false},
      {Object("\x04\x05\xFF\x32\x55"), false},
      {Object(net::ObjectArray{Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x55})}), false},
      {Object(std::make_shared<net::EthAccept>()), false},
      {Object(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object.ClassName());
    EXPECT_EQ(EthernetSerializer::SignatureIsValid(c.object), c.valid);
  }
}

// Good signatures around something that is not a message make a reported failure, not an
// exception: Deserialize returns no message and logs one Error line with the class of what it
// found.
TEST(EthernetSerializer, NonMessageInTheMiddleYieldsNoneAndNamesItsClass) {
  const auto sig = StreamOf(Object(EthernetSerializer::signature));
  // Written by hand: the 17 header bytes, then 0x0A for a null root and 0x0B for the end of the
  // stream.
  std::vector<std::uint8_t> nullStream = {0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,
                                          0,    0,    0, 0, 0, 0,    0,    0x0A, 0x0B};
  struct Case {
    std::vector<std::uint8_t> middle;
    const char* line;
  } cases[] = {
      {StreamOf(Object(MakePlayer(false, 1, "Zo\xC3\xAB", 2, 5))), "Deserialized Player"},
      {StreamOf(Object(Messages::Ready)), "Deserialized Messages"},
      {StreamOf(Object("hello")), "Deserialized String"},
      {StreamOf(Object(net::ObjectArray{Object("a")})), "Deserialized Object[]"},
      {StreamOf(Object(Bytes{1, 2, 3})), "Deserialized Byte[]"},
      {nullStream, "Deserialized null"},
  };
  EthernetSerializer serializer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    engine::LogCapture log;
    std::vector<std::uint8_t> frame = sig;
    frame.insert(frame.end(), c.middle.begin(), c.middle.end());
    frame.insert(frame.end(), sig.begin(), sig.end());
    EXPECT_FALSE(serializer.Deserialize(frame));
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.line), 1u);
    // Together with the count above, this shows that the expected line is the only entry at any
    // level.
    EXPECT_EQ(log.Entries().size(), 1u);
  }
}

// Unlike a wrong middle object, a wrong signature logs nothing. One LogCapture spans both blocks,
// so the check at the end covers them together.
TEST(EthernetSerializer, WrongSignatureYieldsNoneQuietlyAndLeavesTheRestOfTheFrame) {
  EthernetSerializer serializer;
  auto accept = StreamOf(Object(std::make_shared<net::EthAccept>()));
  auto sig = StreamOf(Object(EthernetSerializer::signature));
  auto badSig = StreamOf(Object(Bytes{0x04, 0x05, 0xFF, 0x32, 0x56}));
  engine::LogCapture log;
  {
    // First stream not the signature: only that stream is read.
    MemoryStream in;
    for (auto* part : {&accept, &sig, &accept, &sig}) in.Write(part->data(), part->size());
    in.Rewind();
    EXPECT_FALSE(serializer.Deserialize(in));
    // Deserialize gives up after the first stream and does not skip ahead to a frame boundary.
    // What remains here is signature, accept, signature, so a further call would start on a whole
    // frame; after other bad input it might start in the middle of one.
    EXPECT_EQ(in.Position(), accept.size());
  }
  {
    // Trailing stream not the signature: all three are read.
    std::vector<std::uint8_t> frame = sig;
    frame.insert(frame.end(), accept.begin(), accept.end());
    frame.insert(frame.end(), badSig.begin(), badSig.end());
    EXPECT_FALSE(serializer.Deserialize(frame));
  }
  EXPECT_TRUE(log.Entries().empty());
}

// The longer message goes first: bytes of its 200-letter name left in a buffer kept between calls
// would show up in the shorter second result. `firstCopy` catches the opposite slip, a second call
// that changes the array already handed out.
TEST(EthernetSerializer, ByteArraySerializationsAreIndependent) {
  EthernetSerializer serializer;
  Bytes first =
      serializer.Serialize(net::EthData(MakePlayer(false, 1, std::string(200, 'n'), 0, 1)));
  Bytes firstCopy = first;
  Bytes second = serializer.Serialize(*net::EthernetMessage::EthAccept);
  EXPECT_EQ(first, firstCopy);
  EXPECT_EQ(second, Vector("frame-sig-accept-sig.bin"));
  EXPECT_LT(second.size(), first.size());
}

// --- hostile input ---------------------------------------------------------------------------

std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, size_t offset,
                                  std::vector<std::uint8_t> with) {
  // Overwrites in place, so the size and all later offsets stay the same. `bytes` is a copy, which
  // leaves the caller's vector alone. `offset` plus the size of `with` must fit inside it, because
  // std::copy checks nothing.
  std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}
// Cuts `remove` bytes at `offset` and puts `insert` in their place; with `remove` 0 it only
// inserts. Unless both sizes match, everything behind that point moves.
std::vector<std::uint8_t> Spliced(std::vector<std::uint8_t> bytes, size_t offset, size_t remove,
                                  std::vector<std::uint8_t> insert) {
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + remove));
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset), insert.begin(), insert.end());
  return bytes;
}
// The 17 bytes a stream starts with: record type 0, then four little-endian ints for root id 1,
// header id -1, major version 1 and minor version 0. The cases that patch offsets 0, 1, 5 and 9
// hit these fields.
std::vector<std::uint8_t> Header() {
  return {0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0};
}
std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Offsets are positions in the reference files, so a file with a new layout means working them out
// again. For example, the identifier of eth-accept.bin starts at 0xa3: one byte of record type,
// four of id, one of length and 33 of text make 39, which is 0xca - 0xa3, the span that the null
// case cuts out.
TEST(NrbfReader, RejectsMalformedStreamsAsFailures) {
  const auto accept = Vector("eth-accept.bin");
  const auto player = Vector("eth-data-player.bin");
  const auto ready = Vector("eth-data-ready.bin");
  const auto host = Vector("eth-hostid-uuid.bin");
  const auto sig = Vector("signature.bin");
  // Changes the id of the identifier text to 6. The case that nests this message inside the host
  // message needs it, so that a clash of ids is not what gets the stream refused.
  const auto acceptId6 = Patched(accept, 0xa4, {0x06});
  std::string longText(nrbf::Limits::kMaxTextBytes + 1, 'a');
  // A length prefix carries seven bits per byte, lowest first, so 0x81 0x20 means 1 + 32 * 128 =
  // 4097. It is spelled out by hand and agrees with the text only while kMaxTextBytes is 4096;
  // change the two together.
  std::vector<std::uint8_t> longString =
      Cat({Header(),
           {0x06, 1, 0, 0, 0, 0x81, 0x20},
           std::vector<std::uint8_t>(longText.begin(), longText.end()),
           {0x0B}});

  // As little-endian ints, FF FF FF 7F is 2147483647 and four FF bytes are -1. The prefix 0x80
  // 0x00 spells length 0 in two bytes where one is enough. Putting a null record in place of the
  // five-byte reference at 0xc7 leaves the array it named in the stream with nothing pointing to
  // it.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a header", Patched(accept, 0, {0x01})},
      {"header id", Patched(accept, 5, {0x00})},
      {"major version", Patched(accept, 9, {0x02})},
      {"root id", Patched(accept, 1, {0x02})},
      {"unknown library name", Patched(accept, 0x17, {'X'})},
      {"unknown class", Patched(accept, 0x83, {'u'})},
      {"class outside the allow-list", Patched(accept, 0x5d, {'o', 'r', 'g'})},
      {"member count", Patched(accept, 0x84, {0x03})},
      {"unknown member name", Patched(accept, 0x89, {'M'})},
      {"member type", Patched(accept, 0x9d, {0x01})},
      {"class names another library", Patched(accept, 0x9f, {0x07})},
      {"boolean other than 0/1", Patched(player, 0x13e, {0x02})},
      {"undefined notice value", Patched(ready, 0x118, {0x03})},
      {"primitive type of a member", Patched(ready, 0x113, {0x09})},
      {"record type not allowed", Patched(accept, 0x57, {0x07})},
      {"message identifier null", Spliced(accept, 0xa3, 0xca - 0xa3, {0x0A})},
      {"message identifier not a text", Patched(accept, 0xa3, {0x08})},
      {"non-minimal length prefix", Cat({Header(), {0x06, 1, 0, 0, 0, 0x80, 0x00, 0x0B}})},
      {"length prefix too long",
       Cat({Header(), {0x06, 1, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x0B}})},
      {"text over the limit", longString},
      {"invalid UTF-8", Patched(player, 0x149, {0xC3, 0x28})},
      {"overlong UTF-8", Patched(player, 0x149, {0xC0, 0xAF})},
      {"huge object array", Patched(host, 0xd5, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative array length", Patched(host, 0xd5, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"array longer than the limit", Patched(host, 0xd5, {17, 0, 0, 0})},
      {"huge byte array", Patched(sig, 0x16, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"array of ints", Patched(sig, 0x1a, {0x08})},
      {"duplicate id", Patched(host, 0xda, {0x03})},
      {"id zero", Patched(host, 0xda, {0x00})},
      {"reference to an undefined id", Patched(player, 0xd6, {0x09})},
      {"reference to the wrong kind", Patched(player, 0xd6, {0x04})},
      {"reference to the root", Patched(player, 0xd6, {0x01})},
      {"reference to an undefined array", Patched(player, 0xc8, {0x07})},
      {"records never referenced", Spliced(player, 0xc7, 5, {0x0A})},
      {"player referenced twice",
       Spliced(player, 0xd1, 9, {2, 0, 0, 0, 0x09, 5, 0, 0, 0, 0x09, 5, 0, 0, 0})},
      {"second library", Spliced(accept, 0x57, 0, {0x0C, 9, 0, 0, 0, 0x01, 'x'})},
      {"stray null record", Spliced(accept, 0x57, 0, {0x0A})},
      {"message inside the array",
       Cat({std::vector<std::uint8_t>(host.begin(), host.begin() + 0xd9),
            {0x09, 5, 0, 0, 0},
            std::vector<std::uint8_t>(accept.begin() + 0x57, accept.begin() + 0x58),
            {5, 0, 0, 0},
            std::vector<std::uint8_t>(acceptId6.begin() + 0x5c, acceptId6.end())})},
      {"no end record", std::vector<std::uint8_t>(accept.begin(), accept.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Two exception types count as a proper refusal and EXPECT_THROW takes just one, hence the try
    // block. An exception of another type escapes it and fails the test.
    try {
      ReadOne(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const nrbf::MalformedStream&) {
    } catch (const net::EndOfStream&) {
    }
  }
}

// The cut moves from length 0 to one byte short of the whole, through the opening signature, the
// message and the closing signature. Returning no message is not enough, since that would make a
// cut frame look like one with a wrong signature.
TEST(NrbfReader, EveryTruncationOfAFrameFailsCleanly) {
  EthernetSerializer serializer;
  auto frame = serializer.Serialize(net::EthData(MakePlayer(false, 1, "Zo\xC3\xAB", 2, 5)));
  for (size_t n = 0; n < frame.size(); ++n) {
    std::vector<std::uint8_t> cut(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(serializer.Deserialize(cut), std::exception) << "length " << n;
  }
}

TEST(NrbfReader, StreamLimitHoldsOnAnEndlessStream) {
  // A stream source that never ends: the reader stops at its size limit instead of reading on.
  class Endless : public net::ByteStream {
   public:
    // Fills all that is asked for and never reports an end, so running out of data can't be what
    // stops the reader. `next_` carries on across calls, so the 17 header bytes come out in order
    // however the reads are split; after them, odd positions give 0x0A and even ones 0x10.
    size_t Read(std::uint8_t* dst, size_t max) override {
      for (size_t i = 0; i < max; ++i)
        dst[i] = next_ < 17 ? Header()[next_] : (next_ % 2 ? 0x0A : 0x10), ++next_;
      return max;
    }
    void Write(const std::uint8_t*, size_t) override {}
    size_t next_ = 0;
  } endless;
  EXPECT_THROW(nrbf::Read(endless), nrbf::MalformedStream);
}

// A changed stream may still decode, for instance when an edit writes the value that was already
// there, so a normal return is accepted as well. Only a crash or another exception type fails.
TEST(NrbfReader, RandomMutationsNeverCrashAndOnlyFailCleanly) {
  // The fixed seed makes a failure repeatable. The C++ standard fixes the raw output of mt19937
  // but not the results of its distributions, so keep drawing with % if runs are to match between
  // libraries.
  std::mt19937 rng(1234);
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const auto& c : VectorCases()) seeds.push_back(Vector(c.file));
  EthernetSerializer serializer;
  for (int i = 0; i < 20000; ++i) {
    auto bytes = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = static_cast<std::uint8_t>(rng());
    try {
      ReadOne(bytes);
    } catch (const nrbf::MalformedStream&) {
    } catch (const net::EndOfStream&) {
    }
  }
}

// Inputs that once broke the reader (found by fuzzing) stay here as regression cases.
TEST(NrbfReader, RegressionInputsFailCleanlyOrDecode) {
  namespace fs = std::filesystem;
  // The path is built from the source directory, so the working directory doesn't matter. If the
  // folder is missing, directory_iterator throws and the test fails instead of passing without
  // input.
  fs::path dir = fs::path(MORVANTIS_SOURCE_DIR) / "tests/game/net/regressions";
  EthernetSerializer serializer;
  for (const auto& entry : fs::directory_iterator(dir)) {
    // A new case needs no code, just a file in the folder; notes kept beside the inputs as .md are
    // passed over.
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    auto bytes = ReadFile(entry.path().string());
    try {
      serializer.Deserialize(bytes);
    } catch (const nrbf::MalformedStream&) {
    } catch (const net::EndOfStream&) {
    }
  }
}

}  // namespace
