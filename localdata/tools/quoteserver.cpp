// quoteserver --data <folder> --port <port> [--pace <ms>] [--rate <pushes/s>] [--seed <n>]
//             [--hostile <mode>] [--point-terminal <folder>] [--owned 1] [--http <port>]
//             [--packages <folder>] [--web-window <ms>]
// A quote station on 127.0.0.1 that serves the data tree of <folder> (see makesample) to the
// terminal and pushes changing quotes to every logged-in connection every <ms> milliseconds
// (default 1000; 0 pushes only on SIGUSR1), or as many answers a second as --rate says (a flood).
// Port 0 takes a free port. The first line on standard output is "listening 127.0.0.1:<port>".
// SIGUSR2 sends the station's notice to every terminal logged in (as after each login). SIGINT or
// SIGTERM stop it cleanly. --point-terminal makes the station the quotes server of
// "Setting/Communication.ini" in a terminal's folder. --hostile makes it misbehave after the login
// (garbage, mutate, cut, oversize, overcount, unasked, flood, slow, reset, silence), for trying
// the terminal's defences. A line "hostile <mode>" on standard input changes the mode while it runs
// ("hostile none": a good station again) and drops every connection, so the next login meets the
// new mode; the station answers with the same line on standard output once the mode is in place.
// "logins" answers "logins <n>", the logins the station has answered so far; "push" pushes once
// and answers "pushed" when the push is written to every connection. With --owned 1 the station
// stops when its standard input ends: the program that started it with a pipe there has gone,
// however it ended, and nobody is left to stop the station. --http adds the station's package
// site: GET /packages/<name> answers the file <name> of --packages (default "<folder>/packages");
// "http" on standard input answers "http <port>" (0 without the site). --web-window sets how long
// the site waits for a whole request (default 2000 ms).
#include "companions/QuoteServer/StationArgs.h"
#include "localdata/QuoteStation.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "companions/QuoteServer/LoopbackHttp.h"
#include "win32/Paths.h"

namespace {

using companions::ParseNumber;

int Usage() {
  std::fprintf(stderr,
               "usage: quoteserver --data <folder> --port <port> [--pace <ms>] [--rate <pushes/s>] [--seed <n>]\n"
               "                   [--hostile <mode>] [--point-terminal <folder>] [--owned 1] [--http <port>]\n"
               "                   [--packages <folder>] [--web-window <ms>]\n");
  return 2;
}


volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_push = 0;
volatile std::sig_atomic_t g_notice = 0;
// A mode asked for on standard input, -1 while none waits.
std::atomic<int> g_askedMode{-1};
std::atomic<bool> g_pushAsked{false};
std::atomic<companions::QuoteServer*> g_server{nullptr};
bool g_owned = false;
std::atomic<int> g_httpPort{0};

// A package name of the site: one plain file name, nothing that climbs or names a folder.
bool IsPackageName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name == "." || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if ((unsigned char)c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '?' || c == '%') return false;
  return true;
}

std::string PackageOf(const std::string& folder, const std::string& path, int* status) {
  const std::string prefix = "/packages/";
  *status = 404;
  if (path.rfind(prefix, 0) != 0 || !IsPackageName(path.substr(prefix.size()))) return std::string();
  std::ifstream file(std::filesystem::path(folder) / path.substr(prefix.size()), std::ios::binary);
  if (!file) return std::string();
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::string();
  *status = 200;
  return bytes;
}

// Reads the control lines; ends with standard input.
void ReadControlLines() {
  std::string line;
  while (std::getline(std::cin, line)) {
    companions::QuoteServer::Hostility mode;
    if (line.rfind("hostile ", 0) == 0 && companions::QuoteServer::ParseHostility(line.c_str() + 8, &mode)) {
      g_askedMode.store((int)mode);
    } else if (companions::QuoteServer* server = g_server.load(); line == "logins" && server) {
      std::printf("logins %zu\n", server->LoginCount());
      std::fflush(stdout);
    } else if (line == "push") {
      g_pushAsked = true;
    } else if (line == "http") {
      std::printf("http %d\n", g_httpPort.load());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "quoteserver: unknown control line \"%s\"\n", line.c_str());
    }
  }
  if (g_owned) g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, terminal, packages;
  long port = -1, pace = 1000, seed = 1, rate = 0, httpPort = -1;
  auto hostility = companions::QuoteServer::Hostility::None;
  for (int i = 1; i < argc; i += 2) {  // every option takes a value
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(argv[i], "--data") == 0 && value) {
      folder = value;
    } else if (std::strcmp(argv[i], "--point-terminal") == 0 && value) {
      terminal = value;
    } else if (std::strcmp(argv[i], "--port") == 0) {
      if (!ParseNumber(value, 0, 65535, &port)) return Usage();
    } else if (std::strcmp(argv[i], "--pace") == 0) {
      if (!ParseNumber(value, 0, 3600000, &pace)) return Usage();
    } else if (std::strcmp(argv[i], "--rate") == 0) {
      if (!ParseNumber(value, 1, 1000000, &rate)) return Usage();
    } else if (std::strcmp(argv[i], "--hostile") == 0) {
      if (!companions::QuoteServer::ParseHostility(value, &hostility)) return Usage();
    } else if (std::strcmp(argv[i], "--owned") == 0) {
      long owned = 0;
      if (!ParseNumber(value, 0, 1, &owned)) return Usage();
      g_owned = owned == 1;
    } else if (std::strcmp(argv[i], "--packages") == 0 && value) {
      packages = value;
    } else if (std::strcmp(argv[i], "--http") == 0) {
      if (!ParseNumber(value, 0, 65535, &httpPort)) return Usage();
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      if (!ParseNumber(value, 1, 0x7FFFFFFF, &seed)) return Usage();
    } else if (std::strcmp(argv[i], "--web-window") == 0) {
      long window = 0;
      if (!ParseNumber(value, 50, 60000, &window)) return Usage();
      companions::LoopbackHttp::SetRequestWindow((int)window);
    } else {
      return Usage();
    }
  }
  if (folder.empty() || port < 0) return Usage();

  // A signal only raises its flag; the loop below acts on it.
  for (int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, [](int) { g_stop = 1; });
  std::signal(SIGUSR1, [](int) { g_push = 1; });
  std::signal(SIGUSR2, [](int) { g_notice = 1; });
  std::signal(SIGPIPE, SIG_IGN);

  if (!CQuoteStation::LoadTree(folder)) {
    std::fprintf(stderr, "quoteserver: %s holds no code lists (write a tree with makesample)\n", folder.c_str());
    return 1;
  }
  CQuoteStation station((uint32_t)seed);
  const int stocks = station.PrepareWalk();
  const int actual = station.Start((int)port);
  if (actual == 0) {
    std::fprintf(stderr, "quoteserver: cannot listen on 127.0.0.1:%ld\n", port);
    return 1;
  }
  if (!terminal.empty()) {
    std::error_code error;
    const std::filesystem::path setting = std::filesystem::absolute(terminal, error) / "Setting";
    std::filesystem::create_directories(setting, error);
    const std::string ini = platform::WindowsPathFromLinux((setting / "Communication.ini").lexically_normal().string());
    if (error || !PointQuotesAtStation(ini.c_str(), actual)) {
      std::fprintf(stderr, "quoteserver: cannot write %s/Communication.ini\n", setting.c_str());
      return 1;
    }
  }
  companions::LoopbackHttp site;
  if (packages.empty()) packages = (std::filesystem::path(folder) / "packages").string();
  if (httpPort >= 0) {
    if (!site.Start((int)httpPort, [packages](const std::string& path, int* status) { return PackageOf(packages, path, status); })) {
      std::fprintf(stderr, "quoteserver: cannot serve packages on 127.0.0.1:%ld\n", httpPort);
      return 1;
    }
    g_httpPort = site.Port();
  }
  station.Server().SetHostility(hostility, (uint32_t)seed);
  g_server = &station.Server();
  std::printf("listening 127.0.0.1:%d\n", actual);
  std::printf("serving %s, %d stocks, pushing %s\n", folder.c_str(), stocks,
              pace ? (std::to_string(pace) + " ms").c_str() : "on SIGUSR1");
  std::fflush(stdout);

  std::thread(ReadControlLines).detach();

  // A flood: as many answers as the rate owes by now, looked at every millisecond. The walk steps
  // 20 ms after its last step ended (a step is the whole market's work, far slower than the rate);
  // between steps its latest answers are sent again.
  if (rate > 0) {
    const auto start = std::chrono::steady_clock::now();
    auto stepped = start - std::chrono::seconds(1);
    long long sent = 0;
    while (!g_stop) {
      const auto now = std::chrono::steady_clock::now();
      const double elapsed = std::chrono::duration<double>(now - start).count();
      const long long owed = (long long)(elapsed * (double)rate);
      if (sent >= owed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      int n = 0;
      if (now - stepped >= std::chrono::milliseconds(20)) {
        n = station.PushTick();
        stepped = std::chrono::steady_clock::now();
      } else {
        n = station.PushAgain();
      }
      sent += n > 0 ? n : 1;  // no subscriber yet: the walk still moves at the rate
    }
    g_server = nullptr;
    station.Stop();
    std::printf("stopped\n");
    return 0;
  }

  // Looks at the flags every 20 ms; with a pace, pushes whenever that much time has passed.
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(pace);
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (const int asked = g_askedMode.exchange(-1); asked >= 0) {
      const auto mode = (companions::QuoteServer::Hostility)asked;
      station.Server().SetHostility(mode, (uint32_t)seed);
      station.Server().DropConnections();
      std::printf("hostile %s\n", companions::QuoteServer::HostilityName(mode));
      std::fflush(stdout);
    }
    if (g_notice) {
      g_notice = 0;
      station.PushNotice();
    }
    const bool due = pace > 0 && std::chrono::steady_clock::now() >= next;
    const bool asked = g_pushAsked.exchange(false);
    if (!due && !g_push && !asked) continue;
    g_push = 0;
    if (due) next += std::chrono::milliseconds(pace);
    station.PushTick();
    if (asked) {
      std::printf("pushed\n");
      std::fflush(stdout);
    }
  }
  g_server = nullptr;
  station.Stop();
  std::printf("stopped\n");
  return 0;
}
