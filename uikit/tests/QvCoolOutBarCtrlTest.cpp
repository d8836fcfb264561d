// The outlook bar: folder geometry in both modes, item clicks and renames reported to the owner,
// scroll arrows, removals keeping a valid selection, and the context menu's entries.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/QvCoolOutBarCtrl.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

// Puts an outlook bar inside an owner window and works it through public calls and simulated mouse
// clicks. The owner records the bar's WM_USER + 1 notices and replies with answer, which lets a
// test accept or refuse a rename. Fill creates folders whose data is their index, and Click turns
// a client point into a screen point before pressing. Tests clear the record after filling, so the
// counts cover just the step being checked.
struct Owner : CWnd {
  std::vector<std::pair<WPARAM, LPARAM>> got;
  std::string renamedTo;
  LRESULT answer = 1;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_USER + 1) {
      got.push_back({wParam, lParam});
      // For codes 2 and 3 lParam points to a RenameInfo; for others, such as 1 and 5, it is a
      // plain index and must not be cast. The text is copied so the test can read it after the
      // notice has returned.
      if (wParam == 2 || wParam == 3) renamedTo = ((CQvCoolOutBarCtrl::RenameInfo*)lParam)->text;
      return answer;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

struct OutBarTest : ::testing::Test {
  Owner owner;
  CQvCoolOutBarCtrl bar;
  CImageList images;
  HBITMAP strip = nullptr;
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 100, 100, 200, 400, nullptr,
                               nullptr));
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 160, 300), &owner, 1, 0x1FC | CQvCoolOutBarCtrl::fSmallIcon));
    bar.m_nAnimationDelay = -1;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
    HDC screen = GetDC(nullptr);
    // 32 by 16 pixels makes two 16-pixel images, matching the indexes 0 and 1 that Fill gives out
    // with i % 2.
    strip = CreateCompatibleBitmap(screen, 32, 16);
    ReleaseDC(nullptr, screen);
    images.Add(CBitmap::FromHandle(strip), RGB(255, 0, 255));
    bar.SetImageList(&images, CQvCoolOutBarCtrl::ilSmall);
  }
  void TearDown() override {
    owner.DestroyWindow();
    // FromHandle gives a temporary wrapper that does not own the bitmap, so the fixture has to
    // delete the handle itself.
    DeleteObject(strip);
    desk::Pump();
  }
  void Fill(int folders, int items) {
    for (int f = 0; f < folders; ++f) {
      CString name;
      name.Format("分组%d", f);
      bar.AddFolder(name, (DWORD)f);
      for (int i = 0; i < items; ++i) {
        CString text;
        text.Format("股票%d", i);
        // Index -1 appends, so the item at position i has the text and data made from i.
        bar.InsertItem(f, -1, text, i % 2, (DWORD)i);
      }
    }
  }
  void Click(CPoint p) {
    CPoint s = p;
    bar.ClientToScreen(&s);
    desk::Click(s.x, s.y);
    desk::Pump();
  }
};

TEST_F(OutBarTest, HeadersStackAroundTheSelectedFolderAndMaximisedModeShowsOne) {
  EXPECT_EQ(bar.GetFolderChild(), nullptr);  // no folders
  Fill(4, 3);
  CRect client, r, inside;
  bar.GetClientRect(&client);
  bar.SetSelFolder(1);
  // Headers are 22 pixels high. Those up to the selected folder stack from the top, starting at
  // -1, so folder 1 begins at -1 + 22 = 21. Those after it stack against the bottom edge, with
  // folder 3 lowest.
  ASSERT_TRUE(bar.GetFolderRect(0, r));
  EXPECT_EQ(r.top, -1);
  ASSERT_TRUE(bar.GetFolderRect(1, r));
  EXPECT_EQ(r.top, 21);
  ASSERT_TRUE(bar.GetFolderRect(3, r));
  EXPECT_EQ(r.bottom, client.bottom);
  ASSERT_TRUE(bar.GetFolderRect(2, r));
  EXPECT_EQ(r.bottom, client.bottom - 22);
  EXPECT_FALSE(bar.GetFolderRect(4, r));
  bar.GetInsideRect(inside);
  // Two headers above end at 43 and two below take 44 pixels; the items get what lies between.
  EXPECT_EQ(inside.top, 2 * 22 - 1);
  EXPECT_EQ(inside.bottom, client.bottom - 2 * 22);

  bar.ToggleMaximized(1);
  EXPECT_FALSE(bar.IsAllHeaders());
  bar.GetInsideRect(inside);
  EXPECT_EQ(inside.top, 22);
  int index = -1;
  EXPECT_EQ(bar.HitTest(CPoint(20, 10), index), CQvCoolOutBarCtrl::htFolder);
  EXPECT_EQ(index, 0);  // the single header reports folder 0
  // The same header holds the button: x = 20 hits the folder, x = 146 hits the maximise box.
  EXPECT_EQ(bar.HitTest(CPoint(160 - 14, 8), index), CQvCoolOutBarCtrl::htMaximize);
}

TEST_F(OutBarTest, AnItemClickIsReportedOnlyWhenReleasedOverTheSameItem) {
  Fill(1, 3);
  bar.UpdateWindow();
  CRect first, second;
  bar.GetItemRect(0, 0, first);
  bar.GetItemRect(0, 1, second);
  owner.got.clear();
  Click(first.CenterPoint());
  ASSERT_EQ(owner.got.size(), 1u);
  EXPECT_EQ(owner.got[0], std::make_pair((WPARAM)1, (LPARAM)0));
  EXPECT_EQ(bar.GetSelItem(), 0);
  // Pressed over one item and released over another: nothing.
  owner.got.clear();
  CPoint a = first.CenterPoint(), b = second.CenterPoint();
  bar.ClientToScreen(&a);
  bar.ClientToScreen(&b);
  // Click presses and releases at one point, so this drag is spelled out step by step.
  desk::MouseMove(a.x, a.y);
  desk::MouseDown();
  desk::MouseMove(b.x, b.y);
  desk::MouseUp();
  desk::Pump();
  EXPECT_TRUE(owner.got.empty());
}

TEST_F(OutBarTest, ScrollArrowsAppearOnlyWhileThereIsSomethingToScroll) {
  Fill(2, 30);
  bar.UpdateWindow();
  EXPECT_FALSE(bar.IsUpArrowShown());
  ASSERT_TRUE(bar.IsDownArrowShown());
  CRect inside;
  bar.GetInsideRect(inside);
  int cx = GetSystemMetrics(SM_CXVSCROLL);
  // The arrow is a square of side cx set 5 pixels in from the right and bottom edges, so its
  // centre is another cx / 2 inwards.
  Click(CPoint(inside.right - 5 - cx / 2, inside.bottom - 5 - cx / 2));
  bar.UpdateWindow();
  EXPECT_EQ(bar.GetFirstVisibleItem(), 1);
  EXPECT_TRUE(bar.IsUpArrowShown());
  Click(CPoint(inside.right - 5 - cx / 2, inside.top + 5 + cx / 2));
  bar.UpdateWindow();
  EXPECT_EQ(bar.GetFirstVisibleItem(), 0);
  EXPECT_FALSE(bar.IsUpArrowShown());
}

TEST_F(OutBarTest, RemovingFoldersKeepsAValidSelectionAndSwitchingTellsTheOwner) {
  Fill(4, 1);
  owner.got.clear();
  bar.SetSelFolder(2);
  ASSERT_EQ(owner.got.size(), 1u);
  EXPECT_EQ(owner.got[0], std::make_pair((WPARAM)5, (LPARAM)2));
  bar.SetSelFolder(9);  // outside: nothing
  EXPECT_EQ(owner.got.size(), 1u);
  bar.RemoveFolder(2);
  // Removing the selected folder moves the selection to the one before it. Folder 0 has none
  // before it, so further down the index stays 0 and now means the folder with data 1.
  EXPECT_EQ(bar.GetSelFolder(), 1);
  bar.SetSelFolder(0);
  bar.RemoveFolder(0);
  EXPECT_EQ(bar.GetSelFolder(), 0);
  EXPECT_EQ(bar.GetFolderData(), 1u);  // the next one
  bar.RemoveFolder(7);
  EXPECT_EQ(bar.GetFolderCount(), 2);
  // The remaining folder has one item, so 5 is out of range: the getters return empty values,
  // while SetItemText throws.
  EXPECT_EQ(bar.GetItemText(5), CString());
  EXPECT_EQ(bar.GetItemData(5), 0u);
  bool thrown = false;
  try {
    bar.SetItemText(5, "x");
  } catch (CInvalidArgException* e) {
    thrown = true;
    // MFC exceptions are caught by pointer and released with Delete.
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(OutBarTest, RenamesAskTheOwnerFirst) {
  Fill(2, 2);
  bar.EditItemLabel(1);
  CWnd* edit = bar.GetDlgItem(1);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText("新名字");
  owner.answer = 0;  // refused: the text stays
  // Taking the focus away ends the edit and asks the owner, so answer has to be set before this.
  bar.SetFocus();
  desk::Pump();
  EXPECT_EQ(owner.renamedTo, "新名字");
  EXPECT_STREQ(bar.GetItemText(1), "股票1");

  owner.answer = 1;
  bar.EditFolderLabel(0);
  edit = bar.GetDlgItem(1);
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText("自选");
  bar.SetFocus();
  desk::Pump();
  CRect r;
  bar.GetFolderRect(0, r);
  // The new folder name is checked through what the bar paints, so the recorder must exist before
  // the redraw.
  platform::DrawRecorder rec;
  bar.RedrawWindow();
  EXPECT_NE(rec.FindText("自选"), nullptr);
}

}  // namespace
