// The frame fuzzer's seeds are whole frames (signature, message, signature) of every message kind,
// byte for byte what the writer sends today, so mutations start from inputs that reach the
// parameters of each kind. MORVANTIS_WRITE_FUZZ_CORPUS=1 in the environment writes them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/net/EthernetSerializer.h"
#include "tests/game/net/NetTestSupport.h"

namespace {

using namespace nettest;
using net::Bytes;
using net::EthernetMessage;
using net::EthernetSerializer;

struct Seed {
  const char* file;
  std::vector<std::shared_ptr<const EthernetMessage>> frames;  // back to back in the file
};

std::vector<Seed> Seeds() {
  auto data = [](net::Object o) { return std::make_shared<net::EthData>(std::move(o)); };
  auto play = [](net::Object o) { return std::make_shared<net::EthPlay>(std::move(o)); };
  auto host = std::make_shared<net::EthHostId>("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
  auto player = data(MakePlayer(false, 1, "Zoë", 2, 5));
  return {
      {"request.bin", {EthernetMessage::EthRequest}},
      {"accept.bin", {EthernetMessage::EthAccept}},
      {"reject.bin", {EthernetMessage::EthReject}},
      {"disconnect.bin", {std::make_shared<net::EthDisconnect>()}},
      {"hostid.bin", {host}},
      {"data-player.bin", {player}},
      {"data-ready.bin", {data(net::Messages::Ready)}},
      {"data-cancelready.bin", {data(net::Messages::CancelReady)}},
      {"data-startsession.bin", {data(net::Messages::StartSession)}},
      {"data-text.bin", {data(net::Object("hola"))}},
      // The match's own message kind with each of its records.
      {"play-shot.bin", {play(net::Shot{7, false, 0.6f, 0.05f, -0.8f, 512.5f, 0.1f, 0, -0.2f})}},
      {"play-pose.bin", {play(net::CoinPose{1200, 0.25f, 0.01f, -1.5f, 0, 0.38f, 0, 0.92f})}},
      {"play-news.bin",
       {play(net::MatchNews{net::MatchNews::Ended, 31, 1, 2, 3, 1, true, false, 0, 9.5f})}},
      {"play-setup.bin", {play(net::MatchSetup{1, 3, 0, 4, 180, 15})}},
      {"stream-pose-news-shot.bin",
       {play(net::CoinPose{3, 0, 0.01f, 0, 0, 0, 0, 1}),
        play(net::MatchNews{net::MatchNews::State, 2, 1, 0, 0, -1, false, true, 55.25f, 14}),
        play(net::Shot{2, true, 0, 0.83f, 0.55f, 3.5f, 0, 0, 0})}},
      {"stream-request-accept-player-disconnect.bin",
       {EthernetMessage::EthRequest, EthernetMessage::EthAccept, player,
        std::make_shared<net::EthDisconnect>()}},
  };
}

}  // namespace

TEST(FuzzCorpus, HoldsAWholeFrameOfEveryMessageKind) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(MORVANTIS_SOURCE_DIR) / "fuzz/corpus/nrbf_frame";
  const char* write = std::getenv("MORVANTIS_WRITE_FUZZ_CORPUS");
  for (const auto& seed : Seeds()) {
    SCOPED_TRACE(seed.file);
    Bytes bytes;
    for (const auto& m : seed.frames) EthernetSerializer::AppendFrame(bytes, *m);
    if (write && *write) {
      fs::create_directories(dir);
      std::ofstream(dir / seed.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(ReadFile((dir / seed.file).string()), bytes)
        << "the seed is not what the writer sends (MORVANTIS_WRITE_FUZZ_CORPUS=1 writes it)";
    // Each file reads back as its frames, to the last byte.
    net::MemoryStream stream;
    stream.Write(bytes.data(), bytes.size());
    stream.Rewind();
    EthernetSerializer serializer;
    for (const auto& m : seed.frames) {
      auto read = serializer.Deserialize(stream);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->ClassName(), m->ClassName());
    }
    EXPECT_EQ(stream.Remaining(), 0u);
  }
}
