/*
 * Runs a page frame's communication endpoint against a real window. The hooks append their
 * arguments to public lists; the window procedure hands communication messages and the worker's
 * report to the current frame's endpoint and stores the other service messages. The procedure gets
 * no object, so the frame and the stored posts are shared through function-level statics.
 * FrameTest sets up the window, two named sites and then the frame, and takes them down so that no
 * message reaches a deleted frame. Tests push packets in with Deliver, or build a notice with Data
 * and call a handler themselves.
 */
#pragma once
// A page frame with a window of its own for the login, answer and information tree tests: its
// hooks record what the frame asks of the other windows, and the window takes the frame's
// notices and its "TEV_GET_TEVMAIN" services (the worker's report goes on to OnConnected, posts
// are kept).
#include "MarketFixture.h"

#include "companions/Companions.h"
#include "foundation/InfoRecords.h"
#include "market/PageFrameState.h"
#include "market/QvChildFrameComm.h"
#include "win32/Clock.h"
#include "win32/Windows.h"

#include "CommTestSupport.h"
#include "PacketBuilders.h"

#include <string>
#include <vector>
#include "globals/Messages.h"

// The frame owns its endpoint as the page frame does, and answers its hooks.
class HookFrame : public CQvFrameServices {
public:
  // comm is declared ahead of the recording fields, so it is built before them and destroyed after
  // them; hooks may record only in between.
  explicit HookFrame(HWND window, CCommDataManager* manager = nullptr) : comm(window, manager, this) {}
  CQvChildFrameComm comm;

  std::vector<CString> statusUrls, prompts, browsed;
  int treeRebuilds = 0, sectorReloads = 0, summaries = 0;
  std::vector<std::string> panels;
  BOOL statusWindow = FALSE;
  HWND serviceMessageWindow = nullptr, infoPrompt = nullptr;
  std::vector<std::vector<CString>> reportPages;
  HWND (*createFloat)() = nullptr;
  std::vector<Packet> queued;
  std::vector<CString> refreshed;
  std::vector<int> applied;
  std::vector<CString> progressShown;

  void UpdateProgressWindow(const CommProgressState& progress) override { progressShown.push_back(progress.strStatus); }
  void SetHyperStatusUrl(const CString& url) override { statusUrls.push_back(url); }
  void RebuildInfoTreeBar() override { ++treeRebuilds; }
  void ShowPrompt(const CString& text) override { prompts.push_back(text); }
  BOOL HasStatusWindow() override { return statusWindow; }
  void DrawIndexPanel(const CodeInfo& code, const BYTE* values, int size) override {
    // Both parts are taken by length, as the values may hold zero bytes: six code bytes, then size
    // bytes.
    panels.push_back(std::string(code.szCode, 6) + std::string((const char*)values, size));
  }
  void TakeIndexSummary(CommNotice*) override { ++summaries; }
  HWND GetServiceMessageWindow() override { return serviceMessageWindow; }
  HWND GetInfoPromptWindow() override { return infoPrompt; }
  void ShowInfoBrowserDialog(const CString& link, const InfoItem& item) override {
    browsed.push_back(link + "|" + CString(item.szTitle, (int)strnlen(item.szTitle, sizeof item.szTitle)));
  }
  void ShowReportInfoPage(const CMapStringToString& table) override {
    std::vector<CString> keys;
    // Keys come in the map's hash order, not in the order of insertion, so tests must not rely on
    // their position.
    POSITION pos = table.GetStartPosition();
    while (pos) {
      CString key, value;
      table.GetNextAssoc(pos, key, value);
      keys.push_back(key);
    }
    reportPages.push_back(keys);
  }
  HWND CreateFloatWindow() override { return createFloat ? createFloat() : nullptr; }
  void EnqueueInitPacket(const CommNotice& record) override {
    queued.emplace_back(record.pData, record.pData + record.nTotal);
  }
  void ReloadSectorIndex() override { ++sectorReloads; }
  void RefreshStock(CStockInfo* stock) override { refreshed.push_back(stock->GetCode()); }
  void OnStockValuesApplied(int units) override { applied.push_back(units); }
};

// What the frame's window received of its own service message, other than the worker's report.
struct FramePost {
  WPARAM wParam;
  LPARAM lParam;
};

// Null when no frame is current; the window procedure tests for that before it uses the endpoint.
inline HookFrame*& CurrentHookFrame() {
  static HookFrame* frame = nullptr;
  return frame;
}

inline std::vector<FramePost>& FramePosts() {
  static std::vector<FramePost> posts;
  return posts;
}

inline LRESULT CALLBACK HookFrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData && CurrentHookFrame()) return CurrentHookFrame()->comm.OnCommData(wParam, lParam);
  if (msg == g_nMsgGetTevMain) {
    // A report that arrives with no current frame falls to the else branch and is stored; its
    // lParam is then kept as a number and not read through.
    if (wParam == g_nMsgGetTevMain + 112 && CurrentHookFrame())
      CurrentHookFrame()->comm.OnConnected(reinterpret_cast<InfoConfigStartBlock*>(lParam));
    else
      FramePosts().push_back({wParam, lParam});
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

constexpr int kQuotesHandle = 77;
constexpr int kInfoHandle = 78;

class FrameTest : public MarketTest {
protected:
  void SetUp() override {
    MarketTest::SetUp();
    RegisterCompanions();
    FramePosts().clear();
    window = CreateCommTestHost(HookFrameProc, "HookFrame");
    ASSERT_NE(window, nullptr);
    manager.SetTimersOnCreate(FALSE);
    ASSERT_EQ(manager.CreateSites(window, 0, TRUE, TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr), 2);
    Name(COMM_CLASS_QUOTES, "行情一", kQuotesHandle);
    Name(COMM_CLASS_INFO, "资讯一", kInfoHandle);
    frame = new HookFrame(window, &manager);
    CurrentHookFrame() = frame;
  }
  void TearDown() override {
    // Queued messages run while the frame is still current. The pointer is cleared before the
    // frame is deleted, so messages sent while the sites or the window go away cannot reach it.
    PumpMessages();
    CurrentHookFrame() = nullptr;
    // The handles 77 and 78 are made up, so they are cleared before FreeSites can use them. The
    // null check matters when SetUp stopped early, as TearDown runs even then.
    for (int c : {COMM_CLASS_QUOTES, COMM_CLASS_INFO})
      if (CCommLink* link = manager.GetSiteLink(c)) link->m_nHandle = 0;
    manager.FreeSites();
    delete frame;
    DestroyWindow(window);
    MarketTest::TearDown();
  }
  void Name(int commClass, const char* name, int handle) {
    CCommLink* link = manager.GetSiteLink(commClass);
    ASSERT_NE(link, nullptr);
    strcpy(link->m_params.szName, name);
    link->m_nHandle = handle;
  }
  // The notice points into p, so the packet must outlive it; equal nTotal and nReceived mark the
  // answer as complete.
  static CommNotice Data(Packet& p, int sender = kQuotesHandle) {
    CommNotice n{};
    n.nSize = COMMNOTICE_SIZE;
    n.nSender = sender;
    n.nEvent = COMM_EVENT_DATA;
    n.nStage = COMM_STAGE_COMPLETE;
    n.nTotal = n.nReceived = (int)p.size();
    n.pData = p.data();
    return n;
  }
  // The answer through the frame's dispatch, as the transport would hand it over.
  void Deliver(Packet p, int sender = kQuotesHandle) {
    CommNotice n = Data(p, sender);
    frame->comm.DispatchCommAnswer(&n);
  }
  std::string RunLog() const { return m_folder.Exists("Setting/runlog.dat") ? m_folder.Read("Setting/runlog.dat") : ""; }

  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  HWND window = nullptr;
  CCommDataManager manager;
  HookFrame* frame = nullptr;
};
