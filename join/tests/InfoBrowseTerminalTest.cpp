// The information browser against the information station: a column of the 资讯 menu opens in
// the browser, an item's text comes from the station and is marked read, the item goes to the
// favourites, a search finds the items whose titles hold a word, and F10 shows the stock's company
// information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "display/Desktop.h"
#include "docking/UiMenuControlBar.h"
#include "docking/UiPopupMenuWnd.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoPageView.h"
#include "info/browse/InfoTitles.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "pages/ViewInfo.h"
#include "testing/ModalWatch.h"

namespace qs = quoteserver_testing;

namespace {

class InfoBrowseTerminalTest : public terminal_testing::TerminalTest {
 protected:
  InfoBrowseTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  // Message boxes (the favourites' success message) are answered OK.
  platform::ModalWatch modals{platform::ModalWatch::Ending::Ok};

  void TearDown() override {
    if (CDlgInfoSearch* search = GetInfoSearch()) search->DestroyWindow();
    if (CDlgZarnetDataBrowse* browser = GetInfoBrowser()) browser->DestroyWindow();
    TerminalTest::TearDown();
    info.Stop();
    station.Stop();
  }

  // Chooses the entry of the menu bar whose path ends in `leaf`, as a click does.
  bool ChooseMenuEntry(const std::string& menuCaption, const std::string& leaf) {
    CUiMenuControlBar* bar = GetMainMenuBar(GetMainFrame());
    for (int b = 0; bar && b < bar->GetButtonCount(); ++b) {
      if ((LPCSTR)bar->GetButton(b)->GetText() != menuCaption) continue;
      CPoint pt = bar->GetButton(b)->GetRect().CenterPoint(), screen = pt;
      bar->ClientToScreen(&screen);
      ::SetCursorPos(screen.x, screen.y);
      bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
      terminal_testing::PumpAsProgram(app);
      CUiPopupMenuWnd* menu = CUiPopupMenuWnd::GetTrackedMenu();
      if (!menu) return false;
      menu->UpdateCommandStates();
      if (ChooseIn(menu, leaf)) {
        Settle();
        CUiPopupMenuWnd::CloseOpenMenus();
        Settle();
        return true;
      }
      CUiPopupMenuWnd::CloseOpenMenus();
      Settle();
    }
    return false;
  }
  static bool ChooseIn(CUiPopupMenuWnd* menu, const std::string& leaf) {
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      PopupMenuItem& item = menu->GetItem(i);
      if (item.IsSeparator()) continue;
      if (item.IsSubMenu()) {
        if (item.m_pSubMenu && ChooseIn(item.m_pSubMenu, leaf)) return true;
        continue;
      }
      if ((LPCSTR)menu->GetItemText(i) == leaf && item.IsEnabled()) {
        menu->EndTracking(item.m_nCmdID, item.m_hTarget, nullptr);
        return true;
      }
    }
    return false;
  }

  static CString RowTitle(CDlgZarnetDataBrowse* browser, int row) {
    const auto* t = static_cast<const InfoTitle*>(browser->GetRowRecord(row));
    return t ? CString(t->szTitle, (int)strnlen(t->szTitle, sizeof t->szTitle)) : CString();
  }

  qs::QuoteServerProcess station, info;
};

TEST_F(InfoBrowseTerminalTest, MenuColumnItemReadMarkFavouriteSearchAndCompanyInformation) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  info.SetExtraArgs({"--point-terminal", folder.LinuxPath()});
  ASSERT_TRUE(info.Start(terminal_testing::StationTree(), 0, 0, 30000, QV_INFOSERVER_PATH)) << "no information station";
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); })) << "never logged in";
  ASSERT_TRUE(WaitFor([&] { return info.LoginCount(2000) > 0; }, 2000)) << "the information connection never logged in";

  // 资讯 → 财经资讯 → 要闻: the column's list shows in the browser, newest first.
  ASSERT_TRUE(ChooseMenuEntry("资讯(&I)", "要闻"));
  ASSERT_TRUE(WaitFor([] { return GetInfoBrowser() && GetInfoBrowser()->GetTitleList().GetItemCount() > 0; }))
      << "the list never came";
  CDlgZarnetDataBrowse* browser = GetInfoBrowser();
  CListCtrl& list = browser->GetTitleList();
  EXPECT_GE(list.GetItemCount(), 60);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3) << "page items show author and source";
  for (int row = 1; row < list.GetItemCount(); ++row) {
    const auto* a = static_cast<const InfoTitle*>(browser->GetRowRecord(row - 1));
    const auto* b = static_cast<const InfoTitle*>(browser->GetRowRecord(row));
    ASSERT_GE(FormatInfoTitle(a), FormatInfoTitle(b)) << "row " << row;
  }
  // The ten-second list poll takes a new request serial, which drops an item answer still on its
  // way; the waits below step the clock by whole seconds, so the poll is stopped here.
  browser->KillTimer(1025);
  browser->SetWindowPos(nullptr, 120, 60, 900, 640, SWP_NOZORDER);
  Settle();
  Shot("browser-list");

  // Reading an item: its page comes from the station, the row turns read and the mark is kept.
  const int row = 2;
  const CString title = RowTitle(browser, row);
  browser->OpenRow(row);
  ASSERT_TRUE(WaitFor([&] {
    BOOL html = FALSE;
    return browser->GetPageView() && browser->GetPageView()->GetPageText(&html).Find(title) >= 0;
  })) << "the item's text never came";
  EXPECT_EQ(browser->GetCaptionText(), "  " + title);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_TRUE(item.iImage == 3 || item.iImage == 5) << item.iImage;
  const auto* record = static_cast<const InfoTitle*>(browser->GetRowRecord(row));
  CMapStringToPtr marks;
  // The rows the browser selected itself were opened (and marked) too.
  EXPECT_GE(LoadReadMarks(marks, record->nService, CString()), 1);
  void* value = nullptr;
  EXPECT_TRUE(marks.Lookup(FormatInfoTitle(record), value));
  Shot("browser-item");

  // Favourites: the item is kept once, however often it is added.
  for (int i = 0; i < 2; ++i) browser->SendMessage(WM_COMMAND, ID_BROWSE_ADD_FAVORITE, 0);
  Settle();
  int count = 0;
  InfoItemRecord* kept = LoadRecordFile520(&count, GetFavoritesFile());
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(kept[0].item.szTitle, (LPCSTR)title);
  delete[] kept;

  // 资讯收藏夹 shows the favourites file.
  AfxGetMainWnd()->SendMessage(WM_COMMAND, ID_INFO_FAVOURITES, 0);
  Settle();
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(RowTitle(browser, 0), title);

  // The search: every item saved on disk whose title holds the word.
  CDlgInfoSearch* search = OpenInfoSearch(browser);
  ASSERT_NE(search, nullptr);
  search->SetDlgItemText(IDC_SEARCH_KEYWORDS, "回购");
  Settle();
  Shot("search");
  ASSERT_TRUE(search->StartSearch());
  ASSERT_TRUE(WaitFor([] { return GetInfoSearch() == nullptr; })) << "the search never ended";
  ASSERT_GT(list.GetItemCount(), 0);
  for (int r = 0; r < list.GetItemCount(); ++r) EXPECT_GE(RowTitle(browser, r).Find("回购"), 0) << r;
  CString caption;
  browser->GetWindowText(caption);
  EXPECT_EQ(caption, "资讯检索结果 - 回购");
  Shot("search-result");

  // F10 on a stock: the information page with the station's company information.
  browser->ShowWindow(SW_MINIMIZE);
  if (CWnd* view = terminal_testing::PageView(terminal_testing::ActivePage())) view->SetFocus();
  platform::desktop::TypeText("600000");
  platform::desktop::PressKey(VK_RETURN);
  Settle();
  platform::desktop::PressKey(VK_F10);
  Settle();
  ASSERT_TRUE(WaitFor([] {
    auto* page = DYNAMIC_DOWNCAST(CViewInfo, terminal_testing::PageView(terminal_testing::ActivePage()));
    return page && page->GetContentText(nullptr).Find("公司") >= 0;
  })) << "no company information";
  Shot("f10");
}

}  // namespace
