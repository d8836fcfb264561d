// The clipboard: GBK text in memory blocks, one opener at a time, owners told when they lose it.
#include <cstring>
#include <thread>

#include "WindowTestSupport.h"
#include "win32/user/Clipboard.h"

using namespace wintest;

namespace {

// Returns a movable block holding the string and its closing zero, hence the + 1. A movable block
// has an address only while locked, so it is locked for the copy and unlocked before it is handed
// on. SetClipboardData takes the block over when it succeeds, so the tests never free one they
// have set.
HGLOBAL Text(const char* s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
  strcpy((char*)GlobalLock(h), s);
  GlobalUnlock(h);
  return h;
}

struct ClipboardTest : ::testing::Test {
  CleanDesktop clean;
  // Empty hooks replace the lambdas a test installed. Those capture the test's locals by reference
  // and must not be called once its body has returned.
  void TearDown() override { platform::user::SetClipboardTextHooks({}); }
};

TEST_F(ClipboardTest, TextGoesInAndComesOutAsGbk) {
  HWND a = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindow(LoggingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(SetClipboardData(CF_TEXT, nullptr));  // not open
  ASSERT_TRUE(OpenClipboard(a));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(CF_TEXT, Text("600000 浦发银行")));
  UINT html = RegisterClipboardFormat("HTML Format");
  EXPECT_TRUE(SetClipboardData(html, Text("<b>x</b>")));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), a);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(CountClipboardFormats(), 2);

  // Another thread can't open it while we hold it.
  ASSERT_TRUE(OpenClipboard(b));
  // Starts as TRUE, so the check passes only if the refused call really returned FALSE.
  BOOL otherOpened = TRUE;
  std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(otherOpened);
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ((const char*)GlobalLock(h), "600000 浦发银行");
  GlobalUnlock(h);
  EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_TEXT);
  // Enumeration starts from 0 and then takes the previous format, giving the formats in the order
  // they were set.
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), html);
  ClearLog();
  EmptyClipboard();  // a loses ownership and is told
  CloseClipboard();
  EXPECT_EQ(MessagesOf(TakeLog(), a), std::vector<UINT>{WM_DESTROYCLIPBOARD});
  // Emptying makes the opener's window the owner, even though b has put nothing in.
  EXPECT_EQ(GetClipboardOwner(), b);
  EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST_F(ClipboardTest, DesktopTextIsExchangedAsUtf8) {
  std::string desktop = reinterpret_cast<const char*>(u8"外部文本");
  std::string written;
  platform::user::SetClipboardTextHooks({[&] { return desktop; }, [&](const std::string& s) { written = s; }});
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(h);
  EXPECT_STREQ((const char*)GlobalLock(h), "外部文本");  // GBK inside
  GlobalUnlock(h);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Text("内部"));
  CloseClipboard();
  EXPECT_EQ(written, reinterpret_cast<const char*>(u8"内部"));
}

}  // namespace
