// Command states of the page commands that the frame itself can judge, and the command entry of
// panes, figures and the formula plug-in.
#include "chartbase/CostDistribution.h"
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "localdata/AnswerSaver.h"
#include "market/CommDataManager.h"
#include "mfc/Afx.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace {

// Display switches of the page commands.
enum : DWORD {
  SWITCH_STATE_FULL_SCREEN = 0x100,
  SWITCH_STATE_ADJUSTED = 0x40000,
  SWITCH_STATE_BACKWARD = 0x80000,
  SWITCH_COST_COLOURS = 0x3800000,
};

// Items a frame without a page view still offers.
bool EnabledWithoutPageView(UINT id) {
  static const UINT kIds[] = {28637, 29797, 29894, 29925, 29926, 29928, 29998,
                              30009, 30012, 30013, 30014, 30017, 30045};
  if (id >= 29247 && id <= ID_PERIOD_MENU) return true;
  for (UINT k : kIds)
    if (k == id) return true;
  return false;
}

}  // namespace

namespace {

bool InList(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value) return true;
  return false;
}

// The rules that need the page view's page, type and kind.
bool UpdateFromPageView(CCmdUI* ui, CPageCommandView* cv, bool cutPage) {
  const UINT id = ui->m_nID;
  const int type = cv->GetPageType();
  const int kind = cv->GetPageKind();
  CPublicData* settings = GetPublicData();
  CodeInfo code{};
  const bool haveCode = cv->GetCurrentCode(code) != FALSE;
  switch (id) {
    case ID_TRADING_SYSTEM_BEST:
      ui->Enable(cv->HasCurrentStock());
      return true;
    case ID_EXPORT_FILE:
      ui->Enable((type >= 16 && type <= 40) || InList(type, {96, 105, 117, 153}) || (type >= 130 && type <= 133) ||
                 (type >= 161 && type <= 163));
      return true;
    case ID_PAGING_NONE:
      ui->Enable(cv->GetPagingMode() != -1 && cv->GetPagingMode() != -2);
      return true;
    case ID_PAGING_MODE_0:
    case ID_PAGING_MODE_1:
    case ID_PAGING_MODE_2:
    case ID_PAGING_MODE_3: {
      const int mode = id == ID_PAGING_MODE_0 ? 0 : id == ID_PAGING_MODE_1 ? 1 : id == ID_PAGING_MODE_2 ? 2 : 3;
      ui->SetRadio(cv->GetPagingMode() == mode);
      return true;
    }
    case ID_CROSSHAIR:
      ui->Enable(cutPage && (kind == 4 || kind == 5));
      if (cutPage && (kind == 4 || kind == 5)) ui->SetCheck(settings->TestSwitch(0x200));
      return true;
    case ID_AUTO_SWITCH:
      ui->Enable(cv->HasFigure());
      ui->SetText(cv->IsAutoSwitching() ? "停止自动换页" : "自动换页");
      return true;
    case ID_MULTI_STOCK:
    case ID_MULTI_PERIOD:
      ui->Enable(type != 144);
      return true;
    case ID_BACK:
    case ID_PREVIOUS_PAGE:
      if (!cutPage) ui->Enable(!cv->IsAtFirstLevel());
      return !cutPage;
    case ID_KLINE_RANGE_STATISTICS:
      ui->Enable(type != 144 && kind >= 3 && kind <= 7 && Host<CDialogHost>().HasDialogCommand(ID_KLINE_RANGE_STATISTICS));
      return true;
    case ID_TECH_ANALYSIS:
      ui->Enable(type != 144);
      return true;
    case ID_STOCK_INFO: {
      if (type == 144) {
        ui->Enable(FALSE);
        return true;
      }
      const WORD market = code.wMarketType;
      const bool domestic = (market >= 0x1100 && market <= 0x110F) || (market >= 0x1200 && market <= 0x120F);
      ui->Enable(!domestic || (market & 0xF) != 0);
      return true;
    }
    case ID_STOCK_DETAILS:
      ui->Enable(haveCode && IsDomesticStockMarket(code.wMarketType));
      return true;
    case ID_TICK_CHART:
      if (kind == 3 && cv->HasFigure())
        ui->Enable((cv->GetFirstFigureStyle() & 0x400000) == 0);
      else
        ui->Enable(kind == 4);
      return true;
    case ID_REPLAY:
      ui->Enable(kind >= 3 && kind <= 9);
      return true;
    case ID_FUTURES_DIALOG:
      ui->Enable(kind == 4 || kind == 5);
      return true;
    case ID_STOCK_PAGE_DOMESTIC:
    case ID_STOCK_PAGE_FIRST_DOMESTIC:
    case ID_STOCK_PAGE_SECOND_DOMESTIC:
      ui->Enable(!haveCode || !InList(code.wMarketType & 0xFFF0, {0x1400, 0x1800, 0x2400, 0x2800}));
      return true;
    default:
      break;
  }
  if (id >= 29844 && id <= 29853) {
    ui->SetRadio(cv->GetPeriodIndex() == (int)id - (int)ID_PAGE_REFRESH);
    return true;
  }
  if (id >= 30082 && id <= 30110) {
    ui->Enable(cutPage && (kind == 4 || kind == 5));
    return true;
  }
  if (id >= 29937 && id <= 29947) {
    ui->Enable(kind == 3 || kind == 4 || kind == 15);
    return true;
  }
  return false;
}

}  // namespace

void CQvChildFrame::OnUpdatePageCommand(CCmdUI* ui) {
  const BOOL offered = IsCommandOffered(ui->m_nID);
  // The settings sheet is the same over every page: its entries follow the settings host alone.
  for (UINT sheet : {ID_SETTINGS_SHEET, ID_COLOR_SETTINGS, ID_FONT_SETTINGS, ID_EXTERNAL_PROGRAM_SETTINGS})
    if (ui->m_nID == sheet) return ui->Enable(offered);
  const UINT index = ui->m_nIndex;
  // Grayed before the rules too: an item that builds a menu behind itself moves the index on.
  if (!offered) ui->Enable(FALSE);
  UpdatePageCommandRules(ui);
  if (!offered && ui->m_nIndex == index) ui->Enable(FALSE);
}

void CQvChildFrame::UpdatePageCommandRules(CCmdUI* ui) {
  const UINT id = ui->m_nID;
  // The trading-system test and the formula alarms run in the formula plug-in's own windows (the
  // test's simulation is the plug-in's), which the plug-in of this build does not have.
  if (id == ID_SYSTEM_TEST || id == ID_ALARM_FORMULAS) {
    ui->Enable(FALSE);
    return;
  }
  CView* view = GetDataView();
  const bool pageView = view != nullptr && dynamic_cast<CPageViewLink*>(view) != nullptr;
  if (!pageView && EnabledWithoutPageView(id)) {
    ui->Enable(TRUE);
    return;
  }
  CPublicData* settings = GetPublicData();
  CPageCommandView* cv = dynamic_cast<CPageCommandView*>(view);
  if (cv && cv->UpdateCommand(ui)) return;
  switch (id) {
    case ID_PAGE_TAB_BAR:
      ui->SetCheck(settings->GetCurrentStyle().showTab & 1);
      return;
    case ID_ALARM_SWITCH:
      ui->SetCheck(IsAlarmListListening());
      return;
    case ID_VIEW_MAIN_TOOLBAR:
    case ID_VIEW_DRAW_TOOLBAR:
    case ID_FUNCTION_GROUP_BAR: {
      const int visible = Host<CBarSwitchHost>().IsBarVisible(id);
      if (visible >= 0) ui->SetCheck(visible);
      return;
    }
    case ID_VIEW_TICKER: {
      const int ticker = Host<CBarSwitchHost>().IsTickerVisible(), status = Host<CBarSwitchHost>().IsStatusBarVisible();
      if (ticker >= 0 && status >= 0) {
        ui->SetCheck(status && ticker);
        ui->Enable(status);
      }
      return;
    }
    case ID_VIEW_STATUS: {
      const int status = Host<CBarSwitchHost>().IsStatusBarVisible();
      if (status >= 0) ui->SetCheck(status);
      return;
    }
    case ID_RIGHT_BAR: {
      const int visible = Host<CBarSwitchHost>().IsBarVisible(ID_RIGHT_BAR);
      const BOOL shown = visible >= 0 ? visible : settings->TestSwitch(0x80);
      ui->SetText(shown ? "隐藏右边信息栏" : "显示右边信息栏");
      return;
    }
    default:
      break;
  }
  if (cv && UpdateFromPageView(ui, cv, IsCutPageView(view) != FALSE)) return;
  switch (id) {
    case ID_ADJUST_BACKWARD:
      ui->SetCheck(settings->TestSwitch(SWITCH_STATE_BACKWARD));
      return;
    case ID_ADJUST_NONE:
      ui->SetCheck(!settings->TestSwitch(SWITCH_STATE_ADJUSTED));
      return;
    case ID_ADJUST_FORWARD:
      ui->SetCheck(settings->TestSwitch(SWITCH_STATE_ADJUSTED) && !settings->TestSwitch(SWITCH_STATE_BACKWARD));
      return;
    case ID_FULL_SCREEN:
      ui->SetText(settings->TestSwitch(SWITCH_STATE_FULL_SCREEN) ? "关闭全屏显示\tALT+ENTER" : "全屏显示\tALT+ENTER");
      return;
    case ID_DISCONNECT: {
      BOOL connected = FALSE;
      for (int c = 1; c <= 6 && !connected && GetCommManager(); ++c) connected = GetCommManager()->GetConnectedLink(c) != nullptr;
      ui->Enable(connected);
      return;
    }
    case ID_SHSZ_TYPE_MENU:
      BuildShSzTypeMenu(ui);
      return;
    case ID_FUTURES_SECTOR_MENU:
      BuildFuturesSectorMenu(ui);
      return;
    case ID_MARKET_MENU:
      BuildMarketMenus(ui);
      return;
    case ID_HK_TYPE_MENU:
      BuildHkTypeMenu(ui);
      return;
    case ID_TREND_CHART:
      ui->Enable(pageView);
      return;
    case ID_STOCK_PAGE_DOMESTIC:
    case ID_STOCK_PAGE_FIRST_DOMESTIC:
    case ID_STOCK_PAGE_SECOND_DOMESTIC:
    case ID_EXPORT_FILE:
      // Judged on the page's code and type, which only a page view knows.
      if (!pageView) ui->Enable(FALSE);
      return;
    default:
      break;
  }
  // Every other page command: on a cut-page view only the K-line pages offer it.
  // (Ids with rules of their own returned above; the sub-menus and the zoom item are the views'.)
  // The sector, picker and alarm dialogs serve every page: the batch dialog lists a report's rows.
  // So do the stock selections: they run over a stock range, not the page's chart, and their result
  // is a report (grayed over a report, the tool bar's 条件选股 was a button that did nothing).
  const bool anyPage = InList((int)id, {ID_SECTOR_CALCULATION, ID_ALARM_SWITCH, ID_ALARM_SETTINGS, ID_ALARM_LIST,
                                        ID_SELECT_STOCK, ID_SELECT_RANGE, ID_ADD_TO_SECTOR, ID_SET_OWN_SECTOR,
                                        ID_BATCH_ADD_TO_SECTOR, ID_SECTOR_MEMBERSHIP}) ||
                       // The stock calculator and the password change know nothing of the page.
                       InList((int)id, {ID_STOCK_CALCULATOR, ID_CHANGE_PASSWORD}) ||
                       // Connecting to the quote server is the program's, whatever page is in front.
                       id == ID_CONNECT ||
                       // Nor do the other calculators and the tool windows of brokers, companies and options.
                       InList((int)id, {ID_FUTURES_CALCULATOR, ID_PROFIT_LOSS_CALCULATOR, ID_BROKER_TRACKING,
                                        ID_JOINT_ANALYSIS, ID_HK_OPTIONS}) ||
                       (id >= ID_SELECT_CONDITION && id <= ID_SELECT_PLUGIN) ||
                       // The analysis reports run over markets too: every page opens them.
                       InList((int)id, {ID_REPORT_INDICATOR_RANK, ID_REPORT_HOT_SECTORS, ID_REPORT_STRENGTH}) ||
                       (id >= ID_INTERVAL_CHANGE && id <= ID_INTERVAL_SWING) ||
                       // The formula manager edits formulas, and the server monitor watches the data
                       // server, whatever page is in front.
                       id == ID_FORMULA_MANAGER || id == ID_SERVER_MONITOR || id == ID_SERVER_CURVE_MONITOR ||
                       // 时间股票设置 and its neighbours go to the analysis page's report.
                       (id >= ID_ANALYSIS_FORMULA && id <= ID_ANALYSIS_STRENGTH) ||
                       id == ID_ANALYSIS_REPORT_FOURTH || id == ID_ANALYSIS_REPORT_FIFTH ||
                       // Downloads, data maintenance and the update check are the program's, not the page's.
                       InList((int)id, {ID_DATA_DOWNLOAD, ID_DATA_MAINTENANCE, ID_AUTO_UPDATE}) ||
                       // The broker's reservations and research-report search are the service's,
                       // whatever page is in front.
                       id == ID_INFO_PROVIDER_SETTINGS || id == ID_RESEARCH_SEARCH ||
                       // The program's icon and the arbitrage formula of two instruments neither.
                       id == ID_CHANGE_ICON || id == ID_ARBITRAGE_ANALYSIS;
  const bool ownRule = anyPage || InList((int)id, {29858, 29881, 29883, 29974, 30036, 30037, 30047});
  if (cv && IsCutPageView(view) && id >= ID_PAGE_COMMAND_FIRST && id <= ID_PAGE_COMMAND_LAST && !ownRule) {
    const int kind = cv->GetPageKind();
    // 区间统计 (the day's trades) is the stock's intraday page's too, 信息地雷 (Shift+Enter there
    // too) every intraday page's: a stock's (3) or an index's (6, 7, 9).
    const bool intraday = kind == 3 || kind == 6 || kind == 7 || kind == 9;
    ui->Enable(kind == 4 || kind == 5 || (id == ID_INTERVAL_STATISTICS && kind == 3) || (id == ID_INFO_TAB_BAR && intraday));
    if (id == ID_PAN_PAGE) ui->SetCheck(cv->IsPanning());
  }
}

int CQvChildFrame::ExecuteCommand(UINT id, void* argument) {
  if (id == ID_DAYS_TODAY) {
    const int key = (int)(INT_PTR)argument;
    CPublicData* settings = GetPublicData();
    if (key == 27) {
      // Esc: the moving cost-distribution settings, unless the first colour set is chosen.
      if (!settings->TestSwitch(0x800000)) Host<CDialogHost>().RunDialogCommand(29858, this);
      return 1;
    }
    if (key >= 57 && key <= 59) {
      static const DWORD kColourSets[] = {0x800000, 0x1000000, 0x2000000};
      settings->RemoveSwitches(SWITCH_COST_COLOURS, 0);
      settings->AddSwitches(kColourSets[key - 57], 0);
      RebuildColorSteps();
    }
    if (CView* view = GetDataView()) view->Invalidate(FALSE);
    return 1;
  }
  if (id == 3089) {
    // The K-line data editor's bars go to the after-hours store of the local-disk link.
    const KLineEditRecord* record = static_cast<const KLineEditRecord*>(argument);
    if (!record || !GetLocalDiskLinkHandle()) return 0;
    if (!record->bars || record->count <= 0 || record->count > KLineEditRecord::kMaxBars) return 0;
    SaveAfterHoursData(&record->block, record->bars, record->count);
    return 1;
  }
  if (id == 3344) return 0;
  if (!argument) return 0;
  // A formula name (NUL-terminated within 12 bytes) and its kind byte at offset 12.
  char* name = static_cast<char*>(argument);
  char text[13] = {};
  memcpy(text, name, 12);
  const int kind = (BYTE)name[12];
  if (!FindFormula(text, kind)) {
    CString undefined;
    if (!undefined.LoadString(30658) || undefined.IsEmpty()) undefined = "-公式未定义";
    CString cut(text);
    int at = cut.Find(undefined);
    if (at < 0) return 0;
    cut = cut.Left(at);
    memset(name, 0, 12);
    memcpy(name, (LPCSTR)cut, cut.GetLength());
    if (!FindFormula(cut, kind)) return 0;
  }
  // Copying data is done by the caller; the others are the formula plug-in's.
  if (id == ID_KLINE_COPY_DATA) return 1;
  static const struct {
    UINT id;
    WORD code;
  } kRequests[] = {{ID_KLINE_INDICATOR_NOTES, 0x0200}, {ID_KLINE_INDICATOR_PARAMS, 0x0300}, {ID_KLINE_EDIT_FORMULA, 0x0100}, {ID_KLINE_NEW_FORMULA, 0x0F00}};
  for (const auto& request : kRequests) {
    if (request.id != id) continue;
    FormulaPluginRequest plugin;
    plugin.code = request.code;
    plugin.title = name;
    plugin.owner = this;
    Host<CFormulaPluginHost>().OpenFormulaPlugin(plugin);
  }
  return 0;
}
