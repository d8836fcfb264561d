#pragma once
// The quote station as a program of its own ("quoteserver", built beside the tests), for tests
// that connect the terminal's connection road to it: start it on a data tree and a port, make it
// push, stop it; and point the terminal's server list at it. A target that uses this header adds
//   add_dependencies(<tests> qv_quoteserver qv_sampledata)
//   target_compile_definitions(<tests> PRIVATE QV_QUOTESERVER_PATH="$<TARGET_FILE:qv_quoteserver>"
//                                              QV_MAKESAMPLE_PATH="$<TARGET_FILE:qv_sampledata>")
#include "localdata/QuoteStation.h"
#include "localdata/Records.h"
#include "market/CommSiteSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace quoteserver_testing {

// Runs a program to its end; true when it exited with 0.
inline bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#ifdef QV_MAKESAMPLE_PATH
// Writes the sample data tree into a folder (Linux path) with the makesample program; `stocks` a
// market (0: the program's own number). The maker costs seconds of processor time under the
// sanitizers and a copy milliseconds, and its trees are the same bytes for the same size: each
// size is made once per build of the maker, kept beside it and copied. A tree is made under a name
// of its own and renamed into place whole, so test programs running at once never copy half of
// one; a kept tree of an older maker goes when a newer one is made.
inline bool MakeSampleTree(const std::string& folder, int stocks = 0) {
  namespace fs = std::filesystem;
  struct stat maker {};
  if (stat(QV_MAKESAMPLE_PATH, &maker) != 0) return false;
  const fs::path cache = fs::path(QV_MAKESAMPLE_PATH).parent_path() / "sample-cache";
  const std::string size = std::to_string(stocks) + "-";
  const fs::path kept = cache / (size + std::to_string(maker.st_mtim.tv_sec) + "." +
                                 std::to_string(maker.st_mtim.tv_nsec) + "-" + std::to_string(maker.st_size));
  std::error_code error;
  if (!fs::exists(kept / "InitDat", error)) {
    fs::create_directories(cache, error);
    for (const auto& entry : fs::directory_iterator(cache, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(size, 0) == 0 && name.find(".making-") == std::string::npos && entry.path() != kept)
        fs::remove_all(entry.path(), error);
    }
    const fs::path making = kept.string() + ".making-" + std::to_string(getpid());
    fs::remove_all(making, error);
    std::vector<std::string> args = {QV_MAKESAMPLE_PATH};
    if (stocks > 0) args.insert(args.end(), {"--stocks", std::to_string(stocks)});
    args.push_back(making.string());
    if (!RunProgram(args)) {
      fs::remove_all(making, error);
      return false;
    }
    fs::rename(making, kept, error);  // another program's tree may have come first: either serves
    if (error) fs::remove_all(making, error);
  }
  error.clear();
  fs::copy(kept, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
  return !error;
}
#endif

// The station program as a child process. Starting waits (at most `startMs`) for its first line,
// which names the port.
class QuoteServerProcess {
 public:
  QuoteServerProcess() = default;
  ~QuoteServerProcess() { Stop(); }
  QuoteServerProcess(const QuoteServerProcess&) = delete;
  QuoteServerProcess& operator=(const QuoteServerProcess&) = delete;

  // Port 0 takes a free port; pace 0 pushes only when told (Push).
  bool Start(const std::string& dataFolder, int port = 0, int paceMs = 0, int startMs = 30000
#ifdef QV_QUOTESERVER_PATH
             ,
             const std::string& program = QV_QUOTESERVER_PATH
#else
             ,
             const std::string& program = ""
#endif
  ) {
    Stop();
    int pipeEnds[2], control[2];
    if (program.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    if (pipe2(control, O_CLOEXEC) != 0) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, control[0], STDIN_FILENO);
    // Owned: the station ends with its control pipe, so a test program that dies before it can
    // stop it leaves no station behind (holding the test runner's output open).
    std::vector<std::string> args = {program, "--data", dataFolder, "--port", std::to_string(port),
                                     "--pace", std::to_string(paceMs), "--owned", "1"};
    args.insert(args.end(), m_extra.begin(), m_extra.end());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    close(control[0]);
    if (spawned != 0) {
      close(pipeEnds[0]);
      close(control[1]);
      m_pid = -1;
      return false;
    }
    m_out = pipeEnds[0];
    m_control = control[1];
    const std::string line = ReadLine(startMs);
    const char* prefix = "listening 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
      Stop();
      return false;
    }
    m_port = std::atoi(line.c_str() + strlen(prefix));
    return m_port > 0;
  }

  int Port() const { return m_port; }
  pid_t Pid() const { return m_pid; }
  bool Running() const { return m_pid > 0; }

  // One push of changing quotes to every logged-in connection.
  bool Push() const { return m_pid > 0 && kill(m_pid, SIGUSR1) == 0; }
  // Options of the next starts beyond data, port and pace ({"--hostile", "garbage"}, say).
  void SetExtraArgs(std::vector<std::string> extra) { m_extra = std::move(extra); }
  // Changes the running station's misbehaviour ("none": good again); it drops its connections, so
  // the next login meets the mode. True once the station says the mode is in place.
  bool SetHostility(const std::string& mode, int ms = 10000) {
    return Ask("hostile " + mode, "hostile " + mode, ms) == "hostile " + mode;
  }
  // The logins the station has received since it started; -1 when it does not answer.
  long LoginCount(int ms = 10000) {
    const std::string answer = Ask("logins", "logins ", ms);
    return answer.empty() ? -1 : std::atol(answer.c_str() + 7);
  }
  // One push of changing quotes, written to every logged-in connection when this returns true.
  bool PushNow(int ms = 10000) { return Ask("push", "pushed", ms) == "pushed"; }
  // Any control line of the station, and its answer that begins with `prefix` ("" when none).
  std::string Control(const std::string& line, const std::string& prefix, int ms = 10000) { return Ask(line, prefix, ms); }

  // SIGTERM, then waits for the end (at most `ms`, then SIGKILL); true when the program stopped
  // cleanly (exit 0) in time.
  bool Stop(int ms = 20000) {
    if (m_pid <= 0) return false;
    kill(m_pid, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pid_t done = 0;
    while ((done = waitpid(m_pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
      pollfd none{-1, 0, 0};
      poll(&none, 0, 10);
    }
    if (done == 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, &status, 0);
      status = -1;
    }
    m_pid = -1;
    if (m_out >= 0) close(m_out);
    m_out = -1;
    if (m_control >= 0) close(m_control);
    m_control = -1;
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  // Writes a control line and returns the first answer that begins with `prefix` ("" when none
  // comes within `ms`).
  std::string Ask(const std::string& line, const std::string& prefix, int ms) {
    if (m_pid <= 0 || m_control < 0) return "";
    signal(SIGPIPE, SIG_IGN);  // a station that died fails the write, not the test program
    const std::string sent = line + "\n";
    if (write(m_control, sent.data(), sent.size()) != (ssize_t)sent.size()) return "";
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
         std::chrono::steady_clock::now() < end;)
      if (const std::string answer = ReadLine(ms); answer.rfind(prefix, 0) == 0) return answer;
    return "";
  }

  std::string ReadLine(int ms) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{m_out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char c;
      if (read(m_out, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  int m_control = -1;  // the station's standard input
  int m_port = 0;
  std::vector<std::string> m_extra;
};

// Makes the loopback station at `port` the quotes server of the terminal's "Communication.ini"
// (in the program folder's Setting folder), with automatic connection.
inline bool PointTerminalAt(int port, const char* serverName = "行情主站") {
  return PointQuotesAtStation(GetCommunicationIniPath(), port, serverName) != 0;
}

// The station's latest price of a stock, read from the station's own tree with plain file reads:
// the last price in the quote part of the code's record in its market's intraday cache
// ("FenshiDat/<group>.fen", a 16-byte header, then a directory of 318-byte entries: the code,
// then its 310-byte record whose first 16 bytes say where the record lives). 0 when the code is
// not there.
inline int StationPrice(const std::string& stationFolder, const CodeInfo& code) {
  const std::string path = stationFolder + "/FenshiDat/" + std::to_string(code.wMarketType & 0xFF00) + ".fen";
  std::ifstream file(path, std::ios::binary);
  CodeIndexHeader header{};
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) return 0;
  for (int i = 0; i < std::min(header.nCodeCount, CODE_INDEX_MAX_CODES); ++i) {
    CodeIndexDirEntry entry{};
    if (!file.read(reinterpret_cast<char*>(&entry), sizeof entry)) return 0;
    if (entry.code.wMarketType != code.wMarketType || memcmp(entry.code.szCode, code.szCode, 6) != 0) continue;
    int last = 0;
    file.seekg(entry.record.head.nRecordOffset + (int)sizeof(CodeIndexLocator) + QUOTE_MARKET_OFFSET + 12);
    return file.read(reinterpret_cast<char*>(&last), sizeof last) ? last : 0;
  }
  return 0;
}

#ifdef QV_MAKESAMPLE_PATH
// The connection step of an end-to-end test in one call: a sample tree for the station in
// `stationFolder` (written when it holds none yet; never the terminal's own folder), the station
// started on a free port, and the terminal's "Communication.ini" (of the program folder now set)
// naming it. The terminal then connects on its reconnect timers; `station.Stop()` drops it and
// `station.Start(stationFolder, station.Port())` brings it back.
inline bool StartStationForTerminal(QuoteServerProcess& station, const std::string& stationFolder, int paceMs = 0) {
  if (access((stationFolder + "/InitDat").c_str(), F_OK) != 0 && !MakeSampleTree(stationFolder)) return false;
  return station.Start(stationFolder, 0, paceMs) && PointTerminalAt(station.Port());
}
#endif

}  // namespace quoteserver_testing
