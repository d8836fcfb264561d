// The tab control: a click or an arrow key picks a tab unless the parent refuses the change,
// tabs sit above the display area that TCM_ADJUSTRECT gives, and items keep what they are given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

std::vector<UINT> g_tabCodes;
bool g_refuse = false;

class CTabHost : public CWnd {
public:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    NMHDR* hdr = (NMHDR*)lParam;
    g_tabCodes.push_back(hdr->code);
    *pResult = hdr->code == TCN_SELCHANGING && g_refuse;
    return TRUE;
  }
};

struct TabControlTest : ::testing::Test {
  wintest::CleanDesktop clean;
  CTabHost host;
  CTabCtrl tab;
  void SetUp() override {
    platform::RegisterControlClasses();
    g_tabCodes.clear();
    g_refuse = false;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 420, 300, nullptr, nullptr));
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 410, 290), &host, 77));
    for (const char* text : {"日线", "分时", "资料"}) tab.InsertItem(tab.GetItemCount(), text);
    desk::Pump();
  }
  void ClickTab(int i) {
    CRect rc;
    ASSERT_TRUE(tab.GetItemRect(i, &rc));
    desk::ClickClient(tab.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    desk::Pump();
  }
  std::vector<UINT> TabCodes() {
    std::vector<UINT> out;
    for (UINT c : g_tabCodes)
      if (c == TCN_SELCHANGING || c == TCN_SELCHANGE) out.push_back(c);
    return out;
  }
};

TEST_F(TabControlTest, ClicksAndArrowKeysPickTabsUnlessTheParentRefuses) {
  EXPECT_EQ(tab.GetCurSel(), 0);  // the first tab comes selected
  ClickTab(2);
  EXPECT_EQ(tab.GetCurSel(), 2);
  EXPECT_EQ(::GetFocus(), tab.m_hWnd);
  EXPECT_EQ(TabCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

  g_tabCodes.clear();
  desk::PressKey(VK_LEFT);
  desk::Pump();
  EXPECT_EQ(tab.GetCurSel(), 1);

  g_tabCodes.clear();
  g_refuse = true;
  ClickTab(0);
  desk::PressKey(VK_RIGHT);
  desk::Pump();
  EXPECT_EQ(tab.GetCurSel(), 1);
  EXPECT_EQ(TabCodes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING}));

  // A call selects without asking anybody.
  g_tabCodes.clear();
  EXPECT_EQ(tab.SetCurSel(0), 1);
  EXPECT_EQ(tab.SetCurSel(9), -1);
  EXPECT_EQ(tab.GetCurSel(), 0);
  EXPECT_TRUE(TabCodes().empty());
}

TEST_F(TabControlTest, TabsSitInARowAboveTheDisplayArea) {
  CRect client;
  tab.GetClientRect(&client);
  CRect display = client;
  tab.AdjustRect(FALSE, &display);
  CRect back = display;
  tab.AdjustRect(TRUE, &back);
  EXPECT_EQ(back, client);

  CRect prev;
  for (int i = 0; i < tab.GetItemCount(); ++i) {
    CRect rc;
    ASSERT_TRUE(tab.GetItemRect(i, &rc));
    EXPECT_LE(rc.bottom, display.top) << i;
    EXPECT_GT(rc.Width(), 20) << i;
    if (i > 0) {
      EXPECT_EQ(rc.left, prev.right) << i;
    }
    prev = rc;
  }
  TCHITTESTINFO hit{{prev.left + 2, prev.top + 2}, 0};
  EXPECT_EQ(tab.HitTest(&hit), 2);
  EXPECT_EQ(hit.flags, (UINT)TCHT_ONITEMLABEL);
  hit.pt = display.CenterPoint();
  EXPECT_EQ(tab.HitTest(&hit), -1);
  EXPECT_EQ(hit.flags, (UINT)TCHT_NOWHERE);

  // The classic look: the selected tab is face-coloured where it opens into the display area,
  // the others keep the frame's light edge under them.
  CRect sel, other;
  tab.GetItemRect(0, &sel);
  tab.GetItemRect(1, &other);
  tab.UpdateWindow();
  CClientDC dc(&tab);
  EXPECT_EQ(dc.GetPixel(sel.CenterPoint().x, display.top - 2), ::GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(dc.GetPixel(other.CenterPoint().x, display.top - 2), ::GetSysColor(COLOR_3DHILIGHT));
}

TEST_F(TabControlTest, ManyTabsWrapOrScroll) {
  for (int i = 0; i < 12; ++i) tab.InsertItem(tab.GetItemCount(), "板块指数");
  // One row: the tabs past the edge are reached through the scroll arrows.
  HWND arrows = ::FindWindowEx(tab.m_hWnd, nullptr, UPDOWN_CLASS, nullptr);
  ASSERT_NE(arrows, nullptr);
  EXPECT_TRUE(::IsWindowVisible(arrows));
  EXPECT_EQ(tab.GetRowCount(), 1);
  tab.SetCurSel(14);
  CRect last, client;
  tab.GetItemRect(14, &last);
  tab.GetClientRect(&client);
  EXPECT_GT(last.left, 0);
  EXPECT_LE(last.right, client.right);

  // Wrapped rows: the selected tab's row comes next to the display area.
  tab.ModifyStyle(0, TCS_MULTILINE);
  tab.SetCurSel(0);
  EXPECT_GT(tab.GetRowCount(), 1);
  EXPECT_FALSE(::IsWindowVisible(arrows));
  CRect first, display = client;
  tab.GetItemRect(0, &first);
  tab.AdjustRect(FALSE, &display);
  EXPECT_GE(first.bottom, display.top - 4);
  EXPECT_LE(first.bottom, display.top);
  for (int i = 0; i < tab.GetItemCount(); ++i) {
    CRect rc;
    tab.GetItemRect(i, &rc);
    EXPECT_LE(rc.right, client.right) << i;
  }
}

TEST_F(TabControlTest, ItemsKeepTextImageDataAndState) {
  tab.InsertItem(TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE, 1, "自选股", 3, 0x5566);
  EXPECT_EQ(tab.GetItemCount(), 4);
  char buf[5];
  TCITEM item{};
  item.mask = TCIF_TEXT | TCIF_PARAM | TCIF_IMAGE;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);
  ASSERT_TRUE(tab.GetItem(1, &item));
  EXPECT_STREQ(buf, "自选");  // cut to the buffer
  EXPECT_EQ(item.lParam, 0x5566);
  EXPECT_EQ(item.iImage, 3);
  EXPECT_TRUE(tab.SetItemState(1, TCIS_BUTTONPRESSED, TCIS_BUTTONPRESSED));
  EXPECT_EQ(tab.GetItemState(1, TCIS_BUTTONPRESSED | TCIS_HIGHLIGHTED), (DWORD)TCIS_BUTTONPRESSED);
  EXPECT_FALSE(tab.GetItem(9, &item));

  // Selection follows the items it names.
  tab.SetCurSel(2);
  tab.DeleteItem(0);
  EXPECT_EQ(tab.GetCurSel(), 1);
  tab.DeleteItem(1);
  EXPECT_EQ(tab.GetCurSel(), -1);
  tab.DeleteAllItems();
  EXPECT_EQ(tab.GetItemCount(), 0);
}

}  // namespace
