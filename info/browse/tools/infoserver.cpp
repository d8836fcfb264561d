// infoserver --data <folder> --port <port> [--pace <ms>] [--point-terminal <folder>]
// An information station on 127.0.0.1 that serves the information of the data tree in <folder>
// (see makesample): column lists, item texts, attachments and company information, and pushes
// the newest news item as an information message every <ms> milliseconds (default 0: only on
// SIGUSR1 or a "push" line on standard input, answered with "pushed"; "logins" answers "logins <n>"). Port 0 takes a free port;
// the first line on standard output is "listening 127.0.0.1:<port>". --point-terminal makes the
// station the information server of "Setting/Communication.ini" in a terminal's folder. SIGINT
// or SIGTERM stop it. --expert-port <port> also serves the experts' question service over HTTP
// (answers after --expert-delay <ms>; "expert" answers "expert <port>"); the control lines "ticker",
// "commentary" and "tickerfile <name>" push the ticker's notice list, a live commentary and the
// ticker's file; "published" answers "published <n> <last title>"; "items" lists the published
// items with their ids, states and attachment counts; "body <id>" an item's stored body in hex.
// --web-window <ms> sets how long the question service waits for a whole request (default 2000).
#include "companions/QuoteServer/LoopbackHttp.h"
#include "companions/QuoteServer/StationArgs.h"
#include "info/browse/tools/InfoStation.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "win32/Paths.h"

namespace {

using companions::ParseNumber;

int Usage() {
  std::fprintf(stderr, "usage: infoserver --data <folder> --port <port> [--pace <ms>] [--point-terminal <folder>] [--owned 1] [--web-window <ms>]\n");
  return 2;
}


volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_push = 0;
std::atomic<bool> g_pushAsked{false};
std::atomic<CInfoStation*> g_station{nullptr};
// With --owned 1 the station ends when its control input closes: the program that started it went.
bool g_owned = false;

bool RunWebControlLine(CInfoStation& station, const std::string& line) {
  if (line == "ticker") {
    station.Server().SendToAll(CStationWeb::BuildTickerPush());
    std::printf("pushed ticker\n");
  } else if (line == "commentary") {
    station.Server().SendToAll(CStationWeb::BuildCommentaryPush(1, {"大盘震荡上行，成交温和放大。", "券商板块午后走强。"}));
    std::printf("pushed commentary\n");
  } else if (line.rfind("tickerfile ", 0) == 0) {
    station.Server().SendToAll(CStationWeb::BuildTickerFilePush(line.substr(11), "[1]\r\na=站内公告\r\nb=欢迎使用\r\n"));
    std::printf("pushed tickerfile\n");
  } else if (line == "published") {
    std::printf("published %zu %s\n", station.Web().PublishedCount(), station.Web().LastPublishedTitle().c_str());
  } else if (line == "items") {
    // "items <n>" and "<id>:<state>:<attachments>" per item, on one line.
    const auto items = station.Items().Snapshot();
    std::string text = "items " + std::to_string(items.size());
    for (const auto& item : items) {
      int id = 0, state = 0;
      memcpy(&id, item.title.data() + 199, 4);
      memcpy(&state, item.title.data() + 203, 4);
      text += " " + std::to_string(id) + ":" + std::to_string(state) + ":" + std::to_string(item.attachments.size());
    }
    std::printf("%s\n", text.c_str());
  } else if (line.rfind("body ", 0) == 0) {
    // "body <id> <hex>": the stored body of an item, its bytes in hexadecimal ("-" when unknown).
    const int wanted = std::atoi(line.c_str() + 5);
    std::string hex = "-";
    for (const auto& item : station.Items().Snapshot()) {
      int id = 0;
      memcpy(&id, item.title.data() + 199, 4);
      if (id != wanted) continue;
      static const char kDigits[] = "0123456789abcdef";
      hex.clear();
      for (unsigned char c : item.body) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
      }
    }
    std::printf("body %d %s\n", wanted, hex.c_str());
  } else if (line == "expert") {
    std::printf("expert %d\n", station.Web().ExpertPort());
  } else {
    return false;
  }
  std::fflush(stdout);
  return true;
}

void ReadControlLines() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "push") {
      g_pushAsked = true;
    } else if (CInfoStation* station = g_station.load(); line == "logins" && station) {
      std::printf("logins %zu\n", station->Server().LoginCount());
      std::fflush(stdout);
    } else if (CInfoStation* web = g_station.load(); web && RunWebControlLine(*web, line)) {
    } else {
      std::fprintf(stderr, "infoserver: unknown control line \"%s\"\n", line.c_str());
    }
  }
  if (g_owned) g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, terminal;
  long port = -1, pace = 0, expertPort = -1, expertDelay = 0;
  for (int i = 1; i < argc; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(argv[i], "--data") == 0 && value) folder = value;
    else if (std::strcmp(argv[i], "--point-terminal") == 0 && value) terminal = value;
    else if (std::strcmp(argv[i], "--port") == 0) { if (!ParseNumber(value, 0, 65535, &port)) return Usage(); }
    else if (std::strcmp(argv[i], "--expert-port") == 0) { if (!ParseNumber(value, 0, 65535, &expertPort)) return Usage(); }
    else if (std::strcmp(argv[i], "--expert-delay") == 0) { if (!ParseNumber(value, 0, 3600000, &expertDelay)) return Usage(); }
    else if (std::strcmp(argv[i], "--pace") == 0) { if (!ParseNumber(value, 0, 3600000, &pace)) return Usage(); }
    else if (std::strcmp(argv[i], "--web-window") == 0) {
      long window = 0;
      if (!ParseNumber(value, 50, 60000, &window)) return Usage();
      companions::LoopbackHttp::SetRequestWindow((int)window);
    }
    else if (std::strcmp(argv[i], "--owned") == 0) {
      long owned = 0;
      if (!ParseNumber(value, 0, 1, &owned)) return Usage();
      g_owned = owned == 1;
    }
    else return Usage();
  }
  if (folder.empty() || port < 0) return Usage();
  for (int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, [](int) { g_stop = 1; });
  std::signal(SIGUSR1, [](int) { g_push = 1; });
  std::signal(SIGPIPE, SIG_IGN);

  if (!CInfoStation::LoadTree(folder)) {
    std::fprintf(stderr, "infoserver: %s holds no data tree (write one with makesample)\n", folder.c_str());
    return 1;
  }
  CInfoStation station;
  const int actual = station.Start((int)port);
  if (actual == 0) {
    std::fprintf(stderr, "infoserver: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  if (!terminal.empty()) {
    const std::string ini = platform::WindowsPathFromLinux(
        (std::filesystem::absolute(terminal) / "Setting" / "Communication.ini").lexically_normal().string());
    if (!PointInfoAtStation(ini.c_str(), actual)) std::fprintf(stderr, "infoserver: cannot write %s\n", ini.c_str());
  }
  if (expertPort >= 0 && station.Web().StartExpert((int)expertPort, (int)expertDelay) == 0)
    std::fprintf(stderr, "infoserver: cannot serve questions on 127.0.0.1:%ld\n", expertPort);
  std::printf("listening 127.0.0.1:%d\n", actual);
  std::fflush(stdout);
  g_station = &station;
  std::thread(ReadControlLines).detach();
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(pace);
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool due = pace > 0 && std::chrono::steady_clock::now() >= next;
    if (g_push || g_pushAsked.exchange(false) || due) {
      g_push = 0;
      station.PushPrompt();
      if (due) next = std::chrono::steady_clock::now() + std::chrono::milliseconds(pace);
      std::printf("pushed\n");
      std::fflush(stdout);
    }
  }
  g_station = nullptr;
  station.Web().Stop();
  station.Stop();
  return 0;
}
