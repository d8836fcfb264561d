// The floating commentary window's items, and the expert bar's questions and answers through a
// question service on the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "companions/QuoteServer/LoopbackHttp.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "info/web/ExpertOnlineStatusBar.h"
#include "info/web/ExportOnlineFile.h"
#include "info/web/QvFloatWnd.h"
#include "resources/Resource.h"
#include "testing/TempFolder.h"

namespace {

class WebWindowsTest : public ::testing::Test {
 protected:
  WebWindowsTest() : app("Merowlind") {
    ResetProgramDirCaches(folder.WindowsPath().c_str());
    folder.MakeFolder("Setting");
    // CWinApp releases this name with free, so the replacement has to come from _strdup.
    free((void*)app.m_pszProfileName);
    app.m_pszProfileName = _strdup(folder.Windows("Setting\\Merowlind.ini").c_str());
    // The dialogs are created from registered templates, so this must precede the first Create.
    resources::RegisterProgramResources();
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0);
  }
  ~WebWindowsTest() override {
    // The parent goes while its folder and application object still exist; the caches are dropped
    // afterwards so that the next test starts with its own directory.
    parent.DestroyWindow();
    ResetProgramDirCaches();
  }
  // Pumps the thread's messages until the condition holds or a generous deadline passes.
  template <class Pred>
  bool PumpUntil(Pred done) {
    // Results from worker threads arrive as window messages, so waiting without dispatching them
    // would never end. After 20 seconds the function returns false and the caller's assertion
    // fails instead of the run hanging.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      MSG msg;
      // The queue is emptied before each sleep, so a burst of messages costs one 10 ms wait and
      // not one for each.
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  platform::TempFolder folder;
  CWinApp app;
  CWnd parent;
};

// A commentary answer: column, then items of the given text lengths (0 for a title-only item).
std::vector<BYTE> Commentary(WORD column, const std::vector<int>& lengths, std::vector<size_t>* starts = nullptr) {
  // The answer has a 20-byte header with the type at 0, the column at 16 and the item count at 18.
  // Each item follows directly after the previous one, so its position depends on the lengths of
  // all those before it.
  std::vector<BYTE> p(20, 0);
  const WORD type = 0x0A08;
  memcpy(p.data(), &type, 2);
  memcpy(p.data() + 16, &column, 2);
  const short count = (short)lengths.size();
  memcpy(p.data() + 18, &count, 2);
  for (size_t i = 0; i < lengths.size(); ++i) {
    const size_t at = p.size();
    if (starts) starts->push_back(at);
    const int n = lengths[i];
    // A title-only item still takes one byte after its 76-byte head: length 10 occupies 86 bytes,
    // length 0 occupies 77.
    p.resize(at + 76 + (n ? n : 1), 0);
    const DWORD date = 20240105, time = 93000 + (DWORD)i;
    memcpy(p.data() + at, &date, 4);
    memcpy(p.data() + at + 4, &time, 4);
    const std::string title = "标题" + std::to_string(i);
    memcpy(p.data() + at + 8, title.data(), title.size());
    const WORD kind = n ? 0 : 1, length = (WORD)n;
    memcpy(p.data() + at + 72, &kind, 2);
    memcpy(p.data() + at + 74, &length, 2);
    // One byte less than the length is filled, so the zero from resize ends the text: 10 gives
    // nine letters. The letter changes with the index, which shows which item a row came from.
    if (n) memset(p.data() + at + 76, 'a' + (int)i, (size_t)n - 1);
  }
  return p;
}

TEST_F(WebWindowsTest, CommentaryItemsAreWalkedByTheirLengths) {
  CQvFloatWnd window(IDD_FLOAT_WND, &parent, nullptr);
  ASSERT_TRUE(window.Create(IDD_FLOAT_WND, &parent));
  std::vector<size_t> starts;
  const std::vector<BYTE> answer = Commentary(4, {10, 0, 5}, &starts);
  EXPECT_EQ(starts[1] - starts[0], 86u);
  EXPECT_EQ(starts[2] - starts[1], 77u);
  EXPECT_EQ(window.AddCommentary(answer.data(), (int)answer.size()), 1);
  CFloatListBox* list = window.GetList();
  ASSERT_EQ(list->GetCount(), 3);
  EXPECT_STREQ(list->ItemDataAt(0)->first, "aaaaaaaaa\r\n");
  EXPECT_EQ(list->ItemDataAt(1)->kind, 1);
  EXPECT_STREQ(list->ItemDataAt(1)->first, "标题1...\r\n(点击查看更多)\r\n");
  EXPECT_STREQ(list->ItemDataAt(2)->first, "cccc\r\n");
  EXPECT_EQ(list->ItemDataAt(2)->time, 93002u);

  // A count that claims more items than the bytes hold stops at the last whole item.
  std::vector<BYTE> cut = Commentary(4, {10, 10});
  const short claimed = 500;
  // The count is overwritten with 500 and the last 5 bytes are cut off. The first item is whole
  // and is added, the second lacks half its text and is not, so the list grows from 3 to 4 while
  // the call still reports 1.
  memcpy(cut.data() + 18, &claimed, 2);
  cut.resize(cut.size() - 5);
  EXPECT_EQ(window.AddCommentary(cut.data(), (int)cut.size()), 1);
  EXPECT_EQ(list->GetCount(), 4);
  // Another type is left alone; null and empty answers are refused.
  const BYTE other[20] = {0x01, 0x02};
  EXPECT_EQ(window.AddCommentary(other, sizeof other), 1);
  EXPECT_EQ(window.AddCommentary(nullptr, 0), 0);
  // A bare header with a count of 0 is 20 bytes long and adds nothing.
  EXPECT_EQ(window.AddCommentary(Commentary(4, {}).data(), 20), 0);
  window.DestroyWindow();
}

TEST_F(WebWindowsTest, MutedColumnsAndTheSwitch) {
  // Columns 3 and 7 are muted, and the blanks around a number do not matter. Whole numbers are
  // compared, so 37 stays visible.
  app.WriteProfileString("UserData", "实时解盘", " 3 ; 7;");
  struct Case {
    // ignore overrides the switch but not the muting: with the switch off, column 4 appears when
    // ignore is 1, while column 7 stays hidden.
    int open, column, ignore, shown;
  } cases[] = {{1, 3, 0, 0}, {1, 7, 0, 0}, {1, 37, 0, 1}, {1, 4, 0, 1}, {0, 4, 0, 0}, {0, 4, 1, 1}, {0, 7, 1, 0}};
  for (const Case& c : cases) {
    app.WriteProfileInt("UserData", "RealtimeInfoOpen", c.open);
    EXPECT_EQ(CQvFloatWnd::IsColumnShown(c.column, c.ignore), c.shown) << c.open << " " << c.column << " " << c.ignore;
  }
  app.WriteProfileInt("UserData", "RealtimeInfoOpen", 1);
  CQvFloatWnd window(IDD_FLOAT_WND, &parent, nullptr);
  ASSERT_TRUE(window.Create(IDD_FLOAT_WND, &parent));
  const std::vector<BYTE> muted = Commentary(7, {5});
  EXPECT_EQ(window.AddCommentary(muted.data(), (int)muted.size()), 0);
  EXPECT_EQ(window.GetList()->GetCount(), 0);
  // An expert's answer carries no column, so the muted list does not hold it back.
  window.AddAnswer("u01", "后市如何", "e01", "持有 (14:32)", nullptr);
  ASSERT_EQ(window.GetList()->GetCount(), 1);
  EXPECT_STREQ(window.GetList()->ItemDataAt(0)->first, "u01 : 后市如何\r\n");
  window.DestroyWindow();
}

TEST(ExpertReply, RecognisedOnlyAfterTheHeaderEnds) {
  // 1 means accepted, -1 refused and 0 not decided yet. The phrase counts only behind the blank
  // line that ends the header, and a blank line made of bare line feeds is enough.
  struct Case {
    const char* reply;
    int outcome;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\n", 0},
      {"HTTP/1.1 200 OK\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\n\r\n<b>问题提交成功</b>", 1},
      {"问题提交成功 HTTP/1.1 200 OK\r\n", 0},
      {"HTTP/1.1 200 OK\n\n问题提交失败", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadExpertReply(c.reply), c.outcome) << c.reply;
  ExpertServiceAddress address;
  address.host = "127.0.0.1";
  address.port = 8080;
  const CString head = BuildExpertPostHead(address, 42);
  EXPECT_EQ(head.Find("POST /zjjp/zarnet/ques_deal.asp HTTP/1.1\r\n"), 0);
  // The port is part of the Host line, and the body length passed in appears unchanged as
  // Content-Length.
  EXPECT_GE(head.Find("Host: 127.0.0.1:8080\r\nContent-Length: 42\r\n"), 0);
  EXPECT_EQ(head.Right(4), "\r\n\r\n");
}

// A question service on the loopback: forms kept, each answered at once in the list.
class ExpertServiceTest : public WebWindowsTest {
 protected:
  void SetUp() override {
    // The handlers and the test body share forms and list, so both sides take the lock. The form
    // handler is set before Start, so it is in place for the first request.
    http.SetFormHandler([this](const std::string& path, const std::string& body, int* status) {
      std::lock_guard<std::mutex> guard(lock);
      forms.push_back(path + "?" + body);
      *status = 200;
      return std::string(reject ? "问题提交失败" : "问题提交成功");
    });
    // Port 0 lets the system choose a free one, which is why the profile is written only after
    // Start, with the port the service reports.
    ASSERT_TRUE(http.Start(0, [this](const std::string& path, int* status) {
      std::lock_guard<std::mutex> guard(lock);
      *status = path.find("ques_list.asp") != std::string::npos ? 200 : 404;
      return list;
    }));
    const CString ini = CString(folder.Windows("Setting\\Merowlind.ini").c_str());
    WriteProfileStringValue("ExpertOnline", "Host", "127.0.0.1", ini);
    WriteProfileInt("ExpertOnline", "Port", http.Port(), ini);
  }
  // The service must stop before the members go: lock, forms and list are declared after http and
  // so are destroyed before it, while its handlers use them.
  void TearDown() override { http.Stop(); }
  companions::LoopbackHttp http;
  std::mutex lock;
  std::vector<std::string> forms;
  std::string list;
  bool reject = false;
};

// The login name of the information connection, as a logged-in user has it.
class LoggedInBar : public CExpertOnlineBar {
 public:
  // Replaces the lookup with a fixed name, so the bar treats u01 as its user without a login.
  CString RefreshUserName() override { return m_userName = "u01"; }
};

TEST_F(ExpertServiceTest, AnsweredQuestionsOfTheUserShowAndAreSaved) {
  LoggedInBar bar;
  ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE820));
  // Asked today and unanswered in the day's file; then the service's list answers it.
  CExpertQuestion asked;
  asked.m_strName = "u01";
  asked.m_strCode = "600000";
  asked.m_strQuestion = "后市如何";
  asked.m_nDate = 20240105;
  // Saved without an answer, the question is in state 1. The u01 line below has the same user,
  // code and text and so matches it.
  asked.Save();
  const std::string text = "2/u02/别人的/e01/观望/202401051000/600001<br>1/u01/后市如何/e01/持有/202401051432/600000<br>";
  // The message carries the byte count in the first parameter and the text in the second. Being
  // sent and not posted, it is finished when the call returns, and the local string is still
  // alive.
  bar.SendMessage(WM_EXPERT_ANSWER_LIST, (WPARAM)text.size(), (LPARAM)text.c_str());
  ASSERT_NE(bar.GetAnswersWindow(), nullptr);
  ASSERT_EQ(bar.GetAnswersWindow()->GetList()->GetCount(), 1);
  // The row belongs to u01; the line of u02 comes first in the list but adds none. The suffix
  // marks an answer that was not known before.
  EXPECT_STREQ(bar.GetAnswersWindow()->GetList()->ItemDataAt(0)->second, "e01 : 持有 (14:32)[新回答]\r\n");
  asked.m_strExpert = "e01";
  EXPECT_EQ(asked.GetAnswerState(), 2);
  // The same list again is known by its length and shows nothing new; a shorter one is taken as known.
  bar.SendMessage(WM_EXPERT_ANSWER_LIST, (WPARAM)text.size(), (LPARAM)text.c_str());
  EXPECT_EQ(bar.GetAnswersWindow()->GetList()->GetCount(), 1);
  bar.SendMessage(WM_EXPERT_ANSWER_LIST, 10, (LPARAM)text.c_str());
  // The remembered length follows the message's count down to 10, even though the string behind it
  // is longer.
  EXPECT_EQ(bar.m_lastListLength, 10u);
  bar.DestroyWindow();
}

class ResultWnd : public CWnd {
 public:
  // -99 stands for no result yet; it differs from the values the sender reports here.
  int outcome = -99;
  LPARAM detail = 0;
  LRESULT OnResult(WPARAM w, LPARAM l) {
    outcome = (int)(INT_PTR)w;
    detail = l;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ResultWnd, CWnd)
ON_MESSAGE(WM_EXPERT_SEND_RESULT, OnResult)
END_MESSAGE_MAP()

TEST_F(ExpertServiceTest, TheSenderPostsAnEncodedFormAndReportsTheReply) {
  ResultWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  for (bool rejected : {false, true}) {
    // Set before the question is posted, so the service already knows which reply to give.
    reject = rejected;
    // Reset in each round, or the wait below would end at once on the previous result.
    owner.outcome = -99;
    auto question = std::make_shared<CExpertQuestion>();
    question->m_strName = "u01";
    question->m_strCode = "600000";
    question->m_strQuestion = "a&content=b";
    ASSERT_TRUE(PostExpertQuestion(question, owner.m_hWnd, ReadExpertServiceAddress()));
    ASSERT_TRUE(PumpUntil([&] { return owner.outcome != -99; }));
    EXPECT_EQ(owner.outcome, 1);
    // The first parameter is 1 in both rounds because a reply came in; whether the question was
    // accepted is told only by the second.
    EXPECT_EQ((int)owner.detail, rejected ? -1 : 1);
    // The sender leaves the record idle again; the record outlived the bar's hold on it.
    EXPECT_TRUE(PumpUntil([&] { return question->m_nId == 0; }));
  }
  std::lock_guard<std::mutex> guard(lock);
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0].find("/zjjp/zarnet/ques_deal.asp?name=u01&"), 0u);
  // With & sent as %26 and = as %3D, the text stays a single value and cannot add a second content
  // field.
  EXPECT_NE(forms[0].find("&content=a%26content%3Db&isfrom=2"), std::string::npos);
  owner.DestroyWindow();
}

TEST_F(ExpertServiceTest, ThePollerFetchesAGrownListAndStopsWithoutHanging) {
  CExpertOnlineBar bar;
  ASSERT_TRUE(bar.Create(&parent, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 0xE820));
  {
    // The lock is held only in this block. Keeping it during the wait would block the service's
    // list handler, and the list would never arrive.
    std::lock_guard<std::mutex> guard(lock);
    list = "1/u09/问/e01/答/202401051432/600000<br>";
  }
  bar.StartAnswerPoll();
  // The bar remembers the length of the list it received, so equality shows that a whole poll has
  // come back through the message queue.
  ASSERT_TRUE(PumpUntil([&] { return bar.m_lastListLength == list.size(); }));
  // Stopping while a poll runs returns; the thread keeps its own state.
  bar.m_lastListLength = 0;
  bar.StartAnswerPoll();
  // Destroys the bar right after a poll was started, without pumping messages in between, so the
  // teardown cannot depend on a result being delivered.
  bar.DestroyWindow();
}

}  // namespace
