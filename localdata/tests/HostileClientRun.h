#pragma once
// The hostile client program ("hostileclient", built beside the tests) turned on a station's
// ports, and the station's resident memory, for the tests that feed each station bad traffic. A
// target that uses this header adds
//   add_dependencies(<tests> qv_hostileclient)
//   target_compile_definitions(<tests> PRIVATE QV_HOSTILECLIENT_PATH="$<TARGET_FILE:qv_hostileclient>")
#include "localdata/tests/QuoteServerProcess.h"
#include "testing/TempFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace hostile_testing {

// Runs the client against `port` (and the web port when above 0) for `rounds` rounds of every
// attack; its output in *lines. True when it ended in time with every check held.
inline bool RunHostileClient(int port, int httpPort, int rounds, std::string* lines, int seed = 1) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<std::string> args = {QV_HOSTILECLIENT_PATH, "--port", std::to_string(port), "--rounds",
                                   std::to_string(rounds), "--seed", std::to_string(seed)};
  if (httpPort > 0) args.insert(args.end(), {"--http", std::to_string(httpPort)});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  char buffer[1024];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    lines->append(buffer, (size_t)n);
  }
  close(out[0]);
  // Its output ends as it exits: a few seconds more for the exit itself.
  int status = 0;
  pid_t done = 0;
  for (const auto exited = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       (done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < exited;)
    poll(nullptr, 0, 10);
  if (done != pid) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The resident memory of a process in KB, -1 when it cannot be read.
inline long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Sets a variable of the environment for the programs started while it lives, then puts it back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old, m_had = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (m_had) setenv(m_name.c_str(), m_old.c_str(), 1);
    else unsetenv(m_name.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

// A round of every attack, then another, on a running station (and its web port when above
// 0): "" when every check held, the station did not grow by more than `growthKb` across the
// second round and stopped cleanly; else what went wrong. Start the station inside a
// ScopedEnvironment of SmallQuarantine(), so the sanitizer's freed blocks do not pass for growth.
inline std::string AttackAndCheck(quoteserver_testing::QuoteServerProcess& station, int httpPort, long growthKb = 20 * 1024) {
  std::string lines;
  if (!RunHostileClient(station.Port(), httpPort, 1, &lines, 3)) return "first round:\n" + lines;
  const long settled = ResidentKb(station.Pid());
  if (!RunHostileClient(station.Port(), httpPort, 1, &lines, 5)) return "second round:\n" + lines;
  const long after = ResidentKb(station.Pid());
  if (settled <= 0 || after - settled > growthKb)
    return "resident " + std::to_string(settled) + " KB after a round, " + std::to_string(after) + " KB after another";
  if (std::getenv("QV_HOSTILE_VERBOSE")) std::fputs(lines.c_str(), stderr);
  if (!station.Stop()) return "the station did not stop cleanly";
  return "";
}

inline const char* SmallQuarantine() { return "quarantine_size_mb=4:detect_leaks=1"; }

#ifdef QV_MAKESAMPLE_PATH
// The station `program` on a sample tree with `extra` options, its web port from the answer to the
// control line `ask` (the number after `prefix`), fed the attacks: "" when it held (see AttackAndCheck).
inline std::string AttackStation(const std::string& program, const std::vector<std::string>& extra, const std::string& ask,
                                 const std::string& prefix) {
  platform::TempFolder folder;
  if (!quoteserver_testing::MakeSampleTree(folder.Linux("tree"))) return "no sample tree";
  ScopedEnvironment asan("ASAN_OPTIONS", SmallQuarantine());
  quoteserver_testing::QuoteServerProcess station;
  // The web attacks that stall a request end when the site gives up on it: a short window shows
  // the same give-up without waiting out the seconds a real client is allowed.
  std::vector<std::string> args = extra;
  args.insert(args.end(), {"--web-window", "500"});
  station.SetExtraArgs(args);
  if (!station.Start(folder.Linux("tree"), 0, 0, 30000, program)) return "the station did not start";
  const std::string answer = station.Control(ask, prefix);
  if (answer.empty()) return "the station did not name its web port";
  return AttackAndCheck(station, std::atoi(answer.c_str() + prefix.size()));
}
#endif

}  // namespace hostile_testing
