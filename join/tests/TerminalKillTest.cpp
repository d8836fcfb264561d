// The terminal program killed at the moments it writes its files (the code lists, finance values
// and sectors the station's login brings; the pages and settings its close writes): every file is
// the old one or a whole new one, never a part, and what a kill left beside the files is swept by
// the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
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

// One start killed `extraMs` after its login's first write; what it finds wrong with the files,
// one line each.
std::vector<std::string> KillDuringTheLogin(const std::string& home, int extraMs) {
  std::vector<std::string> faults;
  const std::string stale = home + "/InitDat/4352.int" WHOLE_FILE_TEMP_SUFFIX;
  const auto before = Files(home);
  const auto quiet = LastWrite(home);
  const pid_t pid = StartTerminal(home);
  if (pid <= 0) return {"the terminal did not start"};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool wrote = false;
  while (!(wrote = LastWrite(home) != quiet) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!wrote) return {"the login wrote none of its files"};
  for (const auto& [name, bytes] : Files(home)) {
    if (!IsWatched(name) || name.find(WHOLE_FILE_TEMP_SUFFIX) != std::string::npos) continue;
    const auto old = before.find(name);
    if (old != before.end() && old->second == bytes) continue;  // old
    if (const std::string whole = Whole(name, bytes); !whole.empty()) faults.push_back(name + ": " + whole);
    if (old != before.end() && bytes.empty() && !old->second.empty()) faults.push_back(name + " emptied");
  }
  if (fs::exists(stale)) faults.push_back("the start left an interrupted write's file");
  return faults;
}

TEST(TerminalKillTest, AKillWhileTheLoginWritesLeavesEveryFileOldOrWhole) {
  platform::TempFolder pristine, stationTree;
  // Small trees: the terminal starts sooner, and the login still writes every kind of file.
  ASSERT_TRUE(qs::MakeSampleTree(pristine.LinuxPath(), 30));
  ASSERT_TRUE(qs::MakeSampleTree(stationTree.LinuxPath(), 60));
  qs::QuoteServerProcess station;
  ASSERT_TRUE(station.Start(stationTree.LinuxPath()));

  // Each start is killed a little later after its first write: early in the writes, then deeper.
  // Every start has a copy of the same tree, whose lists differ from the station's, so its login
  // has to write them: a start that finds them already current would write nothing to kill. The
  // starts are independent and run side by side.
  const int kills[] = {0, 15, 60};
  std::vector<std::unique_ptr<platform::TempFolder>> homes;
  for (size_t i = 0; i < std::size(kills); ++i) {
    homes.push_back(std::make_unique<platform::TempFolder>());
    const std::string home = homes.back()->LinuxPath();
    std::error_code error;
    fs::copy(pristine.LinuxPath(), home, fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    const std::string ini = platform::WindowsPathFromLinux(home + "/Setting/Communication.ini");
    ASSERT_TRUE(PointQuotesAtStation(ini.c_str(), station.Port()));
    // What a kill left beside the files goes with the next start.
    if (FILE* f = fopen((home + "/InitDat/4352.int" WHOLE_FILE_TEMP_SUFFIX).c_str(), "wb"))
      fputs("half of a code list", f), fclose(f);
  }
  std::vector<std::future<std::vector<std::string>>> runs;
  for (size_t i = 0; i < std::size(kills); ++i)
    runs.push_back(std::async(std::launch::async, KillDuringTheLogin, homes[i]->LinuxPath(), kills[i]));
  for (size_t i = 0; i < runs.size(); ++i)
    for (const std::string& fault : runs[i].get()) ADD_FAILURE() << "killed " << kills[i] << " ms in: " << fault;
  station.Stop();
  while (!homes.empty()) homes.pop_back();  // each folder puts back the paths it found, newest first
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

// CPU time the process has used (clock ticks), -1 once it is gone; and whether its main thread
// sleeps (waits for input) rather than runs, waits for the disk or is stopped.
long long CpuTicks(pid_t pid, bool* sleeping = nullptr) {
  FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char buffer[1024] = {};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  const char* end = strrchr(buffer, ')');
  if (n == 0 || end == nullptr) return -1;
  char state = 0;
  unsigned long long user = 0, system = 0;
  // Fields after the name: state, then 10 numbers, then utime and stime.
  if (sscanf(end + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &user, &system) != 3) return -1;
  if (sleeping) *sleeping = state == 'S';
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

// Started and waiting for input: the process catches the termination request, and its main thread
// has slept (not run, nor waited for the disk: a start reading its pages from a busy disk uses no
// processor time either) without using processor time for a while.
bool WaitUntilIdle(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  long long last = -2;
  int quiet = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    bool sleeping = false;
    const long long ticks = CpuTicks(pid, &sleeping);
    if (ticks < 0) return false;
    quiet = ticks == last && sleeping && CatchesTermination(pid) ? quiet + 1 : 0;
    // Quiet, and then a while longer: bars take their last sizes from timers after the start, and
    // every close compared here should see them settled.
    if (quiet >= 6) {
      std::this_thread::sleep_for(std::chrono::seconds(3));
      return true;
    }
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

// One start on `home` whose close, asked for by the system's request, is killed `extraMs` after
// its first write; the files that are neither the old one nor the reference close's, by name.
// A close's state may differ from run to run (the bars' sizes follow what the window showed), so
// these are held against a later whole close too before they count as half-written.
std::vector<std::pair<std::string, std::string>> KillDuringTheClose(const std::string& home, int extraMs,
                                                                    const std::map<std::string, std::string>& closed) {
  std::vector<std::pair<std::string, std::string>> faults;
  const pid_t pid = StartTerminal(home);
  if (pid <= 0 || !WaitUntilIdle(pid)) {
    if (pid > 0) kill(pid, SIGKILL), WaitForExit(pid);
    return {{"the terminal never came to rest", ""}};
  }
  const auto before = ExitFiles(home);
  const auto quiet = NewestExitWrite(home);
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
    if (!isOld && !isWhole) faults.emplace_back(name, bytes);
  }
  return faults;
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

  // A close killed at its first write, and one killed deeper in its writes. They share the folder:
  // what a close writes names the folder's own files.
  std::vector<std::pair<int, std::pair<std::string, std::string>>> unmatched;
  for (int extraMs : {0, 12})
    for (auto& file : KillDuringTheClose(home, extraMs, closed)) unmatched.push_back({extraMs, std::move(file)});
  // The folder serves the next run: it starts, closes on request and leaves nothing half-written.
  const pid_t pid = StartTerminal(home);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntilIdle(pid));
  kill(pid, SIGTERM);
  EXPECT_EQ(WaitForExit(pid), 0);
  const auto last = ExitFiles(home);
  for (const auto& [name, bytes] : last) {
    EXPECT_EQ(name.find(WHOLE_FILE_TEMP_SUFFIX), std::string::npos) << name;
    EXPECT_EQ(name.find(".~"), std::string::npos) << name;
  }
  for (const auto& [extraMs, file] : unmatched) {
    const auto& [name, bytes] = file;
    const auto whole = last.find(name);
    if (whole == last.end() || whole->second != bytes)
      ADD_FAILURE() << "killed " << extraMs << " ms in: " << name << ": " << bytes.size()
                    << " bytes, neither the old nor a whole close's";
  }
}

}  // namespace

#endif
