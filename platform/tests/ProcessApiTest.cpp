/*
 * Drives the Win32-style process calls with real child processes and files: command line
 * splitting, process lists, starting, waiting and ending, opening files and addresses, variable
 * expansion and the system version. Children are Linux programs named through drive Z: or shell
 * scripts in a temporary folder, and they are judged by exit code or by the file they write. The
 * fault tests run in death-test children, judged by how the child ends and what it prints to
 * stderr. The last test compares CPU and memory figures before and after known work. Environment
 * variables and the desktop opener belong to the whole process, so tests that set them put them
 * back.
 */
#include "mfc/Afx.h"
#include "testing/TempFolder.h"
#include "win32/Faults.h"
#include "win32/Paths.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits in real time for a file that a started program writes.
std::string AwaitFile(const platform::TempFolder& folder, const char* name) {
  // Polls for up to 5 seconds (500 times 10 ms), because WinExec and ShellExecute hand back no
  // process to wait on. An empty file counts as not yet written, since the shell creates it before
  // printf fills it. After a timeout the caller gets an empty string, and its comparison fails
  // instead of hanging.
  for (int i = 0; i < 500 && folder.Read(name).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return folder.Read(name);
}

TEST(ProcessApi, SplitsCommandLinesAsTheRuntimeDoes) {
  // In the quote cases, two backslashes before a quote leave one backslash and open a quoted part,
  // so the blank in "b c" stays inside the argument. Within a quoted part a doubled quote gives
  // one literal quote and the part goes on.
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  \"C:\\Program Files\\x.exe\"  /s  ", {"C:\\Program Files\\x.exe", "/s"}},
      {"p \"a b\" c\\d", {"p", "a b", "c\\d"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},       // 2n backslashes + quote: n, and a quote toggle
      {"p a\\\"b", {"p", "a\"b"}},                // 2n+1: n and a literal quote
      {"p \"\" x", {"p", "", "x"}},
      {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
      {"C:\\dir\\prog.exe\\ x", {"C:\\dir\\prog.exe\\", "x"}},  // backslashes plain in the program name
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << c.line;
}

TEST(ProcessApi, ProcessListContainsOurselves) {
  // Not named again, but it must live through the test: the program name expected below comes from
  // it.
  platform::TempFolder folder;
  const DWORD self = GetCurrentProcessId();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 pe{};
  // The Win32 contract wants the size filled in before the first call.
  pe.dwSize = sizeof pe;
  bool found = false;
  // Runs on after a match, so that the last call is the failing Process32Next whose error code is
  // checked below.
  for (BOOL more = Process32First(snapshot, &pe); more; more = Process32Next(snapshot, &pe))
    if (pe.th32ProcessID == self) {
      found = true;
      EXPECT_STREQ(pe.szExeFile, "Merowlind.exe");  // the test folder's program name
      EXPECT_GE(pe.cntThreads, 1u);
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
  CloseHandle(snapshot);

  // The call reports bytes, not ids: 400 bytes would mean 100 ids, hence the divisions below.
  DWORD ids[8192], bytes = 0;
  ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
  EXPECT_NE(std::find(ids, ids + bytes / sizeof(DWORD), self), ids + bytes / sizeof(DWORD));

  HANDLE me = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, self);
  ASSERT_NE(me, nullptr);
  // Room for a single module is enough, as the first one listed is the program file itself.
  HMODULE first = nullptr;
  DWORD needed = 0;
  ASSERT_TRUE(EnumProcessModules(me, &first, sizeof first, &needed));
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameEx(me, first, path, sizeof path), 0u);
  EXPECT_EQ(path, platform::ModuleFileName());  // the program file as the program sees itself
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(me, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  CloseHandle(me);
  // Process id 0 cannot be opened, and the failure is a null handle, not INVALID_HANDLE_VALUE.
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, 0), nullptr);
}

TEST(ProcessApi, StartedProgramReportsItsExitCode) {
  platform::TempFolder folder;
  // A writable array, because CreateProcess takes a non-const command line. With no application
  // name given, the program is the line's first argument.
  char line[] = "Z:\\bin\\sh -c \"exit 3\"";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  // The exit code is final only after this wait; a process still running reports STILL_ACTIVE
  // instead of 3.
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 3u);
  // A timeout of 0 only polls: the main thread's handle must already be signalled once the process
  // has ended.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(ProcessApi, ArgumentsReachTheProgramVerbatim) {
  platform::TempFolder folder;
  // Shell characters in an argument stay text: no second command runs.
  std::string line = "Z:\\bin\\sh -c \"printf %s \\\"$1\\\" > out.txt\" x \"a; touch pwned & echo `id`\"";
  PROCESS_INFORMATION pi{};
  // The shell takes "x" as $0 and the last argument as $1, which the quoted "$1" prints unchanged.
  // The temporary folder is the current directory, so out.txt, and pwned if a second command ever
  // ran, would both land there.
  ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            folder.WindowsPath().c_str(), nullptr, &pi));
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(folder.Read("out.txt"), "a; touch pwned & echo `id`");
  EXPECT_FALSE(folder.Exists("pwned"));
}

TEST(ProcessApi, MissingProgramsFailTheDocumentedWay) {
  platform::TempFolder folder;
  char line[] = "NoSuchProgram.exe /x";
  PROCESS_INFORMATION pi{};
  // A failed start gives no handles, so nothing in pi has to be closed.
  EXPECT_FALSE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  // WinExec reports failure in its result, where values up to 31 are errors and 2 means file not
  // found.
  EXPECT_EQ(WinExec("NoSuchProgram.exe", 1), 2u);
  EXPECT_EQ(WinExec("", 1), 2u);
  // ShellExecute returns a number dressed up as an instance handle; 32 and below mean failure.
  EXPECT_LE((INT_PTR)ShellExecute(nullptr, "open", "NoSuchProgram.exe", nullptr, nullptr, 1), 32);
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, "open", folder.Windows("missing.chm").c_str(), nullptr, nullptr, 1),
            SE_ERR_FNF);
  // The program exists here and only the working folder is wrong, so the error must name the
  // directory, not the file.
  char bad[] = "Z:\\bin\\sh -c true";
  EXPECT_FALSE(CreateProcess(nullptr, bad, nullptr, nullptr, FALSE, 0, nullptr, "Z:\\no\\such\\folder", nullptr, &pi));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIRECTORY);
}

TEST(ProcessApi, ProgramOfTheSystemFoundWithoutItsExeSuffix) {
  platform::TempFolder folder;
  // The script writes to a relative path, so the test also needs it to start with the temporary
  // folder as its current directory.
  folder.Write("Reporter", "#!/bin/sh\nprintf '%s' \"$1\" > reported.txt\n");
  chmod(folder.Linux("Reporter").c_str(), 0755);
  // The script is stored as "Reporter" and asked for as "Reporter.exe". The quotes round the
  // argument are taken off on the way and must not show up in the file.
  EXPECT_GT(WinExec("Reporter.exe \"Merowlind.exe\"", 1), 31u);
  EXPECT_EQ(AwaitFile(folder, "reported.txt"), "Merowlind.exe");
}

TEST(ProcessApi, TerminatedProcessTakesTheGivenCode) {
  // Sleeps longer than the 10 second wait below, so the wait can succeed only through the
  // termination.
  char line[] = "Z:\\bin\\sleep 30";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, STILL_ACTIVE);
  // A second handle, opened by id with the right to terminate only. Ending the process through it
  // must show on the handle CreateProcess gave.
  HANDLE other = OpenProcess(PROCESS_TERMINATE, FALSE, pi.dwProcessId);
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(TerminateProcess(other, 9));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 9u);
  EXPECT_FALSE(TerminateProcess(other, 1));  // already ended
  CloseHandle(other);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

TEST(ProcessApi, AddressesGoToTheDesktopOpener) {
  platform::TempFolder folder;
  folder.Write("opener", "#!/bin/sh\nprintf '%s' \"$1\" > opened.txt\n");
  chmod(folder.Linux("opener").c_str(), 0755);
  platform::SetDesktopOpener("");
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, nullptr, "http://example.com/a?b=1&c=2", nullptr, nullptr, 1),
            SE_ERR_NOASSOC);
  platform::SetDesktopOpener(folder.Linux("opener"));
  // The address must arrive as one argument; a shell command line would cut it at the "&".
  EXPECT_GT((INT_PTR)ShellExecute(nullptr, "open", "http://example.com/a?b=1&c=2", nullptr, nullptr, 1), 32);
  EXPECT_EQ(AwaitFile(folder, "opened.txt"), "http://example.com/a?b=1&c=2");
  // Refused although an opener is set: it serves opening, not printing.
  EXPECT_EQ((INT_PTR)ShellExecute(nullptr, "print", "http://example.com", nullptr, nullptr, 1), SE_ERR_NOASSOC);
  // The setting outlives the test and must not go on naming this folder's script.
  platform::SetDesktopOpener("");
}

TEST(ProcessApi, ExpandsDefinedVariablesOnly) {
  SetEnvironmentVariable("QV_DIR", "Z:\\opt\\qv");
  // In "100% of %QV_DIR%" the first two percent signs enclose " of ", which is no variable. The
  // second sign must then still be free to open QV_DIR. "%%QV_DIR%" works the same way: the first
  // sign stays as text.
  struct Case { const char* text; const char* expanded; } cases[] = {
      {"%QV_DIR%\\Merowlind.exe", "Z:\\opt\\qv\\Merowlind.exe"},
      {"100% of %QV_DIR%", "100% of Z:\\opt\\qv"},
      {"%QV_UNSET%\\x", "%QV_UNSET%\\x"},
      {"%%QV_DIR%", "%Z:\\opt\\qv"},
      {"50%", "50%"},
  };
  for (const Case& c : cases) {
    char out[MAX_PATH];
    // The count returned includes the closing NUL.
    DWORD n = ExpandEnvironmentStrings(c.text, out, sizeof out);
    EXPECT_STREQ(out, c.expanded) << c.text;
    EXPECT_EQ(n, strlen(c.expanded) + 1);
  }
  char tiny[4] = "abc";
  // The value has 9 characters, so 10 bytes are needed where only 4 are offered.
  EXPECT_EQ(ExpandEnvironmentStrings("%QV_DIR%", tiny, sizeof tiny), 10u);
  EXPECT_STREQ(tiny, "abc");  // untouched when it does not fit
  // A null value removes the variable.
  SetEnvironmentVariable("QV_DIR", nullptr);
}

TEST(ProcessApi, FindsTheProgramThatOpensAFile) {
  platform::TempFolder folder;
  folder.Write("Tool", "#!/bin/sh\n");
  chmod(folder.Linux("Tool").c_str(), 0755);
  folder.Write("notes.txt", "x");
  // Starts with text in it, so that the empty result expected after a failure must have been
  // written by the call.
  char result[MAX_PATH] = "junk";
  EXPECT_GT((INT_PTR)FindExecutable("Tool.exe", folder.WindowsPath().c_str(), result), 32);
  // The answer is the name on disk, without the ".exe" that was asked for.
  EXPECT_EQ(result, folder.Windows("Tool"));
  EXPECT_EQ((INT_PTR)FindExecutable("notes.txt", folder.WindowsPath().c_str(), result), SE_ERR_NOASSOC);
  EXPECT_STREQ(result, "");
  EXPECT_EQ((INT_PTR)FindExecutable("gone.txt", folder.WindowsPath().c_str(), result), SE_ERR_FNF);
  // A missing folder is told apart from a missing file in a folder that exists.
  EXPECT_EQ((INT_PTR)FindExecutable(folder.Windows("no\\gone.txt").c_str(), nullptr, result), SE_ERR_PNF);
}

TEST(ProcessApi, VersionAndEnvironment) {
  OSVERSIONINFOEX ex{};
  // The size tells the call which of the two version structures it was given; the 100 used further
  // down fits neither and is refused.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionEx(&ex));
  EXPECT_EQ(ex.dwMajorVersion, 5u);
  EXPECT_EQ(ex.dwMinorVersion, 1u);
  EXPECT_EQ(ex.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  OSVERSIONINFO small{};
  small.dwOSVersionInfoSize = 100;
  EXPECT_FALSE(GetVersionEx(&small));

  ASSERT_TRUE(SetEnvironmentVariable("QV_PROBE", "行情"));
  char buf[16];
  // The two characters take 4 bytes in GBK. A short buffer gets the size with the NUL, 5, while
  // success gives the length without it, 4.
  EXPECT_EQ(GetEnvironmentVariable("QV_PROBE", buf, 3), 5u);  // too small: the size it needs
  EXPECT_EQ(GetEnvironmentVariable("QV_PROBE", buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "行情");
  SetEnvironmentVariable("QV_PROBE", nullptr);
  EXPECT_EQ(GetEnvironmentVariable("QV_PROBE", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace

// A fault goes to the installed handler on a stack of its own, with what it was, and the process
// ends with the handler's result.
namespace {

// Tests both addresses with IsReadableAddress instead of touching them, since a second fault here
// would spoil the report. The stack grows downwards, so its base must lie above the stack pointer.
// The result 7 becomes the exit code.
int ReportFault(const platform::FaultInfo& fault) {
  fprintf(stderr, "fault %08x write=%d data=%lx readable=%d,%d stack=%d\n", (unsigned)fault.code, fault.write,
          (unsigned long)fault.dataAddress, platform::IsReadableAddress(fault.sp),
          platform::IsReadableAddress(fault.dataAddress), fault.stackBase > fault.sp);
  return 7;
}

// An address no mapping holds, out of the compiler's sight so that it does not judge the store.
__attribute__((noinline)) volatile int* BadAddress() { return reinterpret_cast<volatile int*>(uintptr_t{0x40}); }

void WriteThroughBadPointer() {
  platform::SetFaultHandler(ReportFault);
  *BadAddress() = 1;
}

void OverflowTheStack(int depth) {
  // Each call uses at least 4096 bytes, so the depth limit of 2^30 would take 4 TiB and the stack
  // runs out long before.
  volatile char pad[4096];
  pad[0] = (char)depth;
  if (depth < (1 << 30)) OverflowTheStack(depth + 1 + pad[0] * 0);
  // Read after the call: an optimising build would otherwise make the tail call a loop that never
  // grows the stack.
  pad[1] = pad[0];
}

// A report that never finishes: the handler waits on a lock that is never given back.
int HangInTheHandler(const platform::FaultInfo&) {
  // Printed before the block, so the parent can tell that the handler was entered.
  fprintf(stderr, "reporting\n");
  // A default mutex is not recursive: the second lock by the same thread waits for ever, and the
  // return is not reached.
  static pthread_mutex_t held = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&held);
  pthread_mutex_lock(&held);
  return 7;
}

}  // namespace

TEST(FaultHandlerTest, AFaultReachesTheHandlerWhichDecidesTheExitCode) {
  // Runs each child by starting the test program afresh instead of only forking, which is sounder
  // once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Data 40 is the address from BadAddress in hex; "readable=1,0" says the stack pointer can be
  // read and that address cannot.
  EXPECT_EXIT(WriteThroughBadPointer(), ::testing::ExitedWithCode(7),
              "fault c0000005 write=1 data=40 readable=1,0 stack=1");
  // With the stack used up, the handler can run only on a stack of its own. Just the code is
  // matched, because the faulting address is not fixed.
  EXPECT_EXIT(
      {
        platform::SetFaultHandler(ReportFault);
        OverflowTheStack(0);
      },
      ::testing::ExitedWithCode(7), "fault c0000005");
}

TEST(FaultHandlerTest, AHandlerThatCannotFinishIsCutShortAndTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ending by SIGALRM, not with the handler's 7, shows that the process was stopped from outside
  // the handler.
  EXPECT_EXIT(
      {
        platform::SetFaultHandler(HangInTheHandler, 1);
        *BadAddress() = 1;
      },
      ::testing::KilledBySignal(SIGALRM), "reporting");
}

// A server measures its own load: the process's CPU time grows with work done, its resident
// memory grows with memory touched; another process's figures are not given.
TEST(ProcessFigures, TheCurrentProcessTimesAndMemoryFollowItsWork) {
  // Joins each pair of 32-bit halves into one 64-bit count of 100 ns units and adds user and
  // kernel time.
  auto cpu = [] {
    FILETIME created, ended, kernel, user;
    EXPECT_TRUE(GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user));
    return ((unsigned long long)user.dwHighDateTime << 32 | user.dwLowDateTime) +
           ((unsigned long long)kernel.dwHighDateTime << 32 | kernel.dwLowDateTime);
  };
  const unsigned long long before = cpu();
  // Volatile, so that the busy loop cannot be optimised away.
  volatile unsigned long long spin = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) spin = spin + 1;
  EXPECT_GT(cpu(), before);

  PROCESS_MEMORY_COUNTERS first{}, second{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &first, sizeof first));
  EXPECT_GT(first.WorkingSetSize, 0u);
  // Filling the string writes to all of its 64 MiB, which makes the pages resident. Only half that
  // growth is demanded, leaving room for memory given back meanwhile.
  std::string touched(64u << 20, 'x');
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &second, sizeof second));
  EXPECT_GE(second.WorkingSetSize, first.WorkingSetSize + (32u << 20)) << touched.size();
  // A structure size one byte short is refused.
  EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), &second, sizeof second - 1));

  FILETIME t;
  EXPECT_FALSE(GetProcessTimes((HANDLE)(LONG_PTR)1234, &t, &t, &t, &t));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
}
