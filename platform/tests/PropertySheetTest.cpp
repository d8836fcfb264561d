// Property sheets: a page is left only when it allows it, OK applies every page that was shown,
// Cancel resets them, and the sheet returns the button that closed it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "display/Desktop.h"
#include "mfc/Afx.h"

namespace desk = platform::desktop;

namespace {

enum { IDD_PAGE_A = 7101, IDD_PAGE_B = 7102, IDD_PAGE_C = 7103, IDD_PAGE_TALL = 7104, IDD_NOTICE = 7105, IDC_DAYS = 1201, IDC_NOTE = 1203, IDC_PRESS = 1204 };

const platform::DialogItem kPageAItems[] = {{WC_EDIT, IDC_DAYS, 7, 7, 60, 14, WS_BORDER | WS_TABSTOP, "5"}};
const platform::DialogItem kPageBItems[] = {{WC_BUTTON, 1202, 7, 7, 80, 12, BS_AUTOCHECKBOX | WS_TABSTOP, "复权"}};
// A page as resource editors write one: a disabled child with a caption.
const platform::DialogItem kPageCItems[] = {{WC_EDIT, IDC_NOTE, 7, 7, 80, 14, WS_BORDER | WS_TABSTOP, ""},
                                            {WC_BUTTON, IDC_PRESS, 7, 28, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "增加"}};
const platform::DialogTemplate kPages[] = {
    {IDD_PAGE_A, WS_CHILD | DS_CONTROL, 0, 0, 150, 80, "周期", kPageAItems, 1},
    {IDD_PAGE_B, WS_CHILD | DS_CONTROL, 0, 0, 120, 90, "除权", kPageBItems, 1},
    {IDD_PAGE_C, WS_CHILD | WS_DISABLED | WS_CAPTION, 0, 0, 120, 60, "品种", kPageCItems, 2},
    {IDD_PAGE_TALL, WS_CHILD | DS_CONTROL, 0, 0, 200, 260, "指定品种", kPageAItems, 1},
    // A popup placed below its owner's client origin, as templates written for a large screen do.
    {IDD_NOTICE, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 40, 300, 200, 120, "提示", nullptr, 0},
};

std::vector<std::string> g_events;

class CDaysPage : public CPropertyPage {
public:
  int m_days = 0;
  CDaysPage() : CPropertyPage(IDD_PAGE_A) {}
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_DAYS, m_days); }
  BOOL OnSetActive() override {
    g_events.push_back("A active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    g_events.push_back("A apply " + std::to_string(m_days));
    return TRUE;
  }
  void OnReset() override { g_events.push_back("A reset"); }
};

class CRightsPage : public CPropertyPage {
public:
  CRightsPage() : CPropertyPage(IDD_PAGE_B) {}
  BOOL OnSetActive() override {
    g_events.push_back("B active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnApply() override {
    g_events.push_back("B apply");
    return TRUE;
  }
  void OnReset() override { g_events.push_back("B reset"); }
};

class CNotePage : public CPropertyPage {
public:
  int m_pressed = 0;
  CNotePage() : CPropertyPage(IDD_PAGE_C) {}
  void OnPress() { ++m_pressed; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNotePage, CPropertyPage)
  ON_BN_CLICKED(IDC_PRESS, OnPress)
END_MESSAGE_MAP()

class CScriptedSheet : public CPropertySheet {
public:
  std::function<bool(CScriptedSheet*, int)> steps;
  int step = 0;
  bool done = false;
  CScriptedSheet() : CPropertySheet("设置") {}
  LRESULT OnKickIdle(WPARAM, LPARAM) {
    if (!done && steps) done = steps(this, step++);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CScriptedSheet, CPropertySheet)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

struct PropertySheetTest : ::testing::Test {
  wintest::CleanDesktop clean;
  void SetUp() override {
    platform::RegisterDialogTemplates(kPages);
    g_events.clear();
  }
};

TEST_F(PropertySheetTest, OkAppliesEveryShownPageAfterTheActiveOneAgrees) {
  CDaysPage a;
  CRightsPage b;
  CScriptedSheet sheet;
  sheet.m_dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  bool blocked = false, hasApply = true;
  sheet.steps = [&](CScriptedSheet* s, int step) {
    if (step == 0) {
      hasApply = ::GetDlgItem(s->m_hWnd, ID_APPLY_NOW) != nullptr;
      // A bad number keeps the first page up.
      a.SetDlgItemText(IDC_DAYS, "x");
      desk::PressKey(VK_RETURN);  // answers the prompt
      blocked = !s->SetActivePage(1) && s->GetActiveIndex() == 0;
      a.SetDlgItemText(IDC_DAYS, "30");
      s->SetActivePage(1);
      s->PressButton(PSBTN_OK);
      return true;
    }
    return false;
  };
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_TRUE(blocked);
  EXPECT_FALSE(hasApply);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A active", "B active", "A apply 30", "B apply"}));
  EXPECT_EQ(a.m_days, 30);
  EXPECT_EQ(a.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, CancelResetsThePagesThatWereBuilt) {
  CDaysPage a;
  CRightsPage b;
  CScriptedSheet sheet;
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  sheet.steps = [](CScriptedSheet* s, int) {
    s->PressButton(PSBTN_CANCEL);
    return true;
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A active", "A reset"}));  // B was never built
}

// The tab strip: a click on a tab turns the page only when the page being left agrees, and
// Ctrl+Tab turns pages the same way, wrapping round.
TEST_F(PropertySheetTest, TabsTurnPagesThatAgreeToBeLeft) {
  CDaysPage a;
  CRightsPage b;
  CScriptedSheet sheet;
  sheet.AddPage(&a);
  sheet.AddPage(&b);
  std::vector<std::string> texts;
  int tabCount = 0, selAfterRefusal = -1, activeAfterRefusal = -1;
  bool builtAfterRefusal = true, pageInTab = false, bShown = false, aHidden = false;
  int selAfterTurn = -1, selAfterCtrlTab = -1, activeAfterCtrlTab = -1;
  HWND tabFromMessage = nullptr;
  auto clickTab = [](CTabCtrl* tab, int i) {
    CRect rc;
    tab->GetItemRect(i, &rc);
    desk::ClickClient(tab->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  };
  sheet.steps = [&](CScriptedSheet* s, int step) {
    CTabCtrl* tab = s->GetTabControl();
    if (tab == nullptr) return true;
    switch (step) {
      case 0: {
        tabCount = tab->GetItemCount();
        for (int i = 0; i < tabCount; ++i) {
          char buf[32] = {};
          TCITEM item{TCIF_TEXT, 0, 0, buf, (int)sizeof(buf), 0, 0};
          tab->GetItem(i, &item);
          texts.push_back(buf);
        }
        tabFromMessage = (HWND)s->SendMessage(PSM_GETTABCONTROL);
        CRect page, display;
        a.GetWindowRect(&page);
        tab->GetWindowRect(&display);
        tab->AdjustRect(FALSE, &display);
        pageInTab = page == display;
        a.SetDlgItemText(IDC_DAYS, "x");
        clickTab(tab, 1);
        desk::PressKey(VK_RETURN);  // answers the prompt about the bad number
        return false;
      }
      case 1:
        selAfterRefusal = tab->GetCurSel();
        activeAfterRefusal = s->GetActiveIndex();
        builtAfterRefusal = b.m_hWnd != nullptr;
        a.SetDlgItemText(IDC_DAYS, "30");
        clickTab(tab, 1);
        return false;
      case 2:
        selAfterTurn = tab->GetCurSel();
        bShown = b.IsWindowVisible() && s->GetActivePage() == &b;
        aHidden = !a.IsWindowVisible();
        desk::KeyDown(VK_CONTROL);
        desk::PressKey(VK_TAB);
        desk::KeyUp(VK_CONTROL);
        return false;
      case 3:
        selAfterCtrlTab = tab->GetCurSel();
        activeAfterCtrlTab = s->GetActiveIndex();
        s->PressButton(PSBTN_CANCEL);
        return true;
    }
    return false;
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(tabCount, 2);
  EXPECT_EQ(texts, (std::vector<std::string>{"周期", "除权"}));
  EXPECT_NE(tabFromMessage, nullptr);
  EXPECT_TRUE(pageInTab);
  EXPECT_EQ(selAfterRefusal, 0);
  EXPECT_EQ(activeAfterRefusal, 0);
  EXPECT_FALSE(builtAfterRefusal);
  EXPECT_EQ(selAfterTurn, 1);
  EXPECT_TRUE(bShown);
  EXPECT_TRUE(aHidden);
  EXPECT_EQ(selAfterCtrlTab, 0);
  EXPECT_EQ(activeAfterCtrlTab, 0);
  EXPECT_EQ(a.m_days, 30);
}

// A page whose template says disabled, as page templates do, is shown enabled: the user's clicks
// and keys reach its controls, and the focus starts in it.
TEST_F(PropertySheetTest, APageOfADisabledTemplateTakesClicksAndKeys) {
  CRightsPage b;
  CNotePage c;
  CScriptedSheet sheet;
  sheet.AddPage(&b);
  sheet.AddPage(&c);
  sheet.SetActivePage(1);
  bool enabled = false;
  int firstFocus = 0;
  CString typed;
  sheet.steps = [&](CScriptedSheet* s, int step) {
    switch (step) {
      case 0:
        firstFocus = ::GetDlgCtrlID(::GetFocus());
        enabled = c.IsWindowEnabled() && ::IsWindowEnabled(::GetDlgItem(c.m_hWnd, IDC_PRESS));
        desk::ClickClient(::GetDlgItem(c.m_hWnd, IDC_PRESS), 5, 5);
        desk::ClickClient(::GetDlgItem(c.m_hWnd, IDC_NOTE), 5, 5);
        desk::TypeText("600");
        return false;
      case 1:
        c.GetDlgItemText(IDC_NOTE, typed);
        s->PressButton(PSBTN_CANCEL);
        return true;
    }
    return false;
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(firstFocus, IDC_NOTE);  // the page's first control, not the sheet's OK
  EXPECT_EQ(c.m_pressed, 1);
  EXPECT_STREQ((LPCSTR)typed, "600");
}

// Many pages: stacked tabs wrap into rows above the page, unstacked ones keep one scrolling row.
TEST_F(PropertySheetTest, StackedTabsWrapIntoRows) {
  for (BOOL stacked : {TRUE, FALSE}) {
    std::vector<CRightsPage> pages(8);
    CScriptedSheet sheet;
    sheet.EnableStackedTabs(stacked);
    for (size_t i = 0; i < pages.size(); ++i) {
      pages[i].m_strCaption.Format("技术指标参数 %d", (int)i + 1);
      sheet.AddPage(&pages[i]);
    }
    int rows = 0;
    bool pageInTab = false, buttonsInside = false;
    sheet.steps = [&](CScriptedSheet* s, int) {
      CTabCtrl* tab = s->GetTabControl();
      if (tab != nullptr) {
        rows = tab->GetRowCount();
        CRect page, display, lastTab;
        pages[0].GetWindowRect(&page);
        tab->GetWindowRect(&display);
        tab->AdjustRect(FALSE, &display);
        tab->GetItemRect(7, &lastTab);
        tab->ClientToScreen(&lastTab);
        const platform::DialogTemplate* t = platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_PAGE_B));
        CRect size(0, 0, t->cx, t->cy);
        ::MapDialogRect(s->m_hWnd, &size);
        pageInTab = page == display && page.Height() >= size.Height() && lastTab.bottom <= page.top;
        // A narrow page still leaves room for the whole row of buttons.
        CRect client, ok;
        s->GetClientRect(&client);
        s->ClientToScreen(&client);
        ::GetWindowRect(::GetDlgItem(s->m_hWnd, IDOK), &ok);
        buttonsInside = ok.left >= client.left && ok.bottom <= client.bottom;
      }
      s->PressButton(PSBTN_CANCEL);
      return true;
    };
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    if (stacked) {
      EXPECT_GT(rows, 1);
    } else {
      EXPECT_EQ(rows, 1);
    }
    EXPECT_TRUE(pageInTab) << stacked;
    EXPECT_TRUE(buttonsInside) << stacked;
  }
}

// On a small screen a tall sheet owned by a window near the bottom grows past the screen's edge
// while it lays out its pages; it and any popup dialog end up whole on the work area, so OK and
// Cancel can be reached.
TEST_F(PropertySheetTest, SheetsAndDialogsStayWholeOnASmallScreen) {
  desk::SetScreenSize(1024, 768);
  HWND owner = ::CreateWindowEx(0, "STATIC", "下载", WS_POPUP | WS_CAPTION | WS_VISIBLE, 600, 480, 400, 260, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  const RECT screen{0, 0, 1024, 768};
  auto inside = [&](HWND h) {
    RECT rc;
    ::GetWindowRect(h, &rc);
    return rc.left >= screen.left && rc.top >= screen.top && rc.right <= screen.right && rc.bottom <= screen.bottom;
  };
  struct PageOf : CPropertyPage {
    explicit PageOf(UINT id) : CPropertyPage(id) {}
  } tall(IDD_PAGE_TALL);
  CScriptedSheet sheet;
  sheet.m_pParentWnd = CWnd::FromHandle(owner);
  sheet.AddPage(&tall);
  bool sheetInside = false, okInside = false;
  sheet.steps = [&](CScriptedSheet* s, int) {
    sheetInside = inside(s->m_hWnd);
    okInside = inside(::GetDlgItem(s->m_hWnd, IDOK));
    s->PressButton(PSBTN_CANCEL);
    return true;
  };
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_TRUE(sheetInside);
  EXPECT_TRUE(okInside);

  // A plain dialog: placed from the owner's client origin, and centred on the owner.
  for (DWORD center : {0u, (DWORD)DS_CENTER}) {
    platform::DialogTemplate notice = *platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_NOTICE));
    notice.style |= center;
    HWND dlg = ::CreateDialogIndirectParam(nullptr, &notice, owner, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(inside(dlg)) << center;
    ::DestroyWindow(dlg);
  }
  ::DestroyWindow(owner);
  desk::SetScreenSize(1920, 1080);
}

}  // namespace
