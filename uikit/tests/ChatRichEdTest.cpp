// The chat window: lines carry the time they arrived, a pause holds them back until it resumes,
// and a window grown too long drops its oldest text.
#include <gtest/gtest.h>

#include <string>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/ChatRichEd.h"
#include "win32/Clock.h"

namespace desk = platform::desktop;

namespace {

struct ChatTest : ::testing::Test {
  // Must stay above scoped, which is built from it: members are destroyed in reverse order, so the
  // clock outlives its user.
  platform::ManualClock clock{1700000000LL * 1000000};
  platform::ScopedClock scoped{clock};
  CWnd parent;
  CChatRichEd chat;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "chat", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(chat.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, CRect(0, 0, 400, 300), &parent, 1));
  }
  void TearDown() override {
    chat.DestroyWindow();
    parent.DestroyWindow();
    desk::Pump();
  }
  std::string Text() {
    CString s;
    chat.GetWindowText(s);
    return (LPCSTR)s;
  }
  // Reads the time at the call, so take it next to the AddLine it is compared with. The text is 9
  // characters, such as "09:05:07 ".
  static std::string Stamp() {
    CTime now = CTime::GetCurrentTime();
    char buf[16];
    snprintf(buf, sizeof buf, "%02d:%02d:%02d ", now.GetHour(), now.GetMinute(), now.GetSecond());
    return buf;
  }
};

TEST_F(ChatTest, LinesAreStampedAndHeldBackWhilePaused) {
  const CHARFORMAT& cf = chat.GetLineFormat();
  // The ANSI CHARFORMAT: 58 bytes of fields, padded to 60.
  EXPECT_EQ(cf.cbSize, 60u);
  EXPECT_EQ(cf.yHeight, 200);
  EXPECT_EQ(cf.bCharSet, 134);
  EXPECT_STREQ(cf.szFaceName, "宋体");

  std::string first = Stamp() + "买入 600000\r\n";
  chat.AddLine("买入 600000\r\n");
  EXPECT_EQ(Text(), first);

  chat.Pause();
  EXPECT_TRUE(chat.IsPaused());
  // Moves the time on between the pause and the held lines, so their stamp has to differ from the
  // first line's.
  clock.Advance(61000);
  std::string later = Stamp();
  chat.AddLine("one\r\n");
  chat.AddLine("two\r\n");
  EXPECT_EQ(Text(), first);  // nothing shows while paused
  EXPECT_EQ(chat.GetHeldBackCount(), 2);

  chat.Resume();
  EXPECT_FALSE(chat.IsPaused());
  EXPECT_EQ(chat.GetHeldBackCount(), 0);
  EXPECT_EQ(Text(), first + later + "one\r\n" + later + "two\r\n");
  // Affects only lines added from here on; those already shown keep their stamps.
  chat.SetTimeStamp(false);
  chat.AddLine("plain");
  EXPECT_EQ(Text(), first + later + "one\r\n" + later + "two\r\nplain");

  chat.ClearAll();
  EXPECT_EQ(Text(), "");
}

TEST_F(ChatTest, ALongWindowDropsItsOldestText) {
  // Without stamps the lengths below are exactly those of the strings.
  chat.SetTimeStamp(false);
  std::string block(125000, 'a');
  chat.AppendLine(block.c_str());
  EXPECT_EQ(chat.GetTextLength(), 125000);  // not above the limit yet
  chat.AppendLine("b");
  EXPECT_EQ(chat.GetTextLength(), 125001);
  // The length is checked before the new text counts: "b" met 125000 and nothing was cut, while
  // "end" meets 125001 and 50000 characters go, leaving 75004.
  chat.AppendLine("end");
  std::string text = Text();
  EXPECT_EQ(text.size(), 125004u - 50000u);
  EXPECT_EQ(text.substr(text.size() - 4), "bend");
}

}  // namespace
