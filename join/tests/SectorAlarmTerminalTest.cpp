// Sectors and quote alarms as a user meets them: a sector made in the sector manager, stocks of
// the report added to it through the batch dialog, the sector's report showing exactly those
// stocks; and a price alarm set in the settings sheet that fires on a push of the quote station
// and is listed. Member files and hit prices are checked against the bytes on disk and the
// station's own price.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
#include "display/Desktop.h"
#include "formulastore/KeyboardWizard.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "jobs/alarm/DlgHQAlarmList.h"
#include "jobs/alarm/HQAlarmSetSheet.h"
#include "jobs/picker/SelectStockDlg.h"
#include "jobs/sectors/AddToBlockDlg.h"
#include "jobs/sectors/BlockDialogs.h"
#include "join/SectorAlarmHost.h"
#include "join/TerminalJoin.h"
#include "join/tests/TerminalSession.h"
#include "join/tests/TerminalTest.h"
#include "localdata/tests/QuoteServerProcess.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "resources/Resource.h"
#include "rightgrids/GridBlockReport.h"
#include "testing/TempFolder.h"
#include "win32/Clock.h"

namespace {

namespace qs = quoteserver_testing;


std::vector<std::string> MemberCodes(const char* sector) {
  std::vector<BYTE> bytes;
  std::vector<std::string> codes;
  if (!ReadWholeFile(GetBlockFilePath(sector), bytes) || bytes.size() < 4) return codes;
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8) codes.emplace_back((const char*)&bytes[at + 2], 6);
  return codes;
}

class SectorAlarmTerminalTest : public terminal_testing::TerminalTest {
 protected:
  SectorAlarmTerminalTest() : TerminalTest(20, terminal_testing::kSampleDayAfternoon) {}
  qs::QuoteServerProcess station;
  // Dialogs that run modally while the test drives the terminal: each gets the test's step when
  // its loop first waits (and again while the step asks to keep it open); any other is named and
  // closed.
  platform::ModalWatch modals;

  void TearDown() override {
    modals.step = nullptr;
    TerminalTest::TearDown();
    station.Stop();
  }
  void Start() {
    ASSERT_TRUE(TerminalTest::Start());
    ASSERT_NE(terminal_testing::ActivePage(), nullptr);
  }
  void Command(UINT id) {
    app->m_pMainWnd->PostMessage(WM_COMMAND, id, 0);
    Settle();
  }
};

TEST_F(SectorAlarmTerminalTest, ASectorMadeInTheManagerTakesStocksFromTheReportAndShowsThem) {
  Start();
  CQvGridTable* grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(grid, nullptr) << "the start page has no report";
  ASSERT_GT(grid->GetRowCount() - grid->GetFixedRowCount(), 3);
  for (UINT id : {ID_SET_OWN_SECTOR, ID_BATCH_ADD_TO_SECTOR, ID_ADD_TO_SECTOR, ID_SECTOR_CALCULATION}) EXPECT_TRUE(Offered(id)) << id;

  // 设置自选: a new sector in the user class.
  modals.step = [](HWND dialog, const std::string& caption, int visit) {
    auto* manager = DYNAMIC_DOWNCAST(CAddToBlockDlg, CWnd::FromHandlePermanent(dialog));
    if (caption != "自定义板块" || !manager || visit != 0) return false;
    EXPECT_TRUE(manager->CreateSector("我的测试"));
    ::PostMessage(dialog, WM_CLOSE, 0, 0);
    return true;
  };
  Command(ID_SET_OWN_SECTOR);
  ASSERT_EQ(modals.met.size(), 1u);
  EXPECT_TRUE(MemberCodes("我的测试").empty());
  EXPECT_TRUE(FileExists(GetBlockFilePath("我的测试")));

  // 批量加入板块: the first, third and fourth rows ticked, added to the new sector.
  std::vector<std::string> ticked;
  for (int row : {0, 2, 3}) {
    CStockInfo* stock = grid->GetRowStock(grid->GetFixedRowCount() + row);
    ASSERT_NE(stock, nullptr);
    ticked.emplace_back(stock->m_code.szCode, 6);
  }
  modals.step = [](HWND dialog, const std::string& caption, int visit) {
    CWnd* window = CWnd::FromHandlePermanent(dialog);
    if (caption == "批量操作" && visit == 0) {
      auto* batch = static_cast<CBlockBatch*>(window);
      for (int item : {0, 2, 3}) {
        LVITEM lv{};
        lv.mask = LVIF_IMAGE;
        lv.iItem = item;
        lv.iImage = 1;
        batch->m_list.SetItem(&lv);
      }
      batch->UpdateAddButton();
      ::PostMessage(dialog, WM_COMMAND, IDC_BATCH_ADD, 0);
      return true;
    }
    if (caption == "添加到板块..." && visit == 0) {
      auto* manager = DYNAMIC_DOWNCAST(CAddToBlockDlg, window);
      LVFINDINFO find{LVFI_STRING, "我的测试"};
      const int item = manager ? manager->m_sectorList.FindItem(&find) : -1;
      EXPECT_GE(item, 0);
      manager->m_sectorList.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    }
    return false;
  };
  Command(ID_BATCH_ADD_TO_SECTOR);
  modals.step = nullptr;
  EXPECT_EQ(MemberCodes("我的测试"), ticked);

  // The sector's report: its rows are the member file's stocks.
  StockScope scope;
  scope.SetName("我的测试");
  terminal_testing::ActivePage()->SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
  Settle();
  grid = terminal_testing::ReportGrid(terminal_testing::ActivePage());
  ASSERT_NE(grid, nullptr);
  std::vector<std::string> shown;
  for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row)
    if (CStockInfo* stock = grid->GetRowStock(row)) shown.emplace_back(stock->m_code.szCode, 6);
  EXPECT_EQ(shown, ticked);
  EXPECT_EQ(modals.Unexpected(), std::vector<std::string>{});
}

TEST_F(SectorAlarmTerminalTest, APriceAlarmFiresOnAStationPushAndIsListed) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  Start();
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); }, 20000));
  CStockList* list = GetMarketList(0x1100);
  ASSERT_TRUE(list && list->GetCount() > 0);
  // A Shanghai A share: its code typed over the sheet names it alone.
  CStockInfo* stock = nullptr;
  for (int i = 0; i < list->GetCount() && !stock; ++i)
    if (list->GetStock(i)->m_code.szCode[0] == '6') stock = list->GetStock(i);
  ASSERT_NE(stock, nullptr);
  const std::string code(stock->m_code.szCode, 6);
  for (UINT id : {ID_ALARM_SETTINGS, ID_ALARM_LIST, ID_ALARM_SWITCH}) EXPECT_TRUE(Offered(id)) << id;

  // 预警设置 as a user fills it: the code typed over the stock page and taken in the keyboard
  // wizard; a second stock from the picker that 增加 opens; 修改 gives the first an upper break
  // price far below any price it trades at; the pop-up box ticked; 确定.
  auto click = [](HWND window) {
    CRect rc;
    ::GetClientRect(window, &rc);
    platform::desktop::ClickClient(window, rc.CenterPoint().x, rc.CenterPoint().y);
  };
  auto clickRow = [](CListCtrl& rows, int row) {
    CRect rc;
    rows.GetItemRect(row, &rc, LVIR_BOUNDS);
    platform::desktop::ClickClient(rows.m_hWnd, rc.left + 10, rc.CenterPoint().y);
  };
  int phase = 0;
  CStockInfo* picked = nullptr;
  std::vector<std::string> steps;
  modals.step = [&](HWND dialog, const std::string& caption, int visit) {
    CWnd* window = CWnd::FromHandlePermanent(dialog);
    // A dialog that never reaches its next phase fails the test instead of hanging it.
    if (visit > 3000) {
      ADD_FAILURE() << caption << " stuck in phase " << phase;
      ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    }
    // A prompt the walk did not expect is named among its steps (and so fails it), then answered.
    if (caption == "提示" && visit == 0) {
      for (const auto& met : modals.met)
        if (met.hwnd == dialog) steps.push_back(met.text);
      ::PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    }
    auto wait = [dialog] {
      ::PostMessage(dialog, WM_NULL, 0, 0);  // looks again on the next round
      return true;
    };
    if (caption == "预警设置") {
      auto* sheet = static_cast<CHQAlarmSetSheet*>(window);
      CHQAlarmSetPageStock& page = sheet->m_stockPage;
      switch (phase) {
        case 0:
          EXPECT_EQ(sheet->GetActivePage(), &page);
          EXPECT_TRUE(page.IsWindowEnabled());
          platform::desktop::TypeText(code);
          phase = 1;
          return true;
        case 1:
          if (!ruzizev::GetKeyboardWizardPopup() || !::IsWindowVisible(ruzizev::GetKeyboardWizardPopup())) return wait();
          steps.push_back("wizard");
          platform::desktop::PressKey(VK_RETURN);
          phase = 2;
          return true;
        case 2:
          if (page.m_workRecords.GetSize() < 1) return wait();
          click(page.GetDlgItem(IDC_ALARM_ADD)->m_hWnd);
          phase = 3;
          return true;
        case 3:
          if (page.m_workRecords.GetSize() < 2) return wait();
          clickRow(page.m_stockList, 0);
          click(page.GetDlgItem(IDC_ALARM_MODIFY)->m_hWnd);
          phase = 4;
          return true;
        case 4:
          if (page.m_workRecords[0].upper != 0.001) return wait();
          click(page.GetDlgItem(IDC_ALARM_SHOW_ON_HIT)->m_hWnd);
          phase = 5;
          return true;
        case 5:
          if (!page.m_nShowOnHit) return wait();
          Shot("alarm-settings");
          click(sheet->GetDlgItem(IDOK)->m_hWnd);
          phase = 6;
          return true;
        default:
          return wait();
      }
    }
    if (caption == "选择股票") {
      auto* picker = static_cast<CSelectStockDlg*>(window);
      if (visit == 0) {
        steps.push_back("picker");
        // The category of the first stock's kind (上证A股).
        int row = picker->m_groupList.GetItemCount() - 1;
        while (row >= 0 && picker->m_groupList.GetItemData(row) != stock->m_code.wMarketType) --row;
        EXPECT_GE(row, 0) << "no category of the stock's kind";
        if (row < 0) return false;
        clickRow(picker->m_groupList, row);
        return true;
      }
      if (picked) return wait();
      if (picker->m_stockList.GetItemCount() < 2) return wait();
      for (int row = 0; row < 3 && !picked; ++row) {
        auto* candidate = reinterpret_cast<CStockInfo*>(picker->m_stockList.GetItemData(row));
        if (candidate && candidate != stock) {
          picked = candidate;
          clickRow(picker->m_stockList, row);
        }
      }
      click(picker->GetDlgItem(IDOK)->m_hWnd);
      return true;
    }
    if (caption == "修改绝对预警条件") {
      HWND upper = ::GetDlgItem(dialog, IDC_PARAM_UPPER);
      switch (visit) {
        case 0:
          steps.push_back("break prices");
          click(upper);
          return true;
        case 1:  // the click placed the caret: the old price is replaced whole
          ::SendMessage(upper, EM_SETSEL, 0, -1);
          platform::desktop::TypeText("0.001");
          return true;
        case 2:
          click(::GetDlgItem(dialog, IDOK));
          return true;
        default:
          return wait();
      }
    }
    return false;
  };
  Command(ID_ALARM_SETTINGS);
  modals.step = nullptr;
  EXPECT_EQ(steps, (std::vector<std::string>{"wizard", "picker", "break prices"}));
  auto* alarms = static_cast<CDlgHQAlarmList*>(terminal::GetAlarmListDialog());
  ASSERT_NE(alarms, nullptr);
  ASSERT_EQ(alarms->m_alarm.m_records.GetSize(), 2);
  EXPECT_EQ(memcmp(&alarms->m_alarm.m_records[0].code, &stock->m_code, sizeof(CodeInfo)), 0);
  EXPECT_DOUBLE_EQ(alarms->m_alarm.m_records[0].upper, 0.001);
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(memcmp(&alarms->m_alarm.m_records[1].code, &picked->m_code, sizeof(CodeInfo)), 0);
  // A new stock's break prices lie 5% round its previous close.
  const double close = (double)picked->m_nPrevClose / GetPriceUnitOfCode(&picked->m_code);
  EXPECT_NEAR(alarms->m_alarm.m_records[1].upper, close * 1.05, 1e-9);
  EXPECT_NEAR(alarms->m_alarm.m_records[1].lower, close * 0.95, 1e-9);
  EXPECT_EQ(GetAlarmShowOnHit(), 1);

  // 预警开关 on; the station's pushes carry the stock's quote.
  Command(ID_ALARM_SWITCH);
  EXPECT_EQ(GetAlarmRunning(), 1);
  // The stock's latest hit carries the price the station walked it to. The picked stock's own
  // hits of the same push may come after it: the wait is for the stock's hit, not the last one.
  const int unit = GetPriceUnitOfCode(&stock->m_code);
  INT_PTR latest = -1;
  auto atStationPrice = [&] {
    latest = -1;
    for (INT_PTR i = alarms->m_alarm.m_hits.GetSize() - 1; i >= 0 && latest < 0; --i)
      if (IsSameCode(&alarms->m_alarm.m_hits[i].code, &stock->m_code)) latest = i;
    return latest >= 0 && alarms->m_alarm.m_hits[latest].price ==
                              (double)qs::StationPrice(terminal_testing::StationTree(), stock->m_code) / unit;
  };
  bool fired = false;
  for (int push = 0; push < 10 && !fired; ++push) {
    ASSERT_TRUE(station.Push());
    fired = WaitFor(atStationPrice, 3000);
  }
  ASSERT_TRUE(fired) << "no alarm at the station's price from its pushes (" << alarms->m_alarm.m_hits.GetSize() << " hits)";
  const AlarmHit hit = alarms->m_alarm.m_hits[latest];
  EXPECT_NE(hit.reason.Find("冲破上破价预警"), -1);
  // Shown on the hit, with the hit in its list: a row a hit, oldest first.
  Settle();
  EXPECT_TRUE(alarms->IsWindowVisible());
  ASSERT_GT(alarms->m_hitList.GetItemCount(), (int)latest);
  EXPECT_EQ(alarms->m_hitList.GetItemText(0, 0), CString(stock->m_code.szCode, 6));
  EXPECT_EQ(alarms->m_hitList.GetItemText((int)latest, 0), CString(stock->m_code.szCode, 6));
  CString price;
  price.Format("%.3f", hit.price);
  EXPECT_EQ(alarms->m_hitList.GetItemText((int)latest, 3), price);

  // Closing a page does not stop the alarm.
  ASSERT_NE(terminal::OpenStockKLinePage(stock), nullptr);
  Settle();
  terminal_testing::ActivePage()->SendMessage(WM_CLOSE);
  Settle();
  EXPECT_EQ(terminal::GetAlarmListDialog(), alarms);
  EXPECT_EQ(GetAlarmRunning(), 1);
  EXPECT_EQ(modals.Unexpected(), std::vector<std::string>{});
}

// With the report in front, the alarm's stock is kept up to date by the station only through the
// quote request the frame made for the alarm list: the pages' own requests, which carry the
// status strip's index request of the same requester, must not replace it. Every push's price of
// the stock is met by the alarm, for as long as the station walks it.
TEST_F(SectorAlarmTerminalTest, AlarmsKeepFiringOnEveryPushWithTheReportInFront) {
  ASSERT_TRUE(qs::StartStationForTerminal(station, terminal_testing::StationTree()));
  Start();
  ASSERT_TRUE(WaitFor([] { return terminal_testing::QuotesLoggedIn(); }, 20000));
  ASSERT_NE(terminal_testing::ReportGrid(terminal_testing::ActivePage()), nullptr) << "the start page is no report";
  CodeInfo code{};
  code.wMarketType = 0x1101;
  memcpy(code.szCode, "600009", 6);
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  ASSERT_NE(stock, nullptr);

  // 预警开关 makes the list; its stock breaks an upper price far below any it trades at; the
  // switch turned off and on again asks for the stock.
  Command(ID_ALARM_SWITCH);
  auto* alarms = static_cast<CDlgHQAlarmList*>(terminal::GetAlarmListDialog());
  ASSERT_NE(alarms, nullptr);
  CArray<AlarmRecord, const AlarmRecord&> records;
  AlarmRecord record = CQvAlarmManager::CreateAlarmRecord(stock, stock->m_code);
  record.upper = 0.001;
  records.Add(record);
  alarms->m_alarm.SetRecords(records);
  SetAlarmShowOnHit(0);
  Command(ID_ALARM_SWITCH);
  Command(ID_ALARM_SWITCH);
  ASSERT_EQ(GetAlarmRunning(), 1);

  const int unit = GetPriceUnitOfCode(&stock->m_code);
  // A hit of the stock at the station's price now (a price met before is listed once).
  auto metStationPrice = [&] {
    const double price = (double)qs::StationPrice(terminal_testing::StationTree(), stock->m_code) / unit;
    for (INT_PTR i = 0; i < alarms->m_alarm.m_hits.GetSize(); ++i)
      if (alarms->m_alarm.m_hits[i].price == price && IsSameCode(&alarms->m_alarm.m_hits[i].code, &stock->m_code))
        return true;
    return false;
  };
  int met = 0, pushes = 0;
  for (; pushes < 16; ++pushes) {
    ASSERT_TRUE(station.Push());
    if (!WaitFor(metStationPrice, 4000)) break;
    ++met;
  }
  EXPECT_EQ(met, pushes) << "the alarm stopped after " << met << " pushes (" << alarms->m_alarm.m_hits.GetSize()
                         << " hits)";
  EXPECT_GE(met, 16);
  EXPECT_NE(terminal_testing::ReportGrid(terminal_testing::ActivePage()), nullptr) << "the report left the front";
  EXPECT_EQ(modals.Unexpected(), std::vector<std::string>{});
}

// 选择股票分类 of the sector report (热门板块分析) opens the sector type dialog; the class chosen
// there becomes the report's group.
TEST_F(SectorAlarmTerminalTest, TheSectorReportTakesItsClassFromTheSectorTypeDialog) {
  Start();
  CStockList* list = GetMarketList(0x1100);
  ASSERT_TRUE(list && list->GetCount() > 0);
  ASSERT_NE(terminal::OpenStockKLinePage(list->GetStock(0)), nullptr);
  Settle();
  terminal_testing::ActivePage()->SendMessage(WM_COMMAND, ID_REPORT_HOT_SECTORS, 0);
  Settle();
  auto* report = DYNAMIC_DOWNCAST(CGridBlockReport, terminal_testing::PageGridWindow(terminal_testing::ActivePage()));
  ASSERT_NE(report, nullptr) << "no sector report page";
  // Its first run (offline: over the local store) ends before the class is chosen.
  ASSERT_TRUE(WaitFor([&] { return report->GetResultCount() > 0 && !report->IsQuotePending() && !report->IsRunning(); },
                      20000));
  CStringArray classes;
  ReadIniNames(nullptr, classes, GetSpecialPath(SF_BLOCK) + "block.def", "");
  ASSERT_GE(classes.GetSize(), 2) << "the sample's block.def should hold sector classes";
  const CString wanted = classes[1];

  std::vector<std::string> offered;
  modals.step = [&](HWND dialog, const std::string& caption, int visit) {
    if (caption != "板块类型选择" || visit != 0) return false;
    auto* chooser = static_cast<CBlockSubTypeSelect*>(CWnd::FromHandlePermanent(dialog));
    for (int i = 0; i < chooser->m_list.GetItemCount(); ++i) {
      offered.push_back((LPCSTR)chooser->m_list.GetItemText(i, 0));
      if (chooser->m_list.GetItemText(i, 0) == wanted)
        chooser->m_list.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, IDOK));
    return true;
  };
  // The title bar's 分类, clicked as a user does.
  HWND classButton = nullptr;
  ::EnumChildWindows(
      terminal_testing::ActivePage()->m_hWnd,
      [](HWND child, LPARAM found) -> BOOL {
        if (::GetDlgCtrlID(child) != 10095 || !::IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      (LPARAM)&classButton);
  ASSERT_NE(classButton, nullptr) << "no 分类 on the report's title bar";
  RECT r;
  ::GetClientRect(classButton, &r);
  platform::desktop::ClickClient(classButton, r.right / 2, r.bottom / 2);
  Settle();
  ASSERT_FALSE(offered.empty()) << "no sector type dialog";
  EXPECT_EQ(offered.front(), "全部板块股");
  EXPECT_EQ(std::count(offered.begin(), offered.end(), std::string((LPCSTR)wanted)), 1);
  EXPECT_EQ(report->GetChosenGroup(), wanted);
  EXPECT_EQ(modals.Unexpected(), std::vector<std::string>{});
}

// The sector manager tells its opener the chosen sector's name with "Compile Data" 2, which a page
// frame takes as the window to run the range dialog over: a name reaching a page frame opens
// nothing and is never followed as a window; a window still gets its dialog.
TEST_F(SectorAlarmTerminalTest, APageFrameRunsTheRangeDialogForAWindowButNeverForASectorName) {
  Start();
  CWnd* page = terminal_testing::ActivePage();
  const CString name = "我的测试";
  page->SendMessage(g_nMsgCompileData, 2, (LPARAM)&name);
  Settle();
  EXPECT_TRUE(modals.met.empty()) << modals.Captions().front();
  modals.step = [](HWND dialog, const std::string& caption, int visit) {
    if (caption != "选择范围" || visit != 0) return false;
    ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  page->SendMessage(g_nMsgCompileData, 2, (LPARAM)page);
  Settle();
  EXPECT_EQ(modals.Captions(), std::vector<std::string>{"选择范围"});
  EXPECT_TRUE(modals.Unexpected().empty());
}

// 叠加大盘 in the overlay picker lists both markets' indices and offers the one of the chart's own
// market first.
TEST_F(SectorAlarmTerminalTest, TheOverlayPickerOffersTheIndexOfTheChartsOwnMarketFirst) {
  Start();
  const struct {
    const char* typed;
    const char* offered;
  } cases[] = {{"600009", "上证指数"}, {"000010", "深证成指"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    if (CWnd* view = terminal_testing::PageView(terminal_testing::ActivePage())) view->SetFocus();
    platform::desktop::TypeText(c.typed);
    Settle();
    platform::desktop::PressKey(VK_RETURN);
    Settle();
    CStockInfo* shown = terminal_testing::ActivePage()->GetCurrentStock();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(std::string(shown->m_code.szCode, 6), c.typed);
    std::vector<std::string> rows;
    std::string selected;
    modals.Clear();
    modals.step = [&](HWND dialog, const std::string&, int visit) {
      auto* picker = DYNAMIC_DOWNCAST(CSelectStockDlg, CWnd::FromHandlePermanent(dialog));
      if (!picker || visit != 0) return false;
      for (int i = 0; i < picker->m_stockList.GetItemCount(); ++i) rows.push_back((LPCSTR)picker->m_stockList.GetItemText(i, 0));
      const int item = picker->m_stockList.GetNextItem(-1, LVNI_SELECTED);
      if (item >= 0) selected = (LPCSTR)picker->m_stockList.GetItemText(item, 0);
      ::PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      return true;
    };
    CSelectStockDlg picker(GetMainFrame());
    picker.m_nMode = PICK_OVERLAY;
    picker.DoModal();
    EXPECT_EQ(rows, (std::vector<std::string>{"上证指数", "深证成指"}));
    EXPECT_EQ(selected, c.offered);
  }
}

}  // namespace
