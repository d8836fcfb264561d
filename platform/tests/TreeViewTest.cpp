// The tree view: items keep their place and data, expansion and selection are told to the parent
// (a message-driven expansion only until the item was expanded once), keys walk the shown rows,
// check boxes toggle unless the parent handles the click, and deleting tells every item.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

// A real tree control is run under a parent that logs its notifications and can decide the reply
// to each. Every test calls Make to build the same six items with the styles it needs, then acts
// on the tree through its methods or through simulated mouse and keyboard input. Such input is
// followed by desk::Pump so that it is handled before the checks. The checks read the tree's state
// and the parent's log, which Only narrows to one code; a test changes the parent's behaviour by
// setting answer and restores it with nullptr.
struct TreeNotice {
  UINT code;
  UINT action;
  HTREEITEM item;  // itemNew, or itemOld for deletions
  UINT state;
};

class CTreeHost : public CWnd {
public:
  std::vector<TreeNotice> notices;
  std::function<LRESULT(NMHDR*)> answer;
  // Returning TRUE marks the notification as handled, so the tree receives *pResult as its reply.
  // Without an answer that is 0, which lets the tree go ahead.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    NMHDR* hdr = (NMHDR*)lParam;
    // Custom-draw notices come with painting and would make the log depend on repaints. They are
    // still passed to answer.
    if (hdr->code != NM_CUSTOMDRAW) {
      TreeNotice n{hdr->code, 0, nullptr, 0};
      UINT c = hdr->code;
      // Only these codes are read as NMTREEVIEW. Others, such as NM_CLICK, may come with a
      // different structure, so their entry keeps a null item.
      if (c == TVN_SELCHANGING || c == TVN_SELCHANGED || c == TVN_ITEMEXPANDING || c == TVN_ITEMEXPANDED ||
          c == TVN_DELETEITEM || c == TVN_BEGINDRAG) {
        auto* nm = (NMTREEVIEW*)lParam;
        n.action = nm->action;
        n.item = hdr->code == TVN_DELETEITEM ? nm->itemOld.hItem : nm->itemNew.hItem;
        n.state = nm->itemNew.state;
      }
      // Logged before answer runs, so notices caused by the answer itself come after the one that
      // caused them.
      notices.push_back(n);
    }
    *pResult = answer ? answer(hdr) : 0;
    return TRUE;
  }
  // The result is a copy and stays valid when a test clears notices.
  std::vector<TreeNotice> Only(UINT code) const {
    std::vector<TreeNotice> out;
    for (const TreeNotice& n : notices)
      if (n.code == code) out.push_back(n);
    return out;
  }
};

// The tree is declared after the host and is therefore destroyed before its parent object.
struct TreeViewTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CTreeHost host;
  CTreeCtrl tree;
  HTREEITEM market = nullptr, sh = nullptr, sz = nullptr, a600000 = nullptr, a600004 = nullptr, news = nullptr;
  void SetUp() override {
    platform::RegisterControlClasses();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 300, 300, nullptr, nullptr));
  }
  void Make(DWORD style) {
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                TVS_SHOWSELALWAYS | style,
                            CRect(10, 10, 290, 290), &host, 66));
    market = tree.InsertItem("沪深市场");
    // TVI_FIRST puts a later insertion in front, so the handles end up as market (sh (a600000,
    // a600004), sz), then news. The tests rely on this order.
    sz = tree.InsertItem("深圳", market);
    sh = tree.InsertItem("上海", market, TVI_FIRST);
    a600004 = tree.InsertItem("白云机场", sh);
    a600000 = tree.InsertItem("浦发银行", sh, TVI_FIRST);
    tree.SetItemData(a600000, 600000);
    news = tree.InsertItem("资讯");
    desk::Pump();
    // Notices from building the tree are dropped, so the counts in a test cover only its own
    // actions.
    host.notices.clear();
  }
  CPoint LabelPoint(HTREEITEM item) {
    CRect r;
    // TRUE asks for the label's rectangle rather than the whole row. The item must be shown, or
    // the call fails. EXPECT is used because a gtest ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(tree.GetItemRect(item, &r, TRUE));
    return r.CenterPoint();
  }
};

TEST_F(TreeViewTest, ItemsKeepTheirPlaceTextAndData) {
  Make(0);
  EXPECT_EQ(tree.GetCount(), 6u);
  EXPECT_EQ(tree.GetRootItem(), market);
  EXPECT_EQ(tree.GetChildItem(market), sh);
  EXPECT_EQ(tree.GetNextSiblingItem(sh), sz);
  EXPECT_EQ(tree.GetPrevSiblingItem(sz), sh);
  EXPECT_EQ(tree.GetParentItem(a600000), sh);
  EXPECT_EQ(tree.GetParentItem(market), nullptr);
  EXPECT_EQ(tree.GetNextSiblingItem(market), news);
  EXPECT_EQ(tree.GetItemText(a600004), CString("白云机场"));
  EXPECT_EQ(tree.GetItemData(a600000), 600000u);
  EXPECT_TRUE(tree.ItemHasChildren(sh));
  EXPECT_FALSE(tree.ItemHasChildren(sz));

  // Collapsed parents hide their children; nothing is visible under them.
  CRect r;
  EXPECT_FALSE(tree.GetItemRect(a600000, &r, TRUE));
  EXPECT_EQ(tree.GetNextVisibleItem(market), news);

  // Sorted insertion and sorting by a callback.
  HTREEITEM b = tree.InsertItem("B", news, TVI_SORT);
  HTREEITEM a = tree.InsertItem("A", news, TVI_SORT);
  HTREEITEM c = tree.InsertItem("C", news, TVI_SORT);
  EXPECT_EQ(tree.GetChildItem(news), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  tree.SetItemData(a, 3);
  tree.SetItemData(b, 1);
  tree.SetItemData(c, 2);
  // The callback receives the items' data, not their handles. With a = 3, b = 1 and c = 2 the
  // ascending order is b, c, a.
  TVSORTCB sort{news, [](LPARAM x, LPARAM y, LPARAM) { return (int)(x - y); }, 0};
  EXPECT_TRUE(tree.SortChildrenCB(&sort));
  EXPECT_EQ(tree.GetChildItem(news), b);
  EXPECT_EQ(tree.GetNextSiblingItem(b), c);

  // A stale handle is refused, not followed.
  ASSERT_TRUE(tree.DeleteItem(c));
  EXPECT_FALSE(tree.SetItemText(c, "x"));
  EXPECT_EQ(tree.GetNextSiblingItem(c), nullptr);
}

TEST_F(TreeViewTest, ExpansionByMessageIsToldUntilTheItemWasExpandedOnce) {
  Make(0);
  EXPECT_TRUE(tree.Expand(market, TVE_EXPAND));
  auto expanding = host.Only(TVN_ITEMEXPANDING);
  ASSERT_EQ(expanding.size(), 1u);
  EXPECT_EQ(expanding[0].item, market);
  EXPECT_EQ(expanding[0].action, (UINT)TVE_EXPAND);
  // The notice carries the state from before the expansion, so the expanded-once bit is still
  // clear here and set in the check after it.
  EXPECT_EQ(expanding[0].state & TVIS_EXPANDEDONCE, 0u);
  EXPECT_EQ(host.Only(TVN_ITEMEXPANDED).size(), 1u);
  EXPECT_TRUE(tree.GetItemState(market, TVIS_EXPANDED | TVIS_EXPANDEDONCE) == (TVIS_EXPANDED | TVIS_EXPANDEDONCE));

  host.notices.clear();
  // A plain collapse keeps TVIS_EXPANDEDONCE, which is why the second expansion is silent.
  tree.Expand(market, TVE_COLLAPSE);
  tree.Expand(market, TVE_EXPAND);
  EXPECT_TRUE(host.Only(TVN_ITEMEXPANDING).empty());

  // A parent that fills children lazily: an item announced with one child expands after the notice.
  TVINSERTSTRUCT is{};
  is.hParent = TVI_ROOT;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  is.item.pszText = (LPSTR) "文件夹";
  // The item claims a child it does not have yet, so the tree tries to expand it and the parent
  // gets its chance to insert one.
  is.item.cChildren = 1;
  HTREEITEM folder = tree.InsertItem(&is);
  host.answer = [&](NMHDR* h) -> LRESULT {
    if (h->code == TVN_ITEMEXPANDING) tree.InsertItem("子目录", ((NMTREEVIEW*)h)->itemNew.hItem);
    return 0;
  };
  EXPECT_TRUE(tree.Expand(folder, TVE_EXPAND));
  EXPECT_NE(tree.GetChildItem(folder), nullptr);
  // A refused expansion leaves the item closed.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == TVN_ITEMEXPANDING); };
  EXPECT_FALSE(tree.Expand(sh, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(sh, TVIS_EXPANDED), 0u);
  host.answer = nullptr;

  // Collapse-reset drops the children and forgets the expansion.
  tree.Expand(folder, TVE_COLLAPSE | TVE_COLLAPSERESET);
  EXPECT_EQ(tree.GetChildItem(folder), nullptr);
  EXPECT_EQ(tree.GetItemState(folder, TVIS_EXPANDEDONCE), 0u);
}

TEST_F(TreeViewTest, ClicksAndKeysSelectAndExpand) {
  Make(0);
  CPoint p = LabelPoint(market);
  desk::ClickClient(tree.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), market);
  auto changed = host.Only(TVN_SELCHANGED);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].action, (UINT)TVC_BYMOUSE);
  EXPECT_EQ(changed[0].item, market);

  // Right expands, Down walks into the children, Left goes back up.
  desk::PressKey(VK_RIGHT);
  desk::Pump();
  EXPECT_TRUE(tree.GetItemState(market, TVIS_EXPANDED));
  // The log has not been cleared since Make, so this is the total: the key press was told exactly
  // once.
  EXPECT_EQ(host.Only(TVN_ITEMEXPANDING).size(), 1u);
  desk::PressKey(VK_DOWN);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), sh);
  EXPECT_EQ(host.Only(TVN_SELCHANGED).back().action, (UINT)TVC_BYKEYBOARD);
  desk::PressKey(VK_LEFT);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), market);

  // A double click on a label toggles it; a click on the button too.
  p = LabelPoint(market);
  // Two clicks in quick succession at one point make the double click. The item is open at this
  // stage, so toggling closes it.
  desk::ClickClient(tree.m_hWnd, p.x, p.y);
  desk::ClickClient(tree.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_FALSE(tree.GetItemState(market, TVIS_EXPANDED));
  CRect row;
  tree.GetItemRect(market, &row, TRUE);
  // 19 / 2 is 9 in integer division, so the click lands 12 pixels left of the label, on the expand
  // button.
  desk::ClickClient(tree.m_hWnd, row.left - 19 / 2 - 3, row.CenterPoint().y);
  desk::Pump();
  EXPECT_TRUE(tree.GetItemState(market, TVIS_EXPANDED));

  // The parent may keep the old selection; collapsing over the selection selects the parent.
  tree.SelectItem(sh);
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == TVN_SELCHANGING); };
  p = LabelPoint(sz);
  desk::ClickClient(tree.m_hWnd, p.x, p.y);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), sh);
  host.answer = nullptr;
  tree.Expand(market, TVE_COLLAPSE);
  EXPECT_EQ(tree.GetSelectedItem(), market);

  // Selecting an item opens its parents.
  tree.SelectItem(a600004);
  EXPECT_TRUE(tree.GetItemState(sh, TVIS_EXPANDED));
  EXPECT_TRUE(tree.GetItemRect(a600004, &row, TRUE));
}

TEST_F(TreeViewTest, CheckBoxesToggleUnlessTheParentHandlesTheClick) {
  Make(TVS_CHECKBOXES);
  EXPECT_FALSE(tree.GetCheck(market));
  CRect label;
  tree.GetItemRect(news, &label, TRUE);
  TVHITTESTINFO hit{};
  // Eight pixels left of the label lies the check box; the hit test confirms that before the same
  // point is clicked.
  hit.pt = CPoint(label.left - 8, label.CenterPoint().y);
  EXPECT_EQ(tree.HitTest(&hit), news);
  EXPECT_EQ(hit.flags, (UINT)TVHT_ONITEMSTATEICON);
  desk::ClickClient(tree.m_hWnd, hit.pt.x, hit.pt.y);
  desk::Pump();
  EXPECT_TRUE(tree.GetCheck(news));
  // A nonzero reply to NM_CLICK tells the tree that the parent dealt with the click, so the box
  // stays checked.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == NM_CLICK); };
  desk::ClickClient(tree.m_hWnd, hit.pt.x, hit.pt.y);
  desk::Pump();
  EXPECT_TRUE(tree.GetCheck(news));
  host.answer = nullptr;
  // The space key acts on the selected item of the focused window, so both are set first. The box
  // is still checked from the first click, and the key clears it.
  tree.SelectItem(news);
  tree.SetFocus();
  desk::PressKey(VK_SPACE);
  desk::Pump();
  EXPECT_FALSE(tree.GetCheck(news));
}

TEST_F(TreeViewTest, DeletingTellsEveryItemAndMovesTheSelection) {
  Make(0);
  tree.SelectItem(sh);
  // Cleared after selecting, so that only the deletion's notices remain.
  host.notices.clear();
  ASSERT_TRUE(tree.DeleteItem(sh));
  auto deleted = host.Only(TVN_DELETEITEM);
  // One notice for sh and one for each of its two children. The parent comes last, so its handle
  // is still in place while its children are reported.
  ASSERT_EQ(deleted.size(), 3u);
  EXPECT_EQ(deleted.back().item, sh);
  EXPECT_EQ(tree.GetSelectedItem(), sz);
  EXPECT_EQ(tree.GetCount(), 3u);

  host.notices.clear();
  tree.DestroyWindow();
  // The remaining market, sz and news are each told when the window is destroyed, so owners of
  // item data can release it there.
  EXPECT_EQ(host.Only(TVN_DELETEITEM).size(), 3u);
}

TEST_F(TreeViewTest, LabelEditAndScrolling) {
  Make(TVS_EDITLABELS);
  // A nonzero reply to TVN_ENDLABELEDIT accepts the typed text; with 0 the old label would stay.
  host.answer = [](NMHDR* h) { return (LRESULT)(h->code == TVN_ENDLABELEDIT); };
  tree.SelectItem(news);
  ASSERT_NE(tree.EditLabel(news), nullptr);
  desk::TypeText(u8"新闻");
  desk::PressKey(VK_RETURN);
  desk::Pump();
  EXPECT_EQ(tree.GetEditControl(), nullptr);
  EXPECT_EQ(tree.GetItemText(news), CString("新闻"));

  for (int i = 0; i < 40; ++i) tree.InsertItem("行", news);
  tree.Expand(news, TVE_EXPAND);
  UINT visible = tree.GetVisibleCount();
  EXPECT_GT(visible, 5u);
  // TVGN_LASTVISIBLE means the last item not hidden by a collapsed parent, even when it is
  // scrolled out of the window. That is where End must go.
  HTREEITEM last = tree.GetNextItem(nullptr, TVGN_LASTVISIBLE);
  tree.SetFocus();
  desk::PressKey(VK_END);
  desk::Pump();
  EXPECT_EQ(tree.GetSelectedItem(), last);
  CRect r, client;
  ASSERT_TRUE(tree.GetItemRect(last, &r, FALSE));
  tree.GetClientRect(&client);
  EXPECT_LE(r.bottom, client.bottom);
  EXPECT_GE(r.top, 0);
  SCROLLINFO si{sizeof si, SIF_ALL};
  tree.GetScrollInfo(SB_VERT, &si);
  // Rows count from 0, so 42 rows give a maximum of 41.
  EXPECT_EQ(si.nMax, 41);  // the collapsed market, the news item and its 40 rows
  // At the end the top row is the total less the rows that fit: with 10 visible, 42 - 10 puts row
  // 32 on top.
  EXPECT_EQ(si.nPos, 42 - (int)visible);
  EXPECT_NE(tree.GetFirstVisibleItem(), market);
}

}  // namespace
