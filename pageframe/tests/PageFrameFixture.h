#pragma once
// A main window with one page frame whose view records what the frame asks of it and every
// answer it is handed; the data layer starts in an empty program folder. Timers run on a manual
// clock; the loopback quote server needs real time, so its waits pump.
#include "chartbase/RequestBatch.h"
#include "companions/Companions.h"
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "market/ClassTables.h"
#include "market/CommDataManager.h"
#include "market/MarketTable.h"
#include "market/tests/CommTestSupport.h"
#include "market/tests/MarketFixture.h"
#include "market/tests/PacketBuilders.h"
#include "mfc/Afx.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"
#include "win32/StringTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct SeenAnswer {
  WPARAM wParam;
  Packet bytes;
};

// The test's page view: it says it is the page layer's cut-page view, so that the frame takes it
// for one.
class CTestPageView : public CView, public CPageViewLink {
  DECLARE_DYNCREATE(CTestPageView)
public:
  PageViewKind GetViewKind() const override { return PageViewKind::CutPage; }
  BOOL IsCutPageView() const override { return TRUE; }
  void OnDraw(CDC*) override {}
  BYTE* CollectPageRequests(void** extra, int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                            CShortArray* lengths) override {
    ++asked;
    lastSerial = serial;
    gotArrays = packets != nullptr && lengths != nullptr;
    if (receivers) receivers->Add(this);
    if (extra) *extra = nullptr;
    if (request.empty()) {
      *length = 0;
      return nullptr;
    }
    BYTE* packet = new BYTE[request.size()];
    memcpy(packet, request.data(), request.size());
    *length = (SHORT)request.size();
    return packet;
  }
  void CollectShownStocks(CPtrArray& stocks) override { stocks.Add(this); }
  void FullRefresh() override { ++refreshed; }
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) {
    const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
    answers.push_back({wParam, Packet(notice->pData, notice->pData + notice->nReceived)});
    if (onAnswer) onAnswer(notice);
    return 0;
  }

  Packet request;
  int asked = 0, lastSerial = -1, refreshed = 0;
  bool gotArrays = false;
  std::vector<SeenAnswer> answers;
  std::function<void(const CommNotice*)> onAnswer;
  DECLARE_MESSAGE_MAP()
};

// The main window forwards "TEV Comm Data" to the active page, as the terminal's main frame does.
class CTestMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CTestMainFrame)
public:
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) {
    CQvChildFrame* frame = GetActivePageFrame();
    return frame ? frame->SendMessage(g_nMsgTevCommData, wParam, lParam) : 0;
  }
  DECLARE_MESSAGE_MAP()
};

// A window that wants every answer.
class CListener : public CWnd {
public:
  explicit CListener(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {
    CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
  }
  LRESULT OnCommData(WPARAM, LPARAM) {
    m_log->push_back(m_name);
    return 0;
  }
  std::vector<std::string>* m_log;
  std::string m_name;
  DECLARE_MESSAGE_MAP()
};

class PageFrameTest : public MarketTest {
protected:
  void SetUp() override {
    MarketTest::SetUp();
    RegisterCompanions();
    static const platform::StringEntry kStrings[] = {{5000, "\nPage\nPage\n\n\n\n"}, {5100, "Terminal"}};
    platform::RegisterStrings(kStrings);
    ResetPageFrameGlobals();
    SetClassState(-1, 0);
    GetCommDataManager().SetTimersOnCreate(FALSE);
    main = new CTestMainFrame;
    ASSERT_TRUE(main->LoadFrame(5100));
    app.m_pMainWnd = main;
    frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    view = static_cast<CTestPageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    PumpMessages();
    view->answers.clear();
  }
  void TearDown() override {
    PumpMessages();
    for (int c = 1; c <= 6; ++c) NameLink(c, 0);
    GetCommDataManager().FreeSites();
    SetClosingAllPages(TRUE);
    if (::IsWindow(main->m_hWnd)) main->DestroyWindow();
    SetClosingAllPages(FALSE);
    ShutdownModules();
    ResetPageFrameGlobals();
    SetClassState(-1, 0);
    // The local store's roots name this test's folder, which goes with it.
    ResetLocalDataRoots();
    MarketTest::TearDown();
  }
  CQvChildFrame* OpenFrame() {
    auto* child = new CQvChildFrame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestPageView);
    if (!child->LoadFrame(5000, WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, main, &context)) return nullptr;
    child->InitialUpdateFrame(nullptr, TRUE);
    return child;
  }
  // The quotes site's link with a handle of the test's choice, as if it were connected.
  CCommLink* NameLink(int commClass, int handle) {
    CCommLink* link = GetCommDataManager().GetSiteLink(commClass);
    if (link) link->m_nHandle = handle;
    return link;
  }

  platform::ManualClock clock;
  platform::ScopedClock useClock{clock};
  CWinApp app;
  CTestMainFrame* main = nullptr;
  CQvChildFrame* frame = nullptr;
  CTestPageView* view = nullptr;
};
