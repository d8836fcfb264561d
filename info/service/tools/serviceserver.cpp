// serviceserver --data <folder> --port <port> [--http-port <port>] [--pace <ms>] [--point-terminal <folder>]
// A broker main station on 127.0.0.1: the quote station of the data tree <folder> (see
// makesample) with the broker's information service on the same connection, and the
// research-report web site on the HTTP port. Accounts and their passwords, reservable services,
// stock pools, reports, attachments and pushed items come from <folder>/Service. The first line
// on standard output is "listening 127.0.0.1:<port>", the second "http 127.0.0.1:<port>". Control
// lines on standard input: "pushinfo" pushes the next information item to every terminal logged in
// and answers "pushedinfo <n>"; "push" pushes quotes ("pushed"); "logins" answers
// "logins <accepted> <refused>"; "reservations" answers "reservations <n>"; "http" the second line
// again. SIGUSR1 pushes the next
// information item and quotes. SIGINT or SIGTERM stop it. --web-window <ms> sets how long the web
// site waits for a whole request (default 2000).
#include "info/service/tools/ServiceStation.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "win32/Paths.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_signalPush = 0;
std::atomic<int> g_asked{0};  // 1 pushinfo, 2 push, 3 logins, 4 reservations, 5 http
// With --owned 1 the station ends when its control input closes: the program that started it went.
bool g_owned = false;

int Usage() {
  std::fprintf(stderr, "usage: serviceserver --data <folder> --port <port> [--http-port <port>] [--pace <ms>] "
                       "[--point-terminal <folder>] [--owned 1] [--web-window <ms>]\n");
  return 2;
}

void ReadControlLines() {
  std::string line;
  while (std::getline(std::cin, line)) {
    int asked = line == "pushinfo" ? 1 : line == "push" ? 2 : line == "logins" ? 3 : line == "reservations" ? 4 : line == "http" ? 5 : 0;
    if (asked == 0) {
      std::fprintf(stderr, "serviceserver: unknown control line \"%s\"\n", line.c_str());
      continue;
    }
    while (g_asked.load() != 0 && !g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_asked = asked;
  }
  if (g_owned) g_stop = 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder, terminal;
  long port = -1, httpPort = 0, pace = 0;
  for (int i = 1; i + 1 < argc + 1; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!value) return Usage();
    char* end = nullptr;
    if (std::strcmp(argv[i], "--data") == 0) folder = value;
    else if (std::strcmp(argv[i], "--point-terminal") == 0) terminal = value;
    else if (std::strcmp(argv[i], "--port") == 0) port = std::strtol(value, &end, 10);
    else if (std::strcmp(argv[i], "--http-port") == 0) httpPort = std::strtol(value, &end, 10);
    else if (std::strcmp(argv[i], "--pace") == 0) pace = std::strtol(value, &end, 10);
    else if (std::strcmp(argv[i], "--owned") == 0) g_owned = std::strtol(value, &end, 10) == 1;
    else if (std::strcmp(argv[i], "--web-window") == 0) {
      long window = std::strtol(value, &end, 10);
      if (window < 50 || window > 60000) return Usage();
      companions::LoopbackHttp::SetRequestWindow((int)window);
    }
    else return Usage();
    if (end && *end) return Usage();
  }
  if (folder.empty() || port < 0 || port > 65535 || httpPort < 0 || httpPort > 65535 || pace < 0) return Usage();
  for (int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, [](int) { g_stop = 1; });
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGUSR1, [](int) { g_signalPush = 1; });

  CServiceStation station(folder);
  if (!station.Start((int)port, (int)httpPort)) {
    std::fprintf(stderr, "serviceserver: cannot serve %s on 127.0.0.1:%ld (a tree from makesample?)\n", folder.c_str(), port);
    return 1;
  }
  if (!terminal.empty()) {
    std::error_code error;
    const std::filesystem::path setting = std::filesystem::absolute(terminal, error) / "Setting";
    std::filesystem::create_directories(setting, error);
    const std::string ini = platform::WindowsPathFromLinux((setting / "Communication.ini").lexically_normal().string());
    if (error || !PointQuotesAtStation(ini.c_str(), station.Port())) {
      std::fprintf(stderr, "serviceserver: cannot write %s/Communication.ini\n", setting.c_str());
      return 1;
    }
  }
  std::printf("listening 127.0.0.1:%d\nhttp 127.0.0.1:%d\n", station.Port(), station.HttpPort());
  std::fflush(stdout);
  std::thread(ReadControlLines).detach();
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(pace);
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    switch (g_asked.exchange(0)) {
      case 1:
        std::printf("pushedinfo %d\n", station.PushInfoItem());
        break;
      case 2:
        station.Quotes().PushTick();
        std::printf("pushed\n");
        break;
      case 3:
        std::printf("logins %d %d\n", station.Logins(), station.Refusals());
        break;
      case 4:
        std::printf("reservations %d\n", station.Reservations());
        break;
      case 5:
        std::printf("http 127.0.0.1:%d\n", station.HttpPort());
        break;
      default:
        break;
    }
    if (g_signalPush) {
      g_signalPush = 0;
      station.PushInfoItem();
      station.Quotes().PushTick();
    }
    std::fflush(stdout);
    if (pace > 0 && std::chrono::steady_clock::now() >= next) {
      next += std::chrono::milliseconds(pace);
      station.Quotes().PushTick();
    }
  }
  station.Stop();
  std::printf("stopped\n");
  return 0;
}
