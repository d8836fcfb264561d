// The notice window with its creator's caption: how a notice is told apart, the page and text forms,
// the window sizes they take, and the owner's pointer cleared when the window goes.
#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"
#include "info/browse/DlgPromptEx.h"
#include "market/tests/MarketFixture.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/QvSplitViewBase.h"
#include "win32/WebBrowser.h"

namespace {

class NoticeWindowTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    platform::SetWebBrowsersStartOffline(TRUE);  // no address is fetched
    RegisterTabViews();
  }
  static std::string Caption(CWnd* window) {
    CString text;
    window->GetWindowText(text);
    return (LPCSTR)text;
  }
};

TEST_F(NoticeWindowTest, ClassifiesAddressesHtmlAndPlainText) {
  struct Case {
    const char* text;
    int kind;
  } cases[] = {
      {"http://a/b.htm", 1},
      {"  HTTP://A/B.HTM", 1},  // after blanks, in capitals
      {"www.example.cn", 1},
      {"https://a", 0},  // only "http:" counts
      {"<p>html</p>", 2},
      {"a HTML > b < c", 2},  // the word and both brackets anywhere
      {"<b>bold</b>", 0},     // a tag without the word
      {"html only", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyNoticeText(c.text), c.kind) << c.text;
}

TEST_F(NoticeWindowTest, PlainTextIsSizedToItsLinesAndKeepsTheCreatorsCaption) {
  CWnd* owner = nullptr;
  auto* notice = new CDlgPromptEx(nullptr, "", "短", &owner);
  owner = notice;
  ASSERT_TRUE(notice->m_hWnd);
  // One short line: the narrowest window; an empty caption stays empty.
  EXPECT_EQ(notice->GetTextWindowSize().cx, 200);
  EXPECT_GE(notice->GetTextWindowSize().cy, 100);
  EXPECT_EQ(Caption(notice), "");
  CString shown;
  notice->GetTextBox().GetWindowText(shown);
  EXPECT_NE(std::string((LPCSTR)shown).find("短"), std::string::npos);
  EXPECT_EQ(notice->GetPageView(), nullptr);
  // More lines make it taller: (line height + 7) x (lines + 1) + 40.
  const int one = notice->GetTextWindowSize().cy;
  notice->SetNoticeText("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8");
  EXPECT_GT(notice->GetTextWindowSize().cy, one);
  EXPECT_TRUE(notice->ShowWindow(SW_SHOW));
  platform::desktop::Pump();
  // Closing destroys the window and clears the owner's pointer.
  notice->SendMessage(WM_COMMAND, IDCANCEL, 0);
  platform::desktop::Pump();
  EXPECT_EQ(owner, nullptr);

  CWnd* second = nullptr;
  auto* captioned = new CDlgPromptEx(nullptr, "交易提示", "文本", &second);
  second = captioned;
  EXPECT_EQ(Caption(captioned), "交易提示");
  captioned->DestroyWindow();
  EXPECT_EQ(second, nullptr);
}

TEST_F(NoticeWindowTest, AnEmptyNoticeIsNotShown) {
  CWnd* owner = nullptr;
  auto* notice = new CDlgPromptEx(nullptr, "x", "", &owner);
  owner = notice;
  EXPECT_FALSE(notice->ShowWindow(SW_SHOW));
  EXPECT_FALSE(notice->IsWindowVisible());
  notice->DestroyWindow();
  EXPECT_EQ(owner, nullptr);
}

TEST_F(NoticeWindowTest, AddressesAndHtmlShowAsPages) {
  CWnd* owner = nullptr;
  // Width, height and title behind the address.
  const CString sized = "http://127.0.0.1:9/none.htm;600;400;标题";
  auto* notice = new CDlgPromptEx(nullptr, "", sized, &owner);
  owner = notice;
  ASSERT_NE(notice->GetPageView(), nullptr);
  EXPECT_EQ(notice->GetNoticeText(), CString("http://127.0.0.1:9/none.htm"));
  CRect window;
  notice->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 600);
  EXPECT_EQ(window.Height(), 400);
  EXPECT_EQ(Caption(notice), "标题");
  EXPECT_FALSE(notice->GetTextBox().IsWindowVisible());
  // With two parts the whole text is the address and the size stays.
  notice->SetNoticeText("www.a.cn;600");
  EXPECT_EQ(notice->GetNoticeText(), CString("www.a.cn;600"));
  // HTML text goes to Notice.cfg in the settings folder and is shown from there.
  const CString text = "<html><body>通知</body></html>";
  notice->SetNoticeText(text);
  const CString file = GetSpecialPath(SF_SETTING) + "Notice.cfg";
  EXPECT_EQ(notice->GetNoticeText(), file);
  CFile written(file, CFile::modeRead);
  EXPECT_EQ(written.GetLength(), (ULONGLONG)text.GetLength());
  // A title naming the notice file itself does not become the caption.
  notice->SetWindowText("留");
  notice->SendMessage(RegisterWindowMessageA("OnTitleChange"), 0, (LPARAM)(LPCSTR)file);
  notice->SendMessage(RegisterWindowMessageA("OnTitleChange"), 0, (LPARAM) "Notice.cfg");
  EXPECT_EQ(Caption(notice), "留");
  notice->SendMessage(RegisterWindowMessageA("OnTitleChange"), 0, (LPARAM) "新标题");
  EXPECT_EQ(Caption(notice), "新标题");
  notice->DestroyWindow();
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
