// Screen capture: composing the titled picture, writing it as a .bmp file whole (or saying it
// failed), and the dialog's selection by mouse and keys.
#include <gtest/gtest.h>

#include <cstdio>

#include "display/Desktop.h"
#include "foundation/FileRoutines.h"
#include "mfc/Afx.h"
#include "platform/testing/TempFolder.h"
#include "resources/Resource.h"
#include "uikit/CatchScreenDlg.h"

namespace desk = platform::desktop;

namespace {

HBITMAP Snapshot(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(mem, &all, b);
  DeleteObject(b);
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return bmp;
}

TEST(CaptureComposeTest, BandsGrowWithLongTextsAndTheSelectionIsClampedToTheScreen) {
  HBITMAP snap = Snapshot(RGB(0, 128, 0));
  struct Case {
    CRect rect;
    int titleBytes;
    int width, height;
  } cases[] = {
      {CRect(10, 10, 110, 60), 10, 100, 50 + 25 + 25},
      {CRect(10, 10, 110, 60), 250, 100, 50 + 75 + 25},  // two full widths of title: 50 pixels more
      {CRect(-20, -5, 30, 40), 0, 30, 40 + 25 + 25},      // clamped at the screen's corner
  };
  for (const Case& c : cases) {
    HBITMAP b = ComposeCapture(snap, c.rect, CString('x', c.titleBytes), "来源", TRUE);
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    GetObject(b, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmWidth, c.width);
    EXPECT_EQ(bm.bmHeight, c.height);
    DeleteObject(b);
  }
  EXPECT_EQ(ComposeCapture(snap, CRect(5, 5, 5, 40), "", "", TRUE), nullptr);
  DeleteObject(snap);
}

TEST(CaptureComposeTest, TheFileIsWrittenWholeAndAFailedWriteIsReported) {
  platform::TempFolder folder;
  HBITMAP snap = Snapshot(RGB(200, 0, 0));
  HBITMAP b = ComposeCapture(snap, CRect(0, 0, 33, 10), "标题", "来源", TRUE);
  ASSERT_NE(b, nullptr);
  CString path = folder.Windows("cap.bmp").c_str();
  ASSERT_TRUE(SaveCaptureBitmap(b, path));
  CFile f;
  ASSERT_TRUE(f.Open(path, CFile::modeRead));
  BYTE head[54];
  ASSERT_EQ(f.Read(head, 54), 54u);
  DWORD rowBytes = ((24 * 33 + 31) / 32) * 4;
  DWORD expected = 54 + rowBytes * (10 + 50);
  EXPECT_EQ(f.GetLength(), expected);
  EXPECT_EQ(head[0], 'B');
  EXPECT_EQ(head[1], 'M');
  auto le = [&](int at, int n) {
    DWORD v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | head[at + i];
    return v;
  };
  EXPECT_EQ(le(2, 4), expected);
  EXPECT_EQ(le(10, 4), 54u);  // 24 bits: no palette
  EXPECT_EQ(le(28, 2), 24u);
  f.Close();
  // A save that cannot finish leaves the picture saved before.
  const std::string saved = folder.Read("cap.bmp");
  folder.MakeFolder(std::string("cap.bmp") + WHOLE_FILE_TEMP_SUFFIX);
  HBITMAP other = ComposeCapture(snap, CRect(0, 0, 8, 8), "标题", "来源", FALSE);
  EXPECT_FALSE(SaveCaptureBitmap(other, path));
  EXPECT_EQ(folder.Read("cap.bmp"), saved);
  DeleteObject(other);
  EXPECT_FALSE(SaveCaptureBitmap(b, folder.Windows("no such folder\\cap.bmp").c_str()));
  EXPECT_FALSE(SaveCaptureBitmap(nullptr, path));
  DeleteObject(b);
  DeleteObject(snap);
}

TEST(CaptureComposeTest, TipTextsFollowTheState) {
  EXPECT_NE(CaptureTipText(FALSE, FALSE).Find("按下鼠标左键不放"), -1);
  EXPECT_NE(CaptureTipText(FALSE, TRUE).Find("双击鼠标左键保存"), -1);
  EXPECT_NE(CaptureTipText(TRUE, TRUE).Find("松开鼠标左键"), -1);
  EXPECT_TRUE(CaptureTipText(TRUE, FALSE).IsEmpty());
}

// Runs the dialog modelessly enough to drive it: created from its template, not run modal.
struct TestCapture : CCatchScreenDlg {
  BOOL Open() { return Create(IDD_CATCH_SCREEN, nullptr); }
};

TEST(CatchScreenDlgTest, ADragRightToLeftSelectsTheSameRectangleAndEscapeOnlyClearsIt) {
  resources::RegisterProgramResources();
  TestCapture dlg;
  ASSERT_TRUE(dlg.Open());
  desk::Pump();
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 200));
  dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 120));
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 120));
  ASSERT_TRUE(dlg.HasSelection());
  CRect r = dlg.Selection();
  r.NormalizeRect();
  EXPECT_EQ(r, CRect(100, 120, 301, 201));
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);  // Escape: the selection goes, the dialog stays
  EXPECT_FALSE(dlg.HasSelection());
  EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
  dlg.DestroyWindow();
  desk::Pump();
}

// The tip box keeps out of the way: the mouse over it sends it to the other upper corner, and back.
TEST(CatchScreenDlgTest, TheTipBoxJumpsBetweenTheUpperCornersUnderTheMouse) {
  resources::RegisterProgramResources();
  TestCapture dlg;
  ASSERT_TRUE(dlg.Open());
  desk::Pump();
  CWnd* tip = dlg.GetDlgItem(IDC_CAPTURE_TIP);
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(dynamic_cast<CCaptureTipEdit*>(tip), nullptr);
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  auto left = [&] {
    CRect r;
    tip->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    EXPECT_EQ(r.top, 10);
    return r.left;
  };
  const int expected[] = {10, screenWidth - 180, 10};
  for (int x : expected) {
    tip->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(left(), x);
  }
  dlg.DestroyWindow();
  desk::Pump();
}

// Answers the save-file dialog and the message box through typed input once each is up.
struct ScriptedCapture : TestCapture {
  std::u8string name;  // typed into the file dialog; empty: Escape
  bool typed = false;
  int boxes = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !typed) {
      typed = true;
      if (name.empty()) {
        desk::PressKey(VK_ESCAPE);
      } else {
        desk::TypeText(std::u8string_view(name));
        desk::PressKey(VK_RETURN);
      }
    }
    if (message == WM_ENTERIDLE && wParam == MSGF_MESSAGEBOX) {
      ++boxes;
      desk::PressKey(VK_RETURN);
    }
    return TestCapture::WindowProc(message, wParam, lParam);
  }
};

TEST(CatchScreenDlgTest, SavingGoesThroughTheFileDialogAndReportsOnlyAWriteThatWorked) {
  resources::RegisterProgramResources();
  platform::TempFolder folder;
  std::u8string tooLong;  // fits the dialog's buffer in GBK, but not a Linux file name in UTF-8
  for (int i = 0; i < 100; ++i) tooLong += u8"截";
  struct Case {
    std::u8string name;
    BOOL saved;
    int boxes;
  } cases[] = {
      {u8"cap", TRUE, 1},   // the default extension completes the name
      {tooLong, FALSE, 1},  // the write fails: "保存失败！", never "保存完毕！"
      {u8"", FALSE, 0},     // cancelled: nothing written, nothing said
  };
  for (const Case& c : cases) {
    ScriptedCapture dlg;
    dlg.name = c.name;
    ASSERT_TRUE(dlg.Open());
    desk::Pump();
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(50, 40));
    dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 40));
    EXPECT_EQ(dlg.SaveSelection(), c.saved);
    EXPECT_TRUE(dlg.typed);
    EXPECT_EQ(dlg.boxes, c.boxes);
    dlg.DestroyWindow();
    desk::Pump();
  }
  ASSERT_TRUE(folder.Exists("cap.bmp"));
  EXPECT_EQ(folder.Read("cap.bmp").substr(0, 2), "BM");
}

}  // namespace
