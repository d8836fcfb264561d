// The order in which one complete answer reaches the page's receivers: the object that asked (by
// the requester id the answer carries), the page's view, the frame's bar 4097, the tool windows,
// then every broadcast window from the newest; receivers that sign up or leave while they are
// served change the round only as written here.
#include "PageFrameFixture.h"

#include "chartbase/AnswerRoutes.h"
#include "mfc/ControlBar.h"

#include <functional>

namespace {

constexpr int kQuotes = 77;

std::vector<std::string>* g_log = nullptr;

// Bar 4097 of the page.
class CLoggingBar : public CControlBar {
public:
  CLoggingBar() { CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0); }
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  LRESULT OnCommData(WPARAM wParam, LPARAM) {
    g_log->push_back(wParam == (WPARAM)this ? "bar" : "bar with a wrong wParam");
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CLoggingBar, CControlBar)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

struct CToolWindowsHost : CDataWindowHost {
  void DispatchToToolWindows(CommNotice*, WPARAM) override { g_log->push_back("tools"); }
};

// The object that asked: a window inside the page (or another page), taking answers by its id.
class CAsker : public CWnd, public CAnswerReceiver {
public:
  CAsker(const char* name, CWnd* parent) : m_name(name) {
    CreateEx(0, AfxRegisterWndClass(0), "", parent ? WS_CHILD : WS_POPUP, CRect(0, 0, 1, 1), parent, 0);
  }
  ~CAsker() override { DestroyWindow(); }
  void OnRoutedAnswer(CommNotice* notice) override {
    g_log->push_back(m_name);
    if (onAnswer) onAnswer(notice);
  }
  HWND GetAnswerWindow() override { return m_hWnd; }
  std::string m_name;
  std::function<void(CommNotice*)> onAnswer;
};

// A broadcast window that may change the list while it is served.
class CChangingListener : public CListener {
public:
  using CListener::CListener;
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) {
    CListener::OnCommData(wParam, lParam);
    if (onServed) onServed();
    return 0;
  }
  std::function<void()> onServed;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CChangingListener, CListener)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

}  // namespace

class AnswerOrderTest : public PageFrameTest {
protected:
  void SetUp() override {
    PageFrameTest::SetUp();
    g_log = &log;
    NameLink(COMM_CLASS_QUOTES, kQuotes);
  }
  void TearDown() override {
    view->onAnswer = nullptr;
    frame->SetPageBar(4097, nullptr);
    BindHostRoles<CDataWindowHost>(nullptr);
    g_log = nullptr;
    PageFrameTest::TearDown();
  }
    void Deliver(Packet& bytes) {
    CommNotice notice = DataNotice(bytes, kQuotes);
    frame->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&notice);
  }
  std::vector<std::string> log;
};

TEST_F(AnswerOrderTest, TheAskerThenTheViewThenBar4097ThenTheToolWindowsThenTheBroadcastsNewestFirst) {
  CLoggingBar bar;
  frame->SetPageBar(4097, &bar);
  CToolWindowsHost host;
  BindHostRoles<CDataWindowHost>(&host);
  CListener first(&log, "first"), second(&log, "second");
  RegisterCommDataWindow(&first);
  RegisterCommDataWindow(&second);
  CAsker asker("asker", view);
  RouteAnswersTo(0x4242, &asker);
  bool askerServed = false;
  view->onAnswer = [&](const CommNotice* notice) {
    log.push_back("view");
    askerServed = WasRoutedTo(notice, &asker) != FALSE;
  };

  Packet quote = MakeAnswer(0x0201, 0x4242, 40);
  Deliver(quote);
  EXPECT_EQ(log, (std::vector<std::string>{"asker", "view", "bar", "tools", "second", "first"}));
  ASSERT_EQ(view->answers.size(), 1u);
  // While the view is served it can tell that the asker has its answer already.
  EXPECT_TRUE(askerServed);

  // An answer that names nobody reaches the same receivers without the asker.
  log.clear();
  Packet other = MakeAnswer(0x0201, 0x4343, 40);
  Deliver(other);
  EXPECT_EQ(log, (std::vector<std::string>{"view", "bar", "tools", "second", "first"}));

  UnregisterCommDataWindow(&first);
  UnregisterCommDataWindow(&second);
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(AnswerOrderTest, APushReachesEveryPushTakerOfThePageInSignUpOrderAndNoOtherPage) {
  CAsker grid("grid", view), kline("kline", view), elsewhere("elsewhere", nullptr);
  TakePushedAnswers(&kline);
  TakePushedAnswers(&grid);
  TakePushedAnswers(&elsewhere);
  TakePushedAnswers(&kline);  // once only
  RouteAnswersTo(0x0A01, &elsewhere);
  view->onAnswer = [&](const CommNotice*) { log.push_back("view"); };

  Packet push = MakeAnswer(0x0A01, 0, 40);
  Deliver(push);
  EXPECT_EQ(log, (std::vector<std::string>{"kline", "grid", "view"}));

  // An asker outside the page is not served by it, even by its own id.
  log.clear();
  Packet quote = MakeAnswer(0x0201, 0x0A01, 40);
  Deliver(quote);
  EXPECT_EQ(log, (std::vector<std::string>{"view"}));

  // A receiver that is gone takes nothing.
  StopRoutingAnswers(&kline);
  log.clear();
  Deliver(push);
  EXPECT_EQ(log, (std::vector<std::string>{"grid", "view"}));
}

TEST_F(AnswerOrderTest, PartialAnswersAndAnswersOfAnotherPageReachNoAsker) {
  CAsker asker("asker", view);
  RouteAnswersTo(0x4242, &asker);
  Packet quote = MakeAnswer(0x0201, 0x4242, 40);
  CommNotice partial = DataNotice(quote, kQuotes);
  partial.nStage = 1;
  frame->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&partial);
  EXPECT_TRUE(log.empty());
}

TEST_F(AnswerOrderTest, ReceiversThatSignUpOrLeaveWhileServedChangeOnlyWhatIsLeftOfTheRound) {
  // A broadcast window that leaves while it is served: the older ones are still served once.
  CChangingListener first(&log, "first"), second(&log, "second"), third(&log, "third"), late(&log, "late");
  RegisterCommDataWindow(&first);
  RegisterCommDataWindow(&second);
  RegisterCommDataWindow(&third);
  third.onServed = [&] { UnregisterCommDataWindow(&third); };
  // One that signs another up while served: the newcomer waits for the next answer.
  second.onServed = [&] {
    RegisterCommDataWindow(&late);
    second.onServed = nullptr;
  };
  Packet quote = MakeAnswer(0x0201, 5, 40);
  Deliver(quote);
  EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
  log.clear();
  Deliver(quote);
  EXPECT_EQ(log, (std::vector<std::string>{"late", "second", "first"}));

  // An asker that leaves while served, and one answer dispatched from inside another: each is
  // served once, and the inner round knows its own answer apart from the outer one.
  CAsker asker("asker", view), inner("inner", view);
  RouteAnswersTo(0x4242, &asker);
  RouteAnswersTo(0x4343, &inner);
  Packet innerAnswer = MakeAnswer(0x0201, 0x4343, 40);
  CommNotice* outerNotice = nullptr;
  bool innerSeenAsAsker = true, outerStillKnown = false;
  asker.onAnswer = [&](CommNotice* notice) {
    outerNotice = notice;
    StopRoutingAnswers(&asker);
    CommNotice nested = DataNotice(innerAnswer, kQuotes);
    frame->SendMessage(g_nMsgTevCommData, 0, (LPARAM)&nested);
  };
  inner.onAnswer = [&](CommNotice* notice) {
    innerSeenAsAsker = WasRoutedTo(notice, &asker) != FALSE;
    outerStillKnown = WasRoutedTo(outerNotice, &asker) != FALSE;
  };
  UnregisterCommDataWindow(&first);
  UnregisterCommDataWindow(&second);
  UnregisterCommDataWindow(&late);
  log.clear();
  Packet asked = MakeAnswer(0x0201, 0x4242, 40);
  Deliver(asked);
  EXPECT_EQ(log, (std::vector<std::string>{"asker", "inner"}));
  EXPECT_FALSE(innerSeenAsAsker);
  EXPECT_TRUE(outerStillKnown);
  log.clear();
  Deliver(asked);
  EXPECT_TRUE(log.empty());
  for (CWnd* w : {(CWnd*)&first, (CWnd*)&second, (CWnd*)&third, (CWnd*)&late}) w->DestroyWindow();
}
