// The terminal program killed at the moments it writes its files (the code lists, finance values
// and sectors the station's login brings), started again on the same folder each time: every file
// is the old one or a whole new one, never a part, and what a kill left beside the files is swept
// by the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FileRoutines.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/Records.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

#if defined(QV_TERMINAL_PATH) && defined(QV_MAKESAMPLE_PATH)

namespace {

namespace qs = quoteserver_testing;
namespace fs = std::filesystem;

// The files the login writes whole, and a check that one holds whole records.
bool IsWatched(const std::string& name) {
  return name.rfind("InitDat/", 0) == 0 || name == "Setting/curfinance.fin" || name.rfind("Block/", 0) == 0;
}
std::string Whole(const std::string& name, const std::string& bytes) {
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".int") == 0) {
    if (bytes.size() < (size_t)CODELIST_RECORDS_OFFSET) return "a code list shorter than its head";
    int version, count;
    memcpy(&version, bytes.data(), 4);
    memcpy(&count, bytes.data() + CODELIST_RECORDS_OFFSET - 4, 4);
    const size_t records = bytes.size() - CODELIST_RECORDS_OFFSET;
    if (version != CODELIST_VERSION || count < 0 ||
        (records != (size_t)count * sizeof(CStockInfo) && records != (size_t)count * sizeof(CSectorStockInfo)))
      return "a code list cut in its records";
  }
  if (name == "Setting/curfinance.fin" && (bytes.size() < 8 || (bytes.size() - 8) % sizeof(CurrentFinanceFileRecord)))
    return "finance values cut in a record";
  return "";
}

// The files the login writes, with their bytes (the rest of the tree is the sample's and stays).
std::map<std::string, std::string> Files(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const char* folder : {"InitDat", "Setting", "Block"})
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(root) / folder, error)) {
      if (!entry.is_regular_file(error)) continue;
      const std::string name = entry.path().lexically_relative(root).string();
      if (!IsWatched(name)) continue;
      std::string bytes(entry.file_size(error), '\0');
      if (FILE* f = fopen(entry.path().c_str(), "rb")) {
        bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
        fclose(f);
      }
      files[name] = bytes;
    }
  return files;
}

pid_t StartTerminal(const std::string& home) {
  std::vector<std::string> env = {"QV_HOME=" + home, "TZ=Asia/Shanghai", "ASAN_OPTIONS=detect_leaks=0"};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("QV_", 0) != 0 && entry.rfind("TZ=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char program[] = QV_TERMINAL_PATH;
  char* argv[] = {program, nullptr};
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The newest write time among the login's files and their temporary files (the run log and the
// other settings the start writes are not the login's).
fs::file_time_type LastWrite(const std::string& root) {
  // The file clock's zero lies after every real stamp (libstdc++ counts from 2174): start below all.
  fs::file_time_type newest = fs::file_time_type::min();
  std::error_code error;
  for (const char* folder : {"InitDat", "Setting", "Block"})
    for (const auto& entry : fs::directory_iterator(fs::path(root) / folder, error))
      if (entry.is_regular_file(error) && IsWatched(entry.path().lexically_relative(root).string()))
        newest = std::max(newest, entry.last_write_time(error));
  return newest;
}

TEST(TerminalKillTest, AKillWhileTheLoginWritesLeavesEveryFileOldOrWhole) {
  platform::TempFolder pristine, terminal, stationTree;
  // Small trees: the terminal starts sooner, and the login still writes every kind of file.
  ASSERT_TRUE(qs::MakeSampleTree(pristine.LinuxPath(), 30));
  ASSERT_TRUE(qs::MakeSampleTree(stationTree.LinuxPath(), 60));
  qs::QuoteServerProcess station;
  ASSERT_TRUE(station.Start(stationTree.LinuxPath()));
  const std::string home = terminal.LinuxPath();

  // Each start is killed a little later after its first write: early in the writes, then deeper.
  // Every start begins from the same tree, whose lists differ from the station's, so its login
  // has to write them: a start that finds them already current would write nothing to kill.
  for (int extraMs : {0, 15, 60}) {
    SCOPED_TRACE(extraMs);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home, error)) fs::remove_all(entry.path(), error);
    fs::copy(pristine.LinuxPath(), home, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::string ini = platform::WindowsPathFromLinux(home + "/Setting/Communication.ini");
    ASSERT_TRUE(PointQuotesAtStation(ini.c_str(), station.Port()));
    // What a kill left beside the files goes with the next start.
    const std::string stale = home + "/InitDat/4352.int" WHOLE_FILE_TEMP_SUFFIX;
    if (FILE* f = fopen(stale.c_str(), "wb")) fputs("half of a code list", f), fclose(f);

    const auto before = Files(home);
    const auto quiet = LastWrite(home);
    const pid_t pid = StartTerminal(home);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool wrote = false;
    while (!(wrote = LastWrite(home) != quiet) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(wrote) << "the login wrote none of its files";
    for (const auto& [name, bytes] : Files(home)) {
      if (!IsWatched(name) || name.find(WHOLE_FILE_TEMP_SUFFIX) != std::string::npos) continue;
      const auto old = before.find(name);
      if (old != before.end() && old->second == bytes) continue;  // old
      EXPECT_EQ(Whole(name, bytes), "") << name;
      if (old != before.end()) EXPECT_FALSE(bytes.empty() && !old->second.empty()) << name << " emptied";
    }
    EXPECT_FALSE(fs::exists(stale)) << "the start left an interrupted write's file";
  }
  station.Stop();
}

// The files the close writes (pages, settings, UI state) with their bytes; logs and the intraday
// caches of the run are left out.
std::map<std::string, std::string> ExitFiles(const std::string& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().lexically_relative(root).string();
    if (name.find("runlog") != std::string::npos || name.find(".log") != std::string::npos ||
        name.find("Fenshi") != std::string::npos || name == "Merowlind.lock" || name.rfind("InitDat/", 0) == 0)
      continue;
    std::string bytes(entry.file_size(error), '\0');
    if (FILE* f = fopen(entry.path().c_str(), "rb")) {
      bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
      fclose(f);
    }
    files[name] = bytes;
  }
  return files;
}

fs::file_time_type NewestExitWrite(const std::string& root) {
  fs::file_time_type newest = fs::file_time_type::min();
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(root, error))
    if (entry.is_regular_file(error)) {
      const std::string name = entry.path().filename().string();
      if (name.find("runlog") == std::string::npos && name.find(".log") == std::string::npos)
        newest = std::max(newest, entry.last_write_time(error));
    }
  return newest;
}

// CPU time the process has used (clock ticks); -1 once it is gone.
long long CpuTicks(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char buffer[1024] = {};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  const char* end = strrchr(buffer, ')');
  if (n == 0 || end == nullptr) return -1;
  unsigned long long user = 0, system = 0;
  // Fields after the name: state, then 10 numbers, then utime and stime.
  if (sscanf(end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2) return -1;
  return (long long)(user + system);
}

// The process has its handler of the termination request in place. A process still loading (its
// pages read from a busy disk, or no processor yet on a loaded machine) uses no processor time
// either: taken for idle, it met the request before its handler and died of it (exit 143).
bool CatchesTermination(pid_t pid) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return false;
  char line[256];
  unsigned long long caught = 0;
  while (fgets(line, sizeof line, f))
    if (strncmp(line, "SigCgt:", 7) == 0) sscanf(line + 7, " %llx", &caught);
  fclose(f);
  return ((caught >> (SIGTERM - 1)) & 1) != 0;
}

// Started and waiting for input: the process catches the termination request and has used no
// processor time for a while.
bool WaitUntilIdle(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  long long last = -2;
  int quiet = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const long long ticks = CpuTicks(pid);
    if (ticks < 0) return false;
    quiet = ticks == last && CatchesTermination(pid) ? quiet + 1 : 0;
    if (quiet >= 6) return true;
    last = ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int WaitForExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The system's request to end (SIGTERM) closes the terminal as 退出 does: it ends with 0 and what
// it keeps is written. A kill in the middle of those writes leaves every file the old one or the
// whole new one, and the next start on the folder runs and closes cleanly.
TEST(TerminalKillTest, ATerminationRequestClosesAsExitAndAKillDuringTheExitWritesLeavesEveryFileOldOrWhole) {
  platform::TempFolder terminal;
  const std::string home = terminal.LinuxPath();
  ASSERT_TRUE(qs::MakeSampleTree(home, 20));
  // A first run makes the files a close writes; the second one's close is the reference. The
  // console's interrupt (SIGINT) ends the first as the system's request does.
  std::map<std::string, std::string> closed;
  for (int run = 0; run < 2; ++run) {
    const pid_t pid = StartTerminal(home);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilIdle(pid));
    kill(pid, run == 0 ? SIGINT : SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0) << "run " << run;
    closed = ExitFiles(home);
  }
  for (const char* kept : {"Setting/OpenPages.ini", "Setting/Merowlind.ini"}) EXPECT_TRUE(closed.count(kept)) << kept;

  // Each close is killed a little later after its first write.
  for (int extraMs : {0, 3, 12}) {
    SCOPED_TRACE(extraMs);
    const pid_t pid = StartTerminal(home);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilIdle(pid));
    const auto before = ExitFiles(home);
    const auto quiet = NewestExitWrite(home);
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (NewestExitWrite(home) == quiet && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
    kill(pid, SIGKILL);
    WaitForExit(pid);
    for (const auto& [name, bytes] : ExitFiles(home)) {
      if (name.find(WHOLE_FILE_TEMP_SUFFIX) != std::string::npos || name.find(".~") != std::string::npos) continue;
      const auto old = before.find(name);
      const auto whole = closed.find(name);
      const bool isOld = old != before.end() && old->second == bytes;
      const bool isWhole = whole != closed.end() && whole->second == bytes;
      EXPECT_TRUE(isOld || isWhole) << name << ": " << bytes.size() << " bytes, neither the old nor a whole close's";
    }
  }
  // The folder serves the next run: it starts, closes on request and leaves nothing half-written.
  const pid_t pid = StartTerminal(home);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilIdle(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(pid), 0);
  for (const auto& [name, bytes] : ExitFiles(home)) {
    EXPECT_EQ(name.find(WHOLE_FILE_TEMP_SUFFIX), std::string::npos) << name;
    EXPECT_EQ(name.find(".~"), std::string::npos) << name;
  }
}

}  // namespace

#endif
