// The data maintenance pages' jobs: the generation job of the period choices (with the refusals a
// user reads) and the installation job of each format.
#include "download/DownloadData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "market/tests/MarketFixture.h"

namespace {

// The stock count defaults to 3 so that a case is judged by its days or dates alone; only the case
// meant to fail for its stocks passes 0. The file is the same for all cases and is looked for
// again in the finished job.
GenerationChoice Choice(bool dayMode, int days, CTime start, CTime end, int stocks = 3) {
  GenerationChoice choice;
  choice.dayMode = dayMode;
  choice.days = days;
  choice.start = start;
  choice.end = end;
  choice.stocks = stocks;
  choice.file = "Z:\\tmp\\out.day";
  return choice;
}

}  // namespace

TEST(DataMaintenance, GenerationJobsAndTheirRefusals) {
  // A fixed moment handed to the builder in place of the clock, so the expected dates hold on
  // whatever day the test runs.
  const CTime now(2007, 6, 15, 10, 0, 0);
  const CTime day(2007, 6, 1, 0, 0, 0);
  // The refused period cases each break one thing: a start (15 June) after the end (1 June), an
  // end (1 July) later than now, and a stock count of 0.
  struct Case {
    GenerationChoice choice;
    bool made;
    // What count means depends on the mode. In day mode it is the number of days and start lies
    // that far before now: 10 days back from 15 June 2007 gives 20070605 and 10. In period mode it
    // holds the end date, written like start as year, month, day: 20070601.
    int start, count;
    const char* refusal;
  } cases[] = {
      {Choice(true, 0, now, now), true, 20070615, 0, ""},
      {Choice(true, 10, now, now), true, 20070605, 10, ""},
      {Choice(true, 10000, now, now), false, 0, 0, " 您输入的数值太大,导致了时间越界,请重新调整！ "},
      {Choice(true, -1, now, now), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, day), true, 20070601, 20070601, ""},
      {Choice(false, 0, now, day), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, CTime(2007, 7, 1, 0, 0, 0)), false, 0, 0, " 设置有误，请重新调整！ "},
      {Choice(false, 0, day, day, 0), false, 0, 0, " 设置有误，请重新调整！ "},
  };
  for (const Case& c : cases) {
    InstallJob job;
    CString refusal;
    // An assertion rather than an expectation, because the fields checked below mean nothing when
    // the outcome is already wrong.
    ASSERT_EQ(BuildGenerationJob(c.choice, now, &job, &refusal) != FALSE, c.made) << c.start;
    if (!c.made) {
      EXPECT_EQ(std::string((LPCSTR)refusal), c.refusal);
      continue;
    }
    EXPECT_EQ(job.wFlags, INSTALL_JOB_GENERATE);
    EXPECT_EQ(job.generation.nStartDate, c.start);
    EXPECT_EQ(job.generation.nDayCount, c.count);
    EXPECT_EQ(std::string((LPCSTR)job.generation.strResultPath), "Z:\\tmp\\out.day");
  }
}

TEST(DataMaintenance, InstallationJobsCarryTheFormatsFlags) {
  const struct {
    int format;
    WORD flags;
  } cases[] = {{0, INSTALL_JOB_PACKAGE | 0x0020}, {1, INSTALL_JOB_PACKAGE | 0x0040}, {2, INSTALL_JOB_PACKAGE | 0x8000}};
  for (const auto& c : cases) {
    const InstallJob job = BuildInstallationJob(c.format, "Z:\\data\\set.dad");
    // The whole word is compared, so a bit belonging to another format would fail the case too.
    EXPECT_EQ(job.wFlags, c.flags) << c.format;
    EXPECT_EQ(std::string((LPCSTR)job.strPath), "Z:\\data\\set.dad");
  }
}

// The sheet as the user meets it: each page shown in full below the tabs, the installation page
// with its three formats and the browse button's words, the OK button hidden and Cancel reading
// "退出".
TEST(DataMaintenance, TheSheetShowsBothPagesWhole) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CDownloadData sheet("数据管理", &owner, 0);
  // The pages go in before Create, which builds the tabs from the pages the sheet already holds.
  sheet.AddPages();
  // Created modeless, so the test runs on without a modal loop. WS_VISIBLE matters:
  // IsWindowVisible also looks at the parents, and a hidden sheet would make its buttons count as
  // hidden.
  ASSERT_TRUE(sheet.Create(&owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
  char text[64] = {};
  ::GetWindowText(::GetDlgItem(sheet.m_hWnd, IDCANCEL), text, sizeof text);
  EXPECT_STREQ(text, "退出");
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, IDOK)));
  for (int page = 0; page < 2; ++page) {
    // A page's window is made when the page is first activated, so this comes before its controls
    // are looked up.
    sheet.SetActivePage(page);
    CWnd* shown = sheet.GetActivePage();
    ASSERT_NE(shown, nullptr);
    // The page's lowest button lies inside the sheet's client area.
    const HWND run = ::GetDlgItem(shown->m_hWnd, page == 0 ? IDC_BUILD_RUN : IDC_SETUP_RUN);
    // The button comes in screen coordinates and the client area in the sheet's own, so the latter
    // is mapped to the screen before comparing: an area 300 high starting at screen row 40 gets
    // the bottom 340.
    RECT button, client;
    ::GetWindowRect(run, &button);
    ::GetClientRect(sheet.m_hWnd, &client);
    ::MapWindowPoints(sheet.m_hWnd, nullptr, (POINT*)&client, 2);
    EXPECT_LE(button.bottom, client.bottom) << page;
    EXPECT_TRUE(::IsWindowVisible(run)) << page;
  }
  // The loop above ended on page 1, so the active page here is the installation page.
  const HWND formats = ::GetDlgItem(sheet.GetActivePage()->m_hWnd, IDC_SETUP_FORMAT);
  EXPECT_EQ(::SendMessage(formats, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(::SendMessage(formats, CB_GETCURSEL, 0, 0), 0);
  ::GetWindowText(::GetDlgItem(sheet.GetActivePage()->m_hWnd, IDC_SETUP_BROWSE), text, sizeof text);
  EXPECT_STREQ(text, "查找文件...");
  // The sheet goes before its owner, since destroying an owner window also destroys the windows it
  // owns.
  sheet.DestroyWindow();
  owner.DestroyWindow();
}

// Both exchanges name their kinds alike ("指数", "A股"): the generation page's list says each
// one's market, so no entry reads twice; a kind only one market has keeps its own name.
class DataBuildListTest : public MarketTest {};

TEST_F(DataBuildListTest, KindsTwoMarketsNameAlikeSayTheirMarket) {
  CStockList* shanghai = AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 1)},
                                       {{0x1100, "1A0001", "上证指数", "SZZS", 0}, {0x1101, "600000", "浦发银行", "PFYH", 0}});
  strcpy(shanghai->m_info.szName, "上海");
  CStockList* shenzhen = AddTestMarket(0x1200, {MakeTypeEntry("指数", 0x1200, 0, 1), MakeTypeEntry("A股", 0x1201, 1, 1),
                                                MakeTypeEntry("深圳债券", 0x1203, 2, 1)},
                                       {{0x1200, "2A01", "深证成指", "SZCZ", 0}, {0x1201, "000001", "平安银行", "PAYH", 0},
                                        {0x1203, "100101", "国债", "GZ", 0}});
  strcpy(shenzhen->m_info.szName, "深圳");
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CDownloadData sheet("数据管理", &owner, 0);
  sheet.AddPages();
  ASSERT_TRUE(sheet.Create(&owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0));
  sheet.SetActivePage(0);
  // FromHandle may return a temporary wrapper, good only until idle processing clears it; the
  // pointer is used here without running a message loop in between.
  CListCtrl* list = static_cast<CListCtrl*>(CWnd::FromHandle(::GetDlgItem(sheet.GetActivePage()->m_hWnd, IDC_BUILD_LIST)));
  std::vector<std::string> shown;
  for (int i = 0; i < list->GetItemCount(); ++i) shown.push_back((LPCSTR)list->GetItemText(i, 0));
  // Entries run market by market, each in the order of its type entries. 深圳债券 is already the
  // kind's full name; a prefix would have made it 深圳深圳债券.
  EXPECT_EQ(shown, (std::vector<std::string>{"上海指数", "上海A股", "深圳指数", "深圳A股", "深圳债券"}));
  // The item's data is the stock type, here that of 深圳A股, so an entry is identified without
  // reading its text.
  EXPECT_EQ(list->GetItemData(3), 0x1201u);
  sheet.DestroyWindow();
  owner.DestroyWindow();
}
