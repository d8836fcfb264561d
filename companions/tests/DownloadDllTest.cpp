// The download engine fetches a job's files from a loopback HTTP server into the job's folder:
// names that would leave the folder are refused, a failed fetch leaves nothing behind, the window
// hears start, steps and end, and a run flag cleared by the user stops the job.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "companions/Companions.h"
#include "companions/Download/DownloadOperation.h"
#include "companions/QuoteServer/LoopbackHttp.h"
#include "testing/TempFolder.h"
#include "win32/LibLoader.h"
#include "win32/Windows.h"

namespace downloaddlltest {

constexpr UINT kNotify = WM_APP + 77;
// Globals, because NotifyProc is a plain function without access to the fixture; SetUp resets
// them, since they outlive each test.
std::vector<DownloadProgressEvent> g_events;
int g_runFlag = 1;
int g_runFlagAtEnd = -1;  // the run flag as the window saw it when the job said it ended

// The event is copied because lParam points at the sender's own object. The answer to START is the
// address of g_runFlag, which is how the engine gets a flag it can watch and the test can clear;
// other events are answered with 0.
LRESULT CALLBACK NotifyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kNotify && wParam == DOWNLOAD_MSG_PROGRESS) {
    g_events.push_back(*reinterpret_cast<const DownloadProgressEvent*>(lParam));
    if (g_events.back().nEvent == DOWNLOAD_EVENT_END) g_runFlagAtEnd = g_runFlag;
    return g_events.back().nEvent == DOWNLOAD_EVENT_START ? (LRESULT)&g_runFlag : 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool Ended() { return !g_events.empty() && g_events.back().nEvent == DOWNLOAD_EVENT_END; }

// Dispatches on the test's own thread, so NotifyProc runs here and g_events needs no lock. The
// deadline turns a job that never ends into a failed assertion instead of a hang.
bool PumpUntilEnded() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  MSG msg;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct DownloadDllTest : ::testing::Test {
  platform::TempFolder folder;
  companions::LoopbackHttp http;
  HWND window = nullptr;
  int (*operatorA)(void*) = nullptr;
  // 70003 bytes with a distinct tail, so a fetch that loses its last part does not compare equal.
  std::string package = std::string(70000, 'k') + "end";

  void SetUp() override {
    RegisterCompanions();
    HMODULE engine = ::LoadLibrary("Download.dll");
    ASSERT_NE(engine, nullptr);
    operatorA = reinterpret_cast<int (*)(void*)>(::GetProcAddress(engine, "OperatorA"));
    ASSERT_NE(operatorA, nullptr);
    // Port 0 leaves the choice of a free port to the system, so Url has to ask http.Port(). A path
    // not listed gets 404, which is what makes missing.dad fail.
    ASSERT_TRUE(http.Start(0, [this](const std::string& path, int* status) {
      *status = 200;
      if (path == "/packages/2024-01.dad") return package;
      if (path == "/packages/2024-02.dad") return std::string("second");
      *status = 404;
      return std::string();
    }));
    WNDCLASS wc{};
    wc.lpfnWndProc = NotifyProc;
    wc.lpszClassName = "DownloadDllTestNotify";
    ::RegisterClass(&wc);
    // A message-only window: it is never shown, yet it has a procedure to receive the job's
    // notices.
    window = ::CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    g_events.clear();
    g_runFlag = 1;
    g_runFlagAtEnd = -1;
  }
  void TearDown() override {
    if (window) ::DestroyWindow(window);
  }
  CString Url(const char* path) {
    CString url;
    url.Format("http://127.0.0.1:%d%s", http.Port(), path);
    return url;
  }
  void Prepare(DownloadJob& job) {
    job.strDownloadFolder = (folder.WindowsPath() + "DownloadDataTemp\\").c_str();
    job.hNotifyWindow = window;
    job.nNotifyMessage = kNotify;
  }
};


TEST_F(DownloadDllTest, AJobFetchesItsFilesWholeIntoItsFolderAndRefusesNamesThatLeaveIt) {
  DownloadJob job;
  Prepare(job);
  job.AddFile("2024-01.dad", Url("/packages/2024-01.dad"));
  job.AddFile("missing.dad", Url("/packages/missing.dad"));
  // The address behind these five names is one the server answers with 200, so if a file is absent
  // the name is the reason and not a failed fetch.
  for (const char* unsafe : {"..\\up.dad", "sub/x.dad", "C:x.dad", "..", ""}) job.AddFile(unsafe, Url("/packages/2024-02.dad"));
  ASSERT_EQ(operatorA(&job), 1);
  ASSERT_TRUE(PumpUntilEnded());

  EXPECT_EQ(folder.Read("DownloadDataTemp/2024-01.dad"), package);
  for (const char* absent : {"DownloadDataTemp/missing.dad", "DownloadDataTemp/missing.dad.part", "up.dad", "DownloadDataTemp/sub/x.dad"})
    EXPECT_FALSE(folder.Exists(absent)) << absent;
  ASSERT_GE(g_events.size(), 4u);
  EXPECT_EQ(g_events.front().nEvent, DOWNLOAD_EVENT_START);
  // Seven files were added and five names refused, which leaves two in the total. Of those,
  // missing.dad gets 404, so nDone ends at 1, while the steps counted below are still 2: a failed
  // file is a step too.
  EXPECT_EQ(g_events.front().nTotal, 2);
  const DownloadProgressEvent end = g_events.back();
  EXPECT_EQ(end.nTotal, 2);
  EXPECT_EQ(end.nDone, 1);
  int steps = 0;
  for (const DownloadProgressEvent& e : g_events) steps += e.nEvent == DOWNLOAD_EVENT_STEP;
  EXPECT_EQ(steps, 2);
  // The flag is the window's again before the end is said: what the end starts is not refused
  // as a job still running.
  EXPECT_EQ(g_runFlagAtEnd, 0);
}

TEST_F(DownloadDllTest, ClearingTheRunFlagStopsTheJobAndJobsWithoutFilesOrWindowAreRefused) {
  // Cleared before the job starts, so the engine is handed a flag that already says stop; the END
  // event must still come, with nothing done.
  g_runFlag = 0;
  DownloadJob job;
  Prepare(job);
  job.AddFile("2024-02.dad", Url("/packages/2024-02.dad"));
  ASSERT_EQ(operatorA(&job), 1);
  ASSERT_TRUE(PumpUntilEnded());
  EXPECT_FALSE(folder.Exists("DownloadDataTemp/2024-02.dad"));
  EXPECT_EQ(g_events.back().nDone, 0);

  // A refused job answers 0 from the call itself, so these cases need no pumping: no files, no
  // window, and an operation code the engine does not know.
  DownloadJob empty;
  Prepare(empty);
  EXPECT_EQ(operatorA(&empty), 0);
  DownloadJob noWindow;
  Prepare(noWindow);
  noWindow.hNotifyWindow = nullptr;
  noWindow.AddFile("2024-02.dad", Url("/packages/2024-02.dad"));
  EXPECT_EQ(operatorA(&noWindow), 0);
  DownloadOperation unknown;
  unknown.nOperation = 0x12345;
  EXPECT_EQ(operatorA(&unknown), 0);
}

}  // namespace downloaddlltest
