// Byte streams hostile clients send the quote station, over several connections at once: login
// frames, requests, probes and whatever else, each connection's bytes written as they stand. The
// input holds the streams apart by "\xF7\xF7\xF7\xF7"; the station then pushes once to whoever
// stayed logged in.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "companions/RecvSend/Loopback.h"
#include "fuzz/FuzzSupport.h"
#include "localdata/QuoteStation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 16)) return 0;
  static CQuoteStation* station = [] {
    auto* s = new CQuoteStation(5);
    s->PrepareWalk();
    s->Start(0);
    return s;
  }();
  if (station->Port() == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> streams;
  for (size_t at = 0; streams.size() < 4;) {
    const size_t end = input.find("\xF7\xF7\xF7\xF7", at);
    streams.push_back(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 4;
  }
  std::vector<std::thread> clients;
  for (const std::string& stream : streams)
    clients.emplace_back([&stream] {
      const int fd = companions::ConnectLoopback(station->Port());
      if (fd < 0) return;
      companions::SendWhole(fd, stream.data(), stream.size());
      // Read what the station answers until it closes, so its writes never wait on us.
      companions::FinishAndClose(fd, 2000);
    });
  for (auto& c : clients) c.join();
  for (int i = 0; i < 2000 && station->Server().LiveConnections() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  station->PushTick();
  return 0;
}
