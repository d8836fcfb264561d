// The headered list: its header is swapped for one its dialog makes, given back when the list
// goes, and a list without images gets full-row selection.
#include <gtest/gtest.h>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "uikit/HeaderedListCtrl.h"

namespace desk = platform::desktop;

namespace {

int g_live = 0;
CWnd* g_owner = nullptr;

struct CountedHeader : CHeaderCtrl {
  CountedHeader() { ++g_live; }
  ~CountedHeader() override { --g_live; }
};

CHeaderCtrl* MakeCounted(CWnd* pOwner) {
  g_owner = pOwner;
  return new CountedHeader;
}

TEST(HeaderedListCtrlTest, TakesOverTheHeaderAndLetsItGo) {
  CHeaderedListCtrl::SetHeaderFactory(MakeCounted);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "dlg", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
  auto* list = new CHeaderedListCtrl;
  EXPECT_FALSE(list->AttachHeader(&parent));  // no window yet
  ASSERT_TRUE(list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent, 101));
  EXPECT_EQ(list->GetExtendedStyle(), (DWORD)(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT));
  EXPECT_EQ(list->GetBkColor(), ::GetSysColor(COLOR_WINDOW));

  ASSERT_TRUE(list->AttachHeader(&parent));
  EXPECT_EQ(g_owner, &parent);
  EXPECT_EQ(g_live, 1);
  ASSERT_NE(list->GetHeader(), nullptr);
  EXPECT_EQ(list->GetHeader()->m_hWnd, ListView_GetHeader(list->m_hWnd));
  EXPECT_EQ(CWnd::FromHandlePermanent(ListView_GetHeader(list->m_hWnd)), list->GetHeader());
  list->InsertColumn(0, "代码", LVCFMT_LEFT, 80);
  EXPECT_EQ(list->GetHeader()->GetItemCount(), 1);

  ASSERT_TRUE(list->AttachHeader(&parent));  // a second attach replaces the first header
  EXPECT_EQ(g_live, 1);

  list->DestroyWindow();
  EXPECT_EQ(g_live, 0);
  EXPECT_EQ(list->GetHeader(), nullptr);
  delete list;
  parent.DestroyWindow();
  desk::Pump();
  CHeaderedListCtrl::SetHeaderFactory(nullptr);
}

}  // namespace
