// The program's list control: check rows toggle their mark image and tell the parent, selection
// changes and double-clicks reach the parent as the list kind says, long texts are cut with "...",
// and the item blocks the list owns are freed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/TextIntPair.h"
#include "mfc/Afx.h"
#include "uikit/TevListCtrlBase.h"
#include "win32/RecordingDC.h"

namespace desk = platform::desktop;

namespace {

struct Heard {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::string text;  // the row text a notice points at
  int image = -99;   // the image of the LVITEM a mark notice points at
};
std::vector<Heard> g_heard;
bool g_textNotices = true;  // lParam of WM_USER+10 carries a string object

// The list's parent: records what the list tells it; notices are reflected by the class library.
class CListParent : public CWnd {
public:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_USER + 10) {
      Heard e{msg, wp, lp, "", -99};
      if (g_textNotices && lp > 0x10000) e.text = (LPCSTR) * (CString*)lp;
      g_heard.push_back(e);
      return 0;
    }
    if (msg == CompileDragDataMessage()) {
      Heard e{msg, wp, lp, "", -99};
      if (wp != 0 && wp != 1) e.image = ((LVITEM*)lp)->iImage;
      g_heard.push_back(e);
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

std::vector<Heard> Only(UINT msg) {
  std::vector<Heard> out;
  for (const Heard& h : g_heard)
    if (h.msg == msg) out.push_back(h);
  return out;
}

struct ListBaseTest : ::testing::Test {
  CListParent host;
  HWND parent = nullptr;
  CTevListCtrlBase list;
  void SetUp() override {
    platform::RegisterControlClasses();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr));
    parent = host.m_hWnd;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 380, 280), &host, 300));
    list.InsertColumn(0, "名称", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "代码", LVCFMT_LEFT, 80);
    const char* rows[] = {"浦发银行", "白云机场", "东风汽车"};
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, i, rows[i], 0, 0, 0, 0x10000 * (i + 1) + 600 + i);
      list.SetItemText(i, 1, "600000");
    }
    desk::Pump();
    g_heard.clear();
    g_textNotices = true;
  }
  void TearDown() override {
    if (list.m_hWnd) list.DestroyWindow();
    host.DestroyWindow();
    desk::Pump();
  }
  CPoint RowPoint(int row) {
    CRect r;
    list.GetItemRect(row, &r, LVIR_LABEL);
    return r.CenterPoint();
  }
  int Image(int row) {
    LVITEM item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list.GetItem(&item);
    return item.iImage;
  }
};

TEST_F(ListBaseTest, CheckRowsToggleTheirMarkAndTellTheParent) {
  list.SetListKind(18);
  EXPECT_TRUE(list.IsListKind(18));
  CPoint p = RowPoint(1);
  desk::ClickClient(list.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_EQ(Image(1), 1);
  desk::ClickClient(list.m_hWnd, p.x + 20, p.y);  // apart, so not a double-click
  desk::Pump();
  EXPECT_EQ(Image(1), 0);
  auto marks = Only(CompileDragDataMessage());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].wParam, (WPARAM)&host);
  EXPECT_EQ(marks[0].image, 1);
  EXPECT_EQ(marks[1].image, 0);
  // Every press first tells the parent (24, 0).
  auto presses = Only(WM_USER + 10);
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses[0].wParam, 24u);

  // Ctrl+A marks every row, Shift+A clears them; Space toggles the selection-mark row.
  list.SetFocus();
  g_heard.clear();
  desk::KeyDown(VK_CONTROL);
  desk::PressKey('A');
  desk::KeyUp(VK_CONTROL);
  desk::Pump();
  EXPECT_EQ(Image(0) + Image(1) + Image(2), 3);
  EXPECT_EQ(Only(CompileDragDataMessage()).size(), 3u);
  desk::KeyDown(VK_SHIFT);
  desk::PressKey('A');
  desk::KeyUp(VK_SHIFT);
  desk::Pump();
  EXPECT_EQ(Image(0) + Image(1) + Image(2), 0);
  list.SetSelectionMark(2);
  desk::PressKey(VK_SPACE);
  desk::Pump();
  EXPECT_EQ(Image(2), 1);

  CArray<TextIntPair*, TextIntPair*> checked;
  EXPECT_EQ(list.CollectCheckedItems(checked), 1);
  EXPECT_EQ(checked[0]->text, CString("东风汽车"));
  EXPECT_EQ(checked[0]->value, 0x30000 + 602);
  for (INT_PTR i = 0; i < checked.GetSize(); ++i) delete checked[i];
}

// The check rows draw their marks: image 1 is the box of image 0 with a tick in it, and what lies
// around the box lets the row's background through.
TEST_F(ListBaseTest, CheckRowsDrawAnEmptyBoxAndATickedOne) {
  list.SetListKind(18);
  CImageList* images = list.GetImageList(LVSIL_SMALL);
  ASSERT_NE(images, nullptr);
  ASSERT_GE(images->GetImageCount(), 2);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images->m_hImageList, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  const COLORREF back = RGB(0, 200, 0);
  auto dark = [&](int image, COLORREF* corner) {
    platform::RecordingDC dc(16, 16, back);
    images->Draw(CDC::FromHandle(dc), image, CPoint(0, 0), ILD_NORMAL);
    *corner = dc.Pixel(0, 0);
    int count = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) count += dc.Pixel(x, y) == RGB(0, 0, 0);
    return count;
  };
  COLORREF corner0 = 0, corner1 = 0;
  const int box = dark(0, &corner0), ticked = dark(1, &corner1);
  EXPECT_GT(box, 10) << "no box drawn";
  EXPECT_GT(ticked, box + 10) << "no tick drawn";
  EXPECT_EQ(corner0, back);
  EXPECT_EQ(corner1, back);
}

TEST_F(ListBaseTest, OnlyTheIconTogglesKind19) {
  list.SetListKind(19);
  CPoint p = RowPoint(0);
  desk::ClickClient(list.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_EQ(Image(0), 0);
  EXPECT_TRUE(Only(CompileDragDataMessage()).empty());
}

TEST_F(ListBaseTest, SelectionChangesReachTheParentByKind) {
  struct Case {
    signed char kind;
    WPARAM wParam;
    bool text;
  };
  const Case cases[] = {
      {1, 1, true}, {8, MAKEWPARAM(8, 601), true}, {4, MAKEWPARAM(4, 601), true}, {16, 16, true}, {23, 23, true}, {30, 30, true},
  };
  for (const Case& c : cases) {
    list.SetListKind(c.kind);
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    g_heard.clear();
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto heard = Only(WM_USER + 10);
    ASSERT_EQ(heard.size(), 1u) << (int)c.kind;
    EXPECT_EQ(heard[0].wParam, c.wParam) << (int)c.kind;
    EXPECT_EQ(heard[0].text, "白云机场") << (int)c.kind;
  }
  // A change to another state tells nothing; kind 2 tells nothing at all.
  g_heard.clear();
  list.SetItemState(1, 0, LVIS_FOCUSED);
  EXPECT_TRUE(Only(WM_USER + 10).empty());
  list.SetListKind(2);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_TRUE(Only(WM_USER + 10).empty());
}

TEST_F(ListBaseTest, DoubleClicksNeedASelectionMark) {
  list.SetListKind(2);
  list.SetSelectionMark(-1);
  list.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 200));
  EXPECT_TRUE(Only(WM_USER + 10).empty());
  list.SetSelectionMark(2);
  g_textNotices = false;
  list.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 200));
  auto heard = Only(WM_USER + 10);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].wParam, 2u);
  EXPECT_EQ(heard[0].lParam, 0x30000 + 602);
}

TEST_F(ListBaseTest, DragsDropOnlyOutsideAfterAMove) {
  list.SetListKind(8);
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(0);
  CRect wr;
  list.GetWindowRect(&wr);
  // Released inside: no drop.
  desk::MouseMove(wr.left + 20, wr.top + 30);
  list.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 30));
  list.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(25, 30));
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 30));
  for (const Heard& h : Only(CompileDragDataMessage())) EXPECT_NE(h.wParam, 1u);
  EXPECT_FALSE(Only(CompileDragDataMessage()).empty());  // the moves were reported
  // Released outside after moving: the drop at the screen point.
  g_heard.clear();
  desk::MouseMove(wr.right + 40, wr.bottom + 5);
  list.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(wr.Width() + 40, wr.Height() + 5));
  list.PostMessage(WM_LBUTTONUP, 0, 0);
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 30));
  auto drops = Only(CompileDragDataMessage());
  ASSERT_FALSE(drops.empty());
  EXPECT_EQ(drops.back().wParam, 1u);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ListBaseTest, LongTextsAreCutWithDotsAndBlocksAreFreed) {
  CClientDC dc(&list);
  CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
  int oneChar = dc.GetTextExtent("浦").cx;
  EXPECT_EQ(CTevListCtrlBase::FitText(&dc, "浦发银行", oneChar * 4), CString("浦发银行"));
  EXPECT_EQ(CTevListCtrlBase::FitText(&dc, "浦发银行", oneChar * 2), CString("浦..."));
  EXPECT_EQ(CTevListCtrlBase::FitText(&dc, "浦发银行浦发银行", oneChar * 6 + 1), CString("浦发..."));
  dc.SelectObject(old);

  list.SetItemPair(0, 7, 9);
  auto* block = (DWORD*)list.GetItemData(0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 7u);
  EXPECT_EQ(block[1], 9u);
  EXPECT_EQ(list.m_itemBlocks.GetSize(), 1);
  list.DestroyWindow();  // frees the block (the leak checker would tell otherwise)
  EXPECT_EQ(list.m_itemBlocks.GetSize(), 0);
}

}  // namespace
