/*
 * Drives printing through the plain GDI calls, from a printer context to a PDF in a scratch
 * folder, and through the print dialogs. A job must run StartDoc, then StartPage and EndPage for
 * each page, then EndDoc; the tests check the file this leaves and the errors given out of order.
 * The dialog test needs no user: the owner's window procedure reads the waiting dialog into a
 * global and cancels it, and the test then compares what was seen.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ScratchFolder.h"
#include "win32/Windows.h"

namespace {

int CountPages(const std::string& pdf) {
  // One character other than s must follow "/Page", which leaves out the "/Pages" tree node.
  std::regex page("/Type\\s*/Page[^s]");
  return (int)std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
}

}  // namespace

TEST(Printing, PagesGoToAPdfAtPrinterResolution) {
  ScratchFolder dir;
  HDC dc = CreateDC("WINSPOOL", "PDF", nullptr, nullptr);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
  // A4 is about 8.27 inches wide, some 2480 dots at 300 dpi; the lower bound leaves room for
  // margins.
  EXPECT_GT(GetDeviceCaps(dc, HORZRES), 2400);  // A4 at 300 dpi
  EXPECT_NEAR(GetDeviceCaps(dc, HORZSIZE), 210, 1);
  std::string out = dir.File("report.pdf");
  DOCINFO di{sizeof(DOCINFO), "报表", out.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_EQ(SetPixel(dc, 5, 5, RGB(255, 0, 0)), CLR_INVALID);  // no page yet: nothing to draw on
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    Rectangle(dc, 100, 100, 1000, 600);
    // The length is in bytes: four characters of two bytes each.
    TextOut(dc, 150, 150, "打印测试", 8);
    // Reads the corner of the outline, drawn with the default black pen, while the page is still
    // open.
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(0, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  std::string pdf = dir.Read("report.pdf");
  ASSERT_GE(pdf.size(), 5u);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(CountPages(pdf), 2);
}

// Without a document StartPage and EndDoc fail, and a second StartDoc fails while one is open.
// AbortDoc with a page still open must leave no file behind.
TEST(Printing, AbortLeavesNoFileAndCallsOutOfOrderFail) {
  ScratchFolder dir;
  HDC dc = CreateDC("WINSPOOL", "PDF", nullptr, nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  std::string out = dir.File("gone.pdf");
  DOCINFO di{sizeof(DOCINFO), "x", out.c_str(), nullptr, 0};
  ASSERT_GT(StartDoc(dc, &di), 0);
  EXPECT_EQ(StartDoc(dc, &di), SP_ERROR);
  StartPage(dc);
  AbortDoc(dc);
  EXPECT_FALSE(dir.Exists("gone.pdf"));
  DeleteDC(dc);
}

TEST(Printing, TheDisplayContextAnswersForTheScreen) {
  HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_TRUE(dc);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_TRUE(DeleteDC(dc));
}

namespace {

// The owner of the print dialogs: while one waits it reads the dialog and closes it.
struct DialogSeen {
  std::string title;
  RECT rect{};
  bool rangeEnabled = true;
};
// Global because a window procedure has no access to the test's locals.
DialogSeen g_printDialogSeen;
LRESULT CALLBACK ReadAndCancel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // A modal dialog sends this to its owner when its queue runs empty, with its own handle in
  // lParam, so the dialog is already up and can be measured.
  if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
    HWND dlg = (HWND)lParam;
    char text[64] = {};
    GetWindowText(dlg, text, sizeof text);
    g_printDialogSeen.title = text;
    GetWindowRect(dlg, &g_printDialogSeen.rect);
    g_printDialogSeen.rangeEnabled = IsWindowEnabled(GetDlgItem(dlg, 0x0422)) != FALSE;
    // Posted rather than sent, so the dialog closes from its own message loop after this handler
    // has returned.
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

// The print dialogs come up centred over their owner; the set-up one is titled for it and leaves
// the page range alone.
TEST(Printing, TheSetUpDialogIsCentredAndTitledForItsJob) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ReadAndCancel;
  wc.lpszClassName = "PrintOwner";
  RegisterClass(&wc);
  // The centre is at 200 + 800 / 2 = 600 and 100 + 600 / 2 = 400, the point both dialogs are
  // checked against.
  HWND owner = CreateWindow("PrintOwner", "", WS_POPUP | WS_VISIBLE, 200, 100, 800, 600, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  for (DWORD mode : {(DWORD)PD_PRINTSETUP, (DWORD)PD_RETURNDC}) {
    // Cleared for each mode so that values read from the first dialog cannot satisfy the checks on
    // the second.
    g_printDialogSeen = DialogSeen{};
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    pd.Flags = mode;
    pd.nMinPage = pd.nMaxPage = 1;
    // Blocks until the owner's procedure cancels the dialog, so g_printDialogSeen is filled in by
    // the time it returns.
    EXPECT_FALSE(PrintDlg(&pd));  // cancelled
    EXPECT_EQ(g_printDialogSeen.title, mode == PD_PRINTSETUP ? "打印设置" : "打印");
    EXPECT_EQ(g_printDialogSeen.rangeEnabled, mode != PD_PRINTSETUP);
    const int cx = (g_printDialogSeen.rect.left + g_printDialogSeen.rect.right) / 2, cy = (g_printDialogSeen.rect.top + g_printDialogSeen.rect.bottom) / 2;
    EXPECT_NEAR(cx, 600, 2) << mode;
    EXPECT_NEAR(cy, 400, 2) << mode;
  }
  DestroyWindow(owner);
}
