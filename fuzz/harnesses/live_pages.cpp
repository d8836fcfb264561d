// Whole answers, as the transport hands them on, fed through a page frame's comm endpoint (DispatchCommAnswer)
// into the live pages of a terminal started in-process on the sample: the report and a chart page
// that F5 turns between its K-line and its intraday chart, painted after the answers. An input is
// a run of answers, each
//   byte   bits 0-1 the page (0 report, 1 K-line, 2 intraday, 3 the active page);
//          bit 2 keeps the answer's requester id, else bits 3-7 pick one of the ids the page's
//          receivers asked with (in ascending order), so mutated answers still reach them;
//   uint16 the answer's length, then its bytes (cut to what is left).
// With QV_FUZZ_SEEDS=<folder> the first run writes, as seeds in that form, every answer the pages
// took while they opened.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "chartbase/AnswerRoutes.h"
#include "chartbase/PublicData.h"
#include "charts/trend/CutStockTrend.h"
#include "display/Desktop.h"
#include "join/tests/TerminalSession.h"
#include "market/CommDataManager.h"
#include "market/Packets.h"
#include "win32/Clock.h"

namespace {

namespace tt = terminal_testing;

// 2024-12-31 14:00 in Shanghai: the sample's last trading day, the market open.
constexpr int64_t kSampleDayTrading = 1735624800LL * 1000000;
constexpr int kPages = 3;

platform::ManualClock& Clock() {
  static platform::ManualClock clock{kSampleDayTrading};
  return clock;
}

CCorvanexApp* g_app = nullptr;

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    tt::PumpAsProgram(g_app);
    Clock().Advance(50);
  }
  tt::PumpAsProgram(g_app);
}

// A box or dialog an answer opens is closed at once: nobody answers it here.
LRESULT CALLBACK CloseBoxes(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<const CBT_CREATEWND*>(lParam);
    const char* name = create && create->lpcs ? create->lpcs->lpszClass : nullptr;
    if (name && (reinterpret_cast<uintptr_t>(name) >> 16) &&
        (strcmp(name, "#32770") == 0 || strcmp(name, "QvMessageBox") == 0))
      ::PostMessage((HWND)wParam, WM_CLOSE, 0, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The page frames of the main window by kind; the active one last.
struct LivePages {
  CTerminalPageFrame* frame[kPages + 1] = {};
};

LivePages FindPages() {
  LivePages pages;
  CMainFrame* main = GetMainFrame();
  if (!main || !main->m_hWndMDIClient) return pages;
  for (HWND child = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    auto* frame = DYNAMIC_DOWNCAST(CTerminalPageFrame, CWnd::FromHandlePermanent(child));
    if (!frame) continue;
    CViewCutPage* view = tt::PageView(frame);
    int kind = -1;
    if (tt::ReportGrid(frame)) kind = 0;
    else if (tt::KLine(frame)) kind = 1;
    else if (view && dynamic_cast<CCutStockTrend*>(view->GetCurrentPane())) kind = 2;
    if (kind >= 0 && !pages.frame[kind]) pages.frame[kind] = frame;
  }
  pages.frame[kPages] = tt::ActivePage();
  return pages;
}

// The answers the pages take while they open, kept for the seeds.
struct Captured {
  BYTE selector;
  std::vector<BYTE> bytes;
};
std::vector<Captured>* g_captured = nullptr;

// The page whose receivers asked with the answer's id, and the id's place among theirs; else the
// active page with the id kept.
BYTE SelectorOf(const BYTE* answer) {
  DWORD requester;
  memcpy(&requester, answer + 4, 4);
  const LivePages pages = FindPages();
  for (int kind = 0; kind < kPages; ++kind) {
    DWORD ids[32];
    const int count = pages.frame[kind] ? GetRoutedRequesters(pages.frame[kind]->m_hWnd, ids, 32) : 0;
    const DWORD* at = std::find(ids, ids + count, requester);
    if (at != ids + count) return (BYTE)(kind | ((at - ids) << 3));
  }
  return 3 | 4;
}

LRESULT CALLBACK CaptureAnswers(int code, WPARAM wParam, LPARAM lParam) {
  static const UINT commData = RegisterWindowMessage("TEV Comm Data");
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (g_captured && call && call->message == commData && call->lParam) {
    const auto* notice = reinterpret_cast<const CommNotice*>(call->lParam);
    if (notice->nEvent == COMM_EVENT_DATA && notice->nStage == COMM_STAGE_COMPLETE && notice->pData &&
        notice->nReceived >= (int)sizeof(RequestHead) && notice->nReceived <= 0xFFFF)
      g_captured->push_back({SelectorOf(notice->pData), std::vector<BYTE>(notice->pData, notice->pData + notice->nReceived)});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct CloseAtExit {
  ~CloseAtExit() {
    if (g_app && g_app->m_pMainWnd && ::IsWindow(g_app->m_pMainWnd->m_hWnd)) tt::CloseInProcess(g_app, [] { Pump(6); });
  }
};

// The terminal on the sample with its three pages open, once per process.
bool Started() {
  static const bool started = [] {
    static platform::TempFolder folder;
    static platform::ScopedClock scoped{Clock()};
    if (!tt::PrepareSampleTerminal(folder, 12)) return false;
    SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, 0);
    const char* seeds = getenv("QV_FUZZ_SEEDS");
    static std::vector<Captured> captured;
    if (seeds) {
      g_captured = &captured;
      SetWindowsHookEx(WH_CALLWNDPROC, CaptureAnswers, nullptr, 0);
    }
    g_app = app::StartTerminal("");
    if (!g_app) return false;
    if (COptionItem* ask = GetPublicData()->GetOptionItem(26211)) ask->text = "0";
    Pump(20);
    CTerminalPageFrame* report = tt::ActivePage();
    CQvGridTable* grid = tt::ReportGrid(report);
    if (!grid) return false;
    // Enter on the second row opens its K-line page; on the report again, F5 on the third opens its
    // minutes.
    grid->SetFocus();
    platform::desktop::PressKey(VK_DOWN);
    Pump(4);
    platform::desktop::PressKey(VK_RETURN);
    Pump(20);
    // The report again, the K-line page left open behind it.
    if (::IsWindow(report->m_hWnd)) report->MDIActivate();
    Pump(4);
    if (CQvGridTable* again = tt::ReportGrid(tt::ActivePage())) again->SetFocus();
    platform::desktop::PressKey(VK_DOWN);
    Pump(4);
    platform::desktop::PressKey(VK_F5);
    Pump(20);
    if (seeds) {
      g_captured = nullptr;
      const LivePages pages = FindPages();
      int n = 0;
      for (const Captured& answer : captured) {
        const BYTE selector = answer.selector;
        const std::string path = std::string(seeds) + "/answer-" + std::to_string(n++);
        if (FILE* f = fopen(path.c_str(), "wb")) {
          const uint16_t length = (uint16_t)answer.bytes.size();
          fwrite(&selector, 1, 1, f);
          fwrite(&length, 2, 1, f);
          fwrite(answer.bytes.data(), 1, answer.bytes.size(), f);
          fclose(f);
        }
      }
      fprintf(stderr, "%d seeds written to %s; pages: report %d, K-line %d, intraday %d\n", n, seeds,
              pages.frame[0] != nullptr, pages.frame[1] != nullptr, pages.frame[2] != nullptr);
    }
    // Closed the user's way when the run ends: the close meets what the answers left, and every
    // window and bar is released before the leak check. A thread's objects go before the
    // process's (and this one before the window state made ahead of it).
    thread_local CloseAtExit closer;
    (void)closer;
    return true;
  }();
  return started;
}

}  // namespace

// The start takes seconds: the fuzzer makes it before it times the inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Started();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 18) || !Started()) return 0;
  LivePages pages = FindPages();
  CCommLink* quotes = GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES);
  std::vector<BYTE> answer;
  for (size_t at = 0; at + 3 <= size;) {
    const BYTE selector = data[at];
    uint16_t length;
    memcpy(&length, data + at + 1, 2);
    at += 3;
    length = (uint16_t)std::min<size_t>(length, size - at);
    answer.assign(data + at, data + at + length);
    at += length;
    const int kind = selector & 3;
    // The K-line and the intraday chart share a page: F5 turns it to the one asked for.
    if ((kind == 1 || kind == 2) && !pages.frame[kind] && pages.frame[3 - kind] &&
        ::IsWindow(pages.frame[3 - kind]->m_hWnd)) {
      pages.frame[3 - kind]->MDIActivate();
      if (CViewCutPage* view = tt::PageView(pages.frame[3 - kind])) view->SetFocus();
      platform::desktop::PressKey(VK_F5);
      Pump(2);
      pages = FindPages();
    }
    CTerminalPageFrame* frame = pages.frame[kind];
    if (!frame || !::IsWindow(frame->m_hWnd)) continue;
    if (!(selector & 4) && answer.size() >= 8) {
      DWORD ids[32];
      const int count = GetRoutedRequesters(frame->m_hWnd, ids, 32);
      if (count > 0) memcpy(answer.data() + 4, &ids[(selector >> 3) % count], 4);
    }
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nSender = quotes ? quotes->m_nHandle : 0;
    notice.nEvent = COMM_EVENT_DATA;
    notice.nStage = COMM_STAGE_COMPLETE;
    notice.nTotal = notice.nReceived = (int)answer.size();
    notice.pData = answer.data();
    frame->GetComm().DispatchCommAnswer(&notice);
    Pump(1);
  }
  // What the answers left is painted.
  for (CTerminalPageFrame* frame : pages.frame)
    if (frame && ::IsWindow(frame->m_hWnd))
      frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Pump(1);
  return 0;
}
