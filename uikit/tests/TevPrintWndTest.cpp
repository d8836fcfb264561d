// The print window: its preview bar edits the process-wide page layout, and closing the window
// tells the starting view and frees its slot.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "uikit/TevPrintWnd.h"

namespace desk = platform::desktop;

namespace {

struct StartingView : CWnd {
  int printDone = 0;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == CTevPrintWnd::PrintDoneMessage()) ++printDone;
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST(TevPrintWndTest, TheBarEditsTheLayoutAndClosingTellsTheView) {
  resources::RegisterProgramResources();
  StartingView view;
  ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  CTevPrintWnd* slot = nullptr;
  CTevPrintWnd* frame = new CTevPrintWnd(&view, &slot, &view);
  slot = frame;
  ASSERT_TRUE(frame->Create(nullptr, "预览", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 750, 550)));
  EXPECT_EQ(frame->GetOwnerWnd(), &view);

  GetPrintPageLayout()->title = "旧标题";
  GetPrintPageLayout()->left = 7;
  CTevNewsPreView* preview = new CTevNewsPreView;
  preview->SetLayoutEditable(false);
  ASSERT_TRUE(preview->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 40, 700, 460), frame,
                              AFX_IDW_PANE_FIRST));
  frame->SetActiveView(preview);
  EXPECT_TRUE(GetPrintPageLayout()->title.IsEmpty());  // emptied at each preview start
  CWnd* bar = frame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
  ASSERT_NE(bar, nullptr);
  CString text;
  bar->GetDlgItemText(IDC_PRINT_LEFT, text);
  EXPECT_STREQ(text, "7");
  // Not editable: left, top and title are disabled; right and bottom stay enabled.
  struct Case {
    int id;
    bool enabled;
  } cases[] = {{IDC_PRINT_LEFT, false}, {IDC_PRINT_TOP, false}, {IDC_PRINT_TITLE, false},
               {IDC_PRINT_RIGHT, true}, {IDC_PRINT_BOTTOM, true}};
  for (const Case& c : cases) EXPECT_EQ(bar->GetDlgItem(c.id)->IsWindowEnabled() != 0, c.enabled) << c.id;

  bar->SetDlgItemText(IDC_PRINT_RIGHT, "20");
  EXPECT_EQ(GetPrintPageLayout()->right, 20);
  bar->SetDlgItemText(IDC_PRINT_BOTTOM, "宽");  // not a number
  EXPECT_EQ(GetPrintPageLayout()->bottom, 0);

  preview->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  desk::Pump();
  EXPECT_EQ(slot, nullptr);  // the frame is gone and its slot cleared
  EXPECT_EQ(view.printDone, 1);
  view.DestroyWindow();
  desk::Pump();
}

}  // namespace
