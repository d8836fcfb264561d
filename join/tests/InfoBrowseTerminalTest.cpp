// The information browser against the information station: a column of the 资讯 menu opens in
// the browser, an item's text comes from the station and is marked read, the item goes to the
// favourites, a search finds the items whose titles hold a word, and F10 shows the stock's company
// information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/InfoPageView.h"
#include "info/browse/InfoTitles.h"
#include "join/tests/InfoStationTerminalTest.h"
#include "pages/ViewInfo.h"

namespace {

class InfoBrowseTerminalTest : public terminal_testing::InfoStationTerminalTest {
 protected:
  static CString RowTitle(CDlgZarnetDataBrowse* browser, int row) {
    const auto* t = static_cast<const InfoTitle*>(browser->GetRowRecord(row));
    return t ? CString(t->szTitle, (int)strnlen(t->szTitle, sizeof t->szTitle)) : CString();
  }
};

TEST_F(InfoBrowseTerminalTest, MenuColumnItemReadMarkFavouriteSearchAndCompanyInformation) {
  StartStations();
  StartLoggedIn();
  ASSERT_FALSE(HasFatalFailure());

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
