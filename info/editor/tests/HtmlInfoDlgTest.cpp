// The HTML information window's helpers and its click texts: addresses, login placeholders,
// hexadecimal click fields, pictures, and the main-window commands of the "工具条" texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "info/editor/HtmlInfoDlg.h"
#include "testing/TempFolder.h"

namespace {

// Each byte becomes two upper-case digits, the high half first, so "ab" gives "6162". The loop
// variable is unsigned because a negative char, shifted right, would index before the start of
// digits.
std::string Hex(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(HtmlInfoTextTest, WebAddressesAndHexadecimalFields) {
  struct Case {
    const char* text;
    BOOL web;
  };
  const Case cases[] = {{"http://a.b/c", TRUE}, {"HTTP://A.B", TRUE}, {"Www.x.cn", TRUE}, {"news/www.x", FALSE},
                        {"page.htm", FALSE},     {"https://a.b", FALSE}};
  for (const Case& c : cases) EXPECT_EQ(IsWebAddress(c.text), c.web) << c.text;

  EXPECT_EQ(std::string(HexDecodeText(Hex("y&page&menu.htm").c_str())), "y&page&menu.htm");
  // Digits of either case are accepted and may be mixed: 4a is 'J' and 6B is 'k'.
  EXPECT_EQ(std::string(HexDecodeText("4a6B")), "Jk");
  // An unpaired digit is the high half of a last byte; a stray character counts as 0.
  EXPECT_EQ(std::string(HexDecodeText("414")), "A@");
  EXPECT_EQ(std::string(HexDecodeText("z1")), std::string("\x01"));

  EXPECT_STREQ(AllowedBrowserAddress(" https://x.cn/a "), "https://x.cn/a");
  EXPECT_STREQ(AllowedBrowserAddress("HTTP://x.cn"), "HTTP://x.cn");
  for (const char* refused : {"cmd.exe /c del", "file:///etc/passwd", "C:\\a.exe", "javascript:alert(1)", "www.x.cn"})
    EXPECT_STREQ(AllowedBrowserAddress(refused), "") << refused;
}

TEST(HtmlInfoTextTest, ThePasswordGoesOnlyIntoEncryptedAddresses) {
  // The hook is global, so it is set back to nullptr at the end. The checks between are EXPECTs,
  // which do not leave the test on failure, so that reset is still reached.
  GetHtmlInfoHooks().login = [](CString& user, CString& password) {
    user = "u01";
    password = "s3cret";
    return TRUE;
  };
  EXPECT_STREQ(SubstituteLoginPlaceholders("https://x.cn/?u=%username%&p=%password%"), "https://x.cn/?u=u01&p=s3cret");
  // Without https the password placeholder is replaced by nothing rather than left standing, while
  // the user name is still filled in.
  EXPECT_STREQ(SubstituteLoginPlaceholders("http://x.cn/?u=%username%&p=%password%"), "http://x.cn/?u=u01&p=");
  EXPECT_STREQ(SubstituteLoginPlaceholders("plain"), "plain");
  GetHtmlInfoHooks().login = nullptr;
}

TEST(HtmlInfoTextTest, PicturesMustBeBitmapFiles) {
  platform::TempFolder folder;
  ResetProgramDirCaches(folder.WindowsPath().c_str());
  // A 2x1 24-bit bitmap, and the same bytes with a wrong signature.
  std::string bmp(14 + 40 + 8, '\0');
  // Stores the low n bytes of v, lowest first, as bitmap headers need: 0x4D42 over two bytes
  // becomes 'B', 'M'.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bmp[at + i] = (char)(v >> (8 * i));
  };
  put(0, 0x4D42, 2);
  put(2, (uint32_t)bmp.size(), 4);
  // Pixels start after both headers, 14 + 40 = 54. The single row takes 2 * 3 = 6 bytes, padded to
  // 8 because bitmap rows end on a four-byte boundary.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 1, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  folder.Write("good.bmp", bmp);
  std::string bad = bmp;
  bad[0] = 'X';
  folder.Write("bad.bmp", bad);
  // Twenty bytes end inside the info header, which starts at 14, and cut the width field at 18 in
  // half.
  folder.Write("short.bmp", bmp.substr(0, 20));
  CBitmap good, wrong, shortened;
  EXPECT_TRUE(LoadDibBitmapFile(good, folder.Windows("good.bmp").c_str()));
  BITMAP size{};
  good.GetBitmap(&size);
  EXPECT_EQ(size.bmWidth, 2);
  EXPECT_FALSE(LoadDibBitmapFile(wrong, folder.Windows("bad.bmp").c_str()));
  EXPECT_FALSE(LoadDibBitmapFile(shortened, folder.Windows("short.bmp").c_str()));
  EXPECT_FALSE(LoadDibBitmapFile(shortened, folder.Windows("missing.bmp").c_str()));
  EXPECT_STREQ(GetFaceImagePath("a.bmp", 1), GetModuleFolder() + "Face\\1\\images\\a.bmp");
  ResetProgramDirCaches();
}

// A main window that records the commands it is sent.
class RecordingFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  // Returning TRUE marks the command as handled, so the base class does not look for a handler of
  // its own.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

TEST(HtmlInfoClickTest, ToolbarTextsRunMainWindowCommandsAndShortTextsNothing) {
  platform::TempFolder folder;
  ResetProgramDirCaches(folder.WindowsPath().c_str());
  CWinApp app("Merowlind");
  auto* frame = new RecordingFrame;
  frame->Create(nullptr, "main");
  app.m_pMainWnd = frame;
  CHtmlInfoDlg* slot = nullptr;
  auto* window = new CHtmlInfoDlg(frame, &slot, "menu.htm");
  slot = window;
  ASSERT_TRUE(::IsWindow(window->GetSafeHwnd()));
  EXPECT_STREQ(window->Address(), GetFaceFolder(1) + "menu.htm");

  // SendMessage returns only after the text is handled, so a pointer into a temporary string stays
  // valid for the whole call.
  auto click = [&](const char* text) { return window->SendMessage(g_nMsgHtmlClickUrl, 0, (LPARAM)text); };
  EXPECT_EQ(click("x&工具条&32881&0"), 1);
  EXPECT_EQ(click("x&工具条&-1&0"), 1);
  EXPECT_EQ(click("x&左边资讯树&5&0"), 1);
  EXPECT_EQ(click("one"), 0);
  EXPECT_EQ(click(("x&" + Hex("ab")).c_str()), 0) << "two fields decoded to fewer than three";
  // A "URL" text of a page never reaches the shell, and only web addresses go anywhere.
  EXPECT_EQ(click("x&y&URL&cmd.exe"), 1);
  // Of the six texts only the one with 32881 leaves a command; -1 is answered with 1 but sends
  // none. The ASSERT also guards the element read that follows.
  ASSERT_EQ(frame->commands.size(), 1u);
  EXPECT_EQ(frame->commands[0], 32881u);

  // The view reports its completed document: the window is loaded.
  window->SendMessage(g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl);
  EXPECT_TRUE(window->IsLoaded());
  // The window deletes itself here, so from now on only slot may be read, not window.
  window->DestroyWindow();
  EXPECT_EQ(slot, nullptr) << "the window clears its slot and deletes itself";
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
  ResetProgramDirCaches();
}

}  // namespace
