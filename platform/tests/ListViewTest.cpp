// The list view in report view and its header: items keep what they are given, clicks and keys
// select with LVN_ITEMCHANGING/LVN_ITEMCHANGED, dragging a divider widens a column, the parent
// draws through custom draw or owner draw, labels are edited in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

// What is kept of a notification. Notices that carry no item have item -1 and zero states; for a
// heading click, item holds the column.
struct ListNotice {
  UINT code;
  int item;
  UINT newState, oldState;
};

// Parent window that records what the list and its header report, and lets a test decide the
// replies. Notices go through OnNotify; owner drawing comes through the message map to OnDrawItem
// and OnMeasureItem.
class CListHost : public CWnd {
public:
  std::vector<ListNotice> notices;
  // Gives the result of each notification, custom draw included. When empty the result is 0, which
  // lets the control go on as usual.
  std::function<LRESULT(NMHDR*)> answer;
  std::vector<UINT> drawn;  // owner-drawn rows
  // Zero leaves the height the control proposes.
  UINT measuredHeight = 0;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    NMHDR* hdr = (NMHDR*)lParam;
    ListNotice n{hdr->code, -1, 0, 0};
    // These codes carry a structure that begins with the fields of NMLISTVIEW. Others, such as the
    // header's, have a different layout, and casting them would read the wrong data.
    if (hdr->code == LVN_ITEMCHANGED || hdr->code == LVN_ITEMCHANGING || hdr->code == LVN_COLUMNCLICK ||
        hdr->code == NM_CLICK || hdr->code == NM_DBLCLK || hdr->code == LVN_BEGINDRAG) {
      auto* nm = (NMLISTVIEW*)lParam;
      n.item = hdr->code == LVN_COLUMNCLICK ? nm->iSubItem : nm->iItem;
      n.newState = nm->uNewState;
      n.oldState = nm->uOldState;
    }
    // Custom draw notices come with painting, so recording them would make the list depend on when
    // the control repaints.
    if (hdr->code != NM_CUSTOMDRAW) notices.push_back(n);
    *pResult = answer ? answer(hdr) : 0;
    return TRUE;
  }
  void OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    drawn.push_back(dis->itemID);
    ::FillRect(dis->hDC, &dis->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) { mis->itemHeight = measuredHeight ? measuredHeight : mis->itemHeight; }
  std::vector<UINT> Codes(std::initializer_list<UINT> keep) const {
    std::vector<UINT> out;
    for (const ListNotice& n : notices)
      if (std::find(keep.begin(), keep.end(), n.code) != keep.end()) out.push_back(n.code);
    return out;
  }
  std::vector<ListNotice> Changes() const {
    std::vector<ListNotice> out;
    for (const ListNotice& n : notices)
      if (n.code == LVN_ITEMCHANGED) out.push_back(n);
    return out;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CListHost, CWnd)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

struct ListViewTest : ::testing::Test {
  // Declared first and so destroyed last, after the host and the list.
  wintest::CleanDesktop clean;
  CListHost host;
  CListCtrl list;
  void SetUp() override {
    platform::RegisterControlClasses();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
  }
  // Builds the list with three columns and the given rows. It then pumps and clears the notices,
  // so that a test sees just those it causes itself.
  void Make(DWORD style, int rows = 3) {
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | style, CRect(10, 10, 410, 290), &host, 55));
    list.InsertColumn(0, "代码", LVCFMT_LEFT, 80);
    list.InsertColumn(1, "名称", LVCFMT_LEFT, 100);
    list.InsertColumn(2, "价格", LVCFMT_RIGHT, 70);
    const char* names[] = {"浦发银行", "白云机场", "东风汽车", "中国国贸", "首创股份"};
    for (int i = 0; i < rows; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "60000%d", i);
      int at = list.InsertItem(i, code);
      list.SetItemText(at, 1, names[i % 5]);
      list.SetItemText(at, 2, "10.00");
      // The value 100 + i still tells the original row once a sort has moved it.
      list.SetItemData(at, 100 + i);
    }
    desk::Pump();
    host.notices.clear();
  }
  CPoint RowPoint(int i, int column = 0) {
    CRect r;
    EXPECT_TRUE(list.GetSubItemRect(i, column, LVIR_BOUNDS, r));
    // The bounds of column 0 can be those of the whole row, whose centre would fall into another
    // column. A point 30 pixels from the left stays within the first column, 80 wide.
    return CPoint(column == 0 ? r.left + 30 : r.CenterPoint().x, r.CenterPoint().y);
  }
  void ClickRow(int i, int column = 0) {
    CPoint p = RowPoint(i, column);
    desk::ClickClient(list.m_hWnd, p.x, p.y);
    desk::Pump();
  }
};

TEST_F(ListViewTest, ItemsKeepTextsDataAndOrder) {
  Make(0, 5);
  EXPECT_EQ(list.GetItemCount(), 5);
  EXPECT_EQ(list.GetItemText(1, 1), CString("白云机场"));
  EXPECT_EQ(list.GetItemText(4, 0), CString("600004"));
  EXPECT_EQ(list.GetItemData(3), 103u);
  EXPECT_EQ(list.GetItemText(0, 7), CString(""));

  // A short buffer gets whole characters only.
  char buf[6];
  // Six bytes leave five for text. Characters take two bytes here, so two fit, and the fifth byte
  // stays unused rather than holding half of the third.
  EXPECT_EQ(list.GetItemText(0, 1, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "浦发");

  LVFINDINFO fi{};
  fi.flags = LVFI_PARAM;
  fi.lParam = 102;
  EXPECT_EQ(list.FindItem(&fi), 2);
  fi.flags = LVFI_STRING | LVFI_PARTIAL;
  fi.psz = "60000";
  // The search begins after the given index, so starting from 2 it finds 3. For the same reason
  // the exact search from 1 misses row 1 until wrapping is allowed.
  EXPECT_EQ(list.FindItem(&fi, 2), 3);
  fi.flags = LVFI_STRING;
  fi.psz = "600001";
  EXPECT_EQ(list.FindItem(&fi, 1), -1);
  fi.flags |= LVFI_WRAP;
  EXPECT_EQ(list.FindItem(&fi, 1), 1);

  // Sorting by item data, descending; the selection mark follows its item.
  list.SetSelectionMark(1);
  list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return (int)(b - a); }, 0);
  EXPECT_EQ(list.GetItemData(0), 104u);
  EXPECT_EQ(list.GetItemText(0, 1), CString("首创股份"));
  // The data now runs from 104 down to 100, so the marked item, with 101, has moved from row 1 to
  // row 3.
  EXPECT_EQ(list.GetSelectionMark(), 3);

  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(host.Codes({LVN_DELETEITEM}).size(), 1u);
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  // The count runs from the start of the test: one from the single deletion, one for deleting all,
  // and four for the remaining items.
  EXPECT_EQ(host.Codes({LVN_DELETEALLITEMS, LVN_DELETEITEM}).size(), 6u);
}

TEST_F(ListViewTest, ClicksAndKeysSelectAndTellTheParent) {
  Make(LVS_SHOWSELALWAYS, 5);
  ClickRow(1);
  EXPECT_EQ(::GetFocus(), list.m_hWnd);
  EXPECT_EQ(list.GetSelectionMark(), 1);
  auto changes = host.Changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].item, 1);
  EXPECT_EQ(changes[0].newState, (UINT)(LVIS_SELECTED | LVIS_FOCUSED));
  EXPECT_EQ(host.Codes({NM_CLICK}).size(), 1u);

  // Another row: the old one loses both states in one notice, then the new one gains them.
  host.notices.clear();
  ClickRow(3, 2);
  changes = host.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].item, 1);
  EXPECT_EQ(changes[0].newState, 0u);
  EXPECT_EQ(changes[1].item, 3);
  // 3 is LVIS_FOCUSED (1) together with LVIS_SELECTED (2).
  EXPECT_EQ(changes[1].newState, 3u);

  // Shift+click selects from the mark; the down arrow moves a single selection.
  desk::KeyDown(VK_SHIFT);
  ClickRow(1);
  desk::KeyUp(VK_SHIFT);
  // The mark is at row 3 and the click at row 1, so rows 1 to 3 are selected, and the mark stays
  // where it was.
  EXPECT_EQ(list.GetSelectedCount(), 3u);
  EXPECT_EQ(list.GetSelectionMark(), 3);
  desk::PressKey(VK_DOWN);
  desk::Pump();
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  // The arrow starts from the focused row 1, not from the mark at 3, and so reaches row 2.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);

  POSITION pos = list.GetFirstSelectedItemPosition();
  EXPECT_EQ(list.GetNextSelectedItem(pos), 2);
  // The position moves on to the next selected item; null means there is none.
  EXPECT_EQ(pos, nullptr);

  // The parent may refuse a change.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == LVN_ITEMCHANGING); };
  ClickRow(4);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  host.answer = nullptr;

  host.notices.clear();
  CPoint p = RowPoint(0);
  // Both clicks are queued before the pump, so they fall close together at the same point and
  // count as a double click.
  desk::ClickClient(list.m_hWnd, p.x, p.y);
  desk::ClickClient(list.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_EQ(host.Codes({NM_DBLCLK}).size(), 1u);

  // A click below the rows clears the selection.
  desk::ClickClient(list.m_hWnd, 200, 260);
  desk::Pump();
  EXPECT_EQ(list.GetSelectedCount(), 0u);
}

TEST_F(ListViewTest, SingleSelectionKeepsOneItemAndDragStartsAfterAMove) {
  Make(LVS_SINGLESEL, 4);
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 1u);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);

  host.notices.clear();
  CPoint p = RowPoint(1);
  POINT s = p;
  ::ClientToScreen(list.m_hWnd, &s);
  desk::MouseMove(s.x, s.y);
  desk::MouseDown();
  // One pixel is too little to count as a drag, so the held button has reported nothing yet.
  desk::MouseMove(s.x + 1, s.y);
  desk::Pump();
  EXPECT_TRUE(host.Codes({LVN_BEGINDRAG}).empty());
  desk::MouseMove(s.x + 20, s.y + 10);
  desk::MouseUp();
  desk::Pump();
  ASSERT_EQ(host.Codes({LVN_BEGINDRAG}).size(), 1u);
  // A press that turned into a drag must not count as a click as well.
  EXPECT_TRUE(host.Codes({NM_CLICK}).empty());
}

TEST_F(ListViewTest, HeaderDividerDragWidensTheColumnAndHeadingClicksSort) {
  Make(0);
  CHeaderCtrl* header = list.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(::GetDlgCtrlID(header->m_hWnd), 0);
  EXPECT_EQ(header->GetItemCount(), 3);
  CRect r;
  ASSERT_TRUE(header->GetItemRect(0, &r));
  EXPECT_EQ(r.Width(), 80);

  // The right edge of the first heading is its divider. Dragging it 30 pixels takes the width from
  // 80 to 110.
  POINT s{r.right, r.CenterPoint().y};
  ::ClientToScreen(header->m_hWnd, &s);
  desk::MouseMove(s.x, s.y);
  desk::MouseDown();
  desk::MouseMove(s.x + 30, s.y);
  desk::MouseUp();
  desk::Pump();
  EXPECT_EQ(list.GetColumnWidth(0), 110);
  EXPECT_EQ(host.Codes({HDN_BEGINTRACK, HDN_ENDTRACK}), (std::vector<UINT>{HDN_BEGINTRACK, HDN_ENDTRACK}));
  EXPECT_FALSE(host.Codes({HDN_ITEMCHANGED}).empty());
  CRect cell;
  // The rows must follow the header: the second column's cells now start at 110.
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.left, 110);

  // A parent that refuses the track keeps the width.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == HDN_BEGINTRACK); };
  // The divider has moved by 30, so the next drag has to take hold of it there.
  s.x += 30;
  desk::MouseMove(s.x, s.y);
  desk::MouseDown();
  desk::MouseMove(s.x + 30, s.y);
  desk::MouseUp();
  desk::Pump();
  EXPECT_EQ(list.GetColumnWidth(0), 110);
  host.answer = nullptr;

  host.notices.clear();
  ASSERT_TRUE(header->GetItemRect(2, &r));
  desk::ClickClient(header->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  desk::Pump();
  ASSERT_EQ(host.Codes({LVN_COLUMNCLICK}).size(), 1u);
  for (const ListNotice& n : host.notices)
    if (n.code == LVN_COLUMNCLICK) {
      // For this notice the recorded item is the column.
      EXPECT_EQ(n.item, 2);
    }
}

TEST_F(ListViewTest, CustomDrawStagesAndColours) {
  Make(LVS_SHOWSELALWAYS);
  std::vector<DWORD> stages;
  // The result at one stage decides whether the next is sent: the whole list asks for rows, and
  // row 2 alone asks for its cells. This gives one call for the list, three for rows and three for
  // cells, seven in all.
  host.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code != NM_CUSTOMDRAW) return 0;
    auto* cd = (NMLVCUSTOMDRAW*)h;
    stages.push_back(cd->nmcd.dwDrawStage);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      if (cd->nmcd.dwItemSpec & 1) cd->clrTextBk = RGB(240, 240, 255);
      return cd->nmcd.dwItemSpec == 2 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    }
    if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM) && cd->iSubItem == 2) cd->clrTextBk = RGB(255, 0, 0);
    return 0;
  };
  list.Invalidate();
  list.UpdateWindow();
  std::vector<DWORD> want{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT,
                          CDDS_ITEMPREPAINT | CDDS_SUBITEM, CDDS_ITEMPREPAINT | CDDS_SUBITEM, CDDS_ITEMPREPAINT | CDDS_SUBITEM};
  EXPECT_EQ(stages, want);
  CClientDC dc(&list);
  CRect r1, r2;
  list.GetSubItemRect(1, 1, LVIR_BOUNDS, r1);
  list.GetSubItemRect(2, 2, LVIR_BOUNDS, r2);
  // The points sampled lie close to a corner of the cell, so that they hit the background and not
  // the text.
  EXPECT_EQ(dc.GetPixel(r1.right - 2, r1.top + 1), RGB(240, 240, 255));
  EXPECT_EQ(dc.GetPixel(r2.left + 2, r2.top + 1), RGB(255, 0, 0));
  // A selected row keeps the selection colour over the parent's background.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  list.UpdateWindow();
  CRect label;
  list.GetItemRect(1, &label, LVIR_LABEL);
  // The list does not have the focus, so its selected row takes the grey of COLOR_3DFACE instead
  // of the highlight colour. Row 1 is one the parent tints, which shows that the selection wins.
  EXPECT_EQ(dc.GetPixel(label.left + 1, label.top + 1), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(ListViewTest, OwnerDrawnRowsAreMeasuredAndDrawnByTheParent) {
  // Must be set before Make, because the height is asked for when the list is created.
  host.measuredHeight = 24;
  Make(LVS_OWNERDRAWFIXED, 4);
  host.drawn.clear();
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_EQ(host.drawn, (std::vector<UINT>{0, 1, 2, 3}));
  CRect r;
  list.GetItemRect(1, &r, LVIR_BOUNDS);
  EXPECT_EQ(r.Height(), 24);
  CClientDC dc(&list);
  EXPECT_EQ(dc.GetPixel(r.left + 5, r.top + 5), RGB(0, 0, 0));
}

TEST_F(ListViewTest, LabelEditEndsWithTheParentsAnswer) {
  Make(LVS_EDITLABELS);
  list.SetFocus();
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::string ended;
  bool cancelled = false;
  host.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code != LVN_ENDLABELEDIT) return 0;
    auto* di = (NMLVDISPINFO*)h;
    // A null text means that the edit was cancelled.
    cancelled = di->item.pszText == nullptr;
    ended = di->item.pszText ? di->item.pszText : "";
    // Accepts the new text. After a cancel this answer changes nothing, and the old label stays.
    return TRUE;
  };
  // F2 edits the focused row, so row 1 needs the focused state and the list needs the keyboard
  // focus.
  desk::PressKey(VK_F2);
  desk::Pump();
  CEdit* edit = list.GetEditControl();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(host.Codes({LVN_BEGINLABELEDIT}).size(), 1u);
  desk::TypeText(u8"深发展");
  desk::PressKey(VK_RETURN);
  desk::Pump();
  EXPECT_EQ(list.GetEditControl(), nullptr);
  EXPECT_EQ(ended, "深发展");
  EXPECT_EQ(list.GetItemText(1, 0), CString("深发展"));
  EXPECT_EQ(::GetFocus(), list.m_hWnd);

  list.EditLabel(0);
  desk::TypeText("x");
  desk::PressKey(VK_ESCAPE);
  desk::Pump();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(list.GetItemText(0, 0), CString("600000"));

  // A parent that refuses the edit keeps the control from opening one.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == LVN_BEGINLABELEDIT); };
  EXPECT_EQ(list.EditLabel(0), nullptr);
}

TEST_F(ListViewTest, ScrollsToKeepTheFocusedRowInView) {
  Make(0, 60);
  int perPage = list.GetCountPerPage();
  EXPECT_GT(perPage, 5);
  EXPECT_LT(perPage, 60);
  list.SetFocus();
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  desk::PressKey(VK_END);
  desk::Pump();
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 59);
  // Row 59 comes to the bottom of the page and no further, so the top row is 60 less the rows of a
  // page.
  EXPECT_EQ(list.GetTopIndex(), 60 - perPage);
  SCROLLINFO si{sizeof si, SIF_ALL};
  list.GetScrollInfo(SB_VERT, &si);
  EXPECT_EQ(si.nPos, 60 - perPage);
  // The scroll range ends at the index of the last row, not at the number of rows.
  EXPECT_EQ(si.nMax, 59);
  list.EnsureVisible(3, FALSE);
  // Row 3 lies above the view, so the list scrolls up just far enough to make it the first visible
  // row.
  EXPECT_EQ(list.GetTopIndex(), 3);
  list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(list.GetTopIndex(), 4);
  // The first visible row sits right under the header.
  CRect header, row;
  list.GetHeaderCtrl()->GetWindowRect(&header);
  list.GetItemRect(4, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.top, header.Height());
}

TEST_F(ListViewTest, CheckBoxesToggleWithSpaceAndClicks) {
  Make(0);
  list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  EXPECT_FALSE(list.GetCheck(0));
  list.SetFocus();
  // Space toggles the focused row, so row 0 gets the focus without being selected.
  list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  desk::PressKey(VK_SPACE);
  desk::Pump();
  EXPECT_TRUE(list.GetCheck(0));
  CRect icon;
  list.GetItemRect(2, &icon, LVIR_BOUNDS);
  // Six pixels from the left edge falls on the check box, which comes before the text.
  desk::ClickClient(list.m_hWnd, icon.left + 6, icon.CenterPoint().y);
  desk::Pump();
  EXPECT_TRUE(list.GetCheck(2));
  EXPECT_FALSE(list.GetCheck(1));
}

}  // namespace
