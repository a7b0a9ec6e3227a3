// The connection's read loop (frames into the incoming queue) and write loop.
#include "game/net/EthernetClientState.h"

namespace com::quennerbolt::morvantis::net {

using engine::Log;
using namespace std::chrono_literals;

// One frame: waiting for its first byte takes as long as it takes (an idle peer is fine); the rest
// must come within the frame time-out. False at the end of the stream between frames.
std::shared_ptr<const EthernetMessage> EthernetClient::State::ReadFrame(SocketStream& s) {
  s.SetReadDeadline(std::nullopt);
  if (!s.AwaitData()) throw EndOfStream();
  s.SetReadDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(frameMs.load()));
  return serializer.Deserialize(s);
}

// Queues one incoming payload; false (and the peer to be dropped) when the queue is full.
bool EthernetClient::State::Queue(Object payload, std::size_t bytes, const IPEndPoint& from) {
  std::string text = payload.ToString();
  bool quiet = payload.IsPlayRecord();  // the match's records: many a second, not logged
  {
    std::lock_guard<std::mutex> guard(incomingMutex);
    if (Incoming.size() >= kMaxIncoming || incomingBytes + bytes > kMaxIncomingBytes) {
      Log::Warning("Dropping " + from.AddressText() + ": it floods the incoming queue (" +
                   std::to_string(Incoming.size()) + " items, " + std::to_string(incomingBytes) +
                   " bytes waiting)");
      return false;
    }
    Incoming.push_back({false, std::move(payload), bytes});
    incomingBytes += bytes;
    ++incomingCount;
  }
  if (!quiet) Log::Info("Received: " + text);
  return true;
}

void EthernetClient::State::ReadLoop(std::shared_ptr<SocketStream> s,
                                     std::shared_ptr<std::atomic<bool>> token) {
  const IPEndPoint from = s->Remote();
  // The read rate: a bucket of kReadBurst frames refilled at kMaxFramesPerSecond.
  double tokens = kReadBurst;
  auto refilled = std::chrono::steady_clock::now();
  while (!ended && !*token) {
    try {
      auto now = std::chrono::steady_clock::now();
      tokens = std::min<double>(
          kReadBurst,
          tokens + std::chrono::duration<double>(now - refilled).count() * kMaxFramesPerSecond);
      refilled = now;
      if (tokens < 1) {
        int waitMs = static_cast<int>((1 - tokens) * 1000 / kMaxFramesPerSecond) + 1;
        if (wake.WaitSignalled(waitMs)) throw SocketClosed();
        continue;
      }
      tokens -= 1;
      std::shared_ptr<const EthernetMessage> message;
      std::uint64_t before = s->BytesRead();
      try {
        message = ReadFrame(*s);
      } catch (const EndOfStream&) {
        if (ended) throw SocketClosed();
        // The other end closed its socket without a farewell (or inside a frame).
        Log::Info("Connection closed by " + from.AddressText());
        Close();
        break;
      }
      if (!message) continue;
      auto data = dynamic_cast<const EthData*>(message.get());
      auto play = dynamic_cast<const EthPlay*>(message.get());
      if (data || play) {
        Object payload;
        try {
          payload = data ? data->Data() : play->Record();
        } catch (const MissingParameter& e) {
          // The frame was whole, so the stream is still in step: skip only this message.
          Log::Warning("Skipped a data message from " + from.AddressText() + ": " + e.what());
          continue;
        }
        if (!Queue(std::move(payload), static_cast<std::size_t>(s->BytesRead() - before), from)) {
          Close();
          break;
        }
      } else if (dynamic_cast<const EthDisconnect*>(message.get())) {
        Disconnect();
        break;
      } else {
        Log::Info("Received message: " + std::string(message->ClassName()));
      }
    } catch (const SocketClosed&) {
      Log::Info("Connection closed");
      break;
    } catch (const SocketError& e) {
      if (e.code == ETIMEDOUT && !ended) {
        Log::Warning("Dropping " + from.AddressText() + ": no whole frame within " +
                     std::to_string(frameMs.load()) + " ms");
        Close();
      } else {
        LoopFailed("read", e);
      }
      break;
    } catch (const std::exception& e) {
      LoopFailed("read", e);
      break;
    }
  }
}

void EthernetClient::State::WriteLoop(std::shared_ptr<SocketStream> s,
                                      std::shared_ptr<std::atomic<bool>> token) {
  writeThread = std::this_thread::get_id();
  while (!*token) {
    if (!outgoingSemaphore.Wait()) break;
    std::unique_lock<std::mutex> lock(outgoingMutex);
    if (Outgoing.empty()) continue;
    DataObject item = std::move(Outgoing.front());
    Outgoing.pop_front();
    try {
      if (auto farewell = item.data.AsMessageOf<EthDisconnect>()) {
        Log::Info("Send disconnect");
        serializer.Serialize(*s, *farewell);
        s->Flush();
        lock.unlock();
        Disconnect();
        break;
      }
      if (auto play = item.data.AsMessageOf<EthPlay>()) {
        serializer.Serialize(*s, *play);  // the match's records: many a second, not logged
      } else {
        Log::Info("Sending data: " + item.data.ToString());
        EthData wrapped(std::move(item.data));
        serializer.Serialize(*s, wrapped);
      }
      if (item.flush) s->Flush();
    } catch (const SocketClosed&) {
      Log::Info("Connection closed");
      break;
    } catch (const std::exception& e) {
      lock.unlock();
      LoopFailed("write", e);
      break;
    }
  }
  {
    std::lock_guard<std::mutex> g(writeDoneMutex);
    writeLoopRunning = false;
  }
  writeDoneCv.notify_all();
}

}  // namespace com::quennerbolt::morvantis::net
