// The page commands 29794-30294 of the page menus, tool bars and accelerators: display switches,
// price adjustment, simulated keys to the page view, layout units, the formula plug-in's
// requests, the own sector, alarms and the connection. Dialogs and pages of other folders are
// opened by the main frame's command host.
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/SectorLists.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "formula/StockItemInfo.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "market/ClassTables.h"
#include "market/CommDataManager.h"
#include "market/CommSiteSettings.h"
#include "market/PageFrameState.h"
#include "market/Records.h"
#include "mfc/Afx.h"
#include "mfc/FileDialog.h"
#include "pageframe/FrameServices.h"
#include "pageframe/InitPacket.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "uikit/CatchScreenDlg.h"
#include "uikit/MemoBrowser.h"
#include "resources/Resource.h"

namespace {

// Nonzero only while SendSimulated is inside its SendMessage call. IsSimulatedInput reads it so a
// view handling the message can tell the frame's input from the user's.
int g_simulatedInput = 0;

// Display switches (first word) and the adjustment choice (second word).
enum : DWORD {
  SWITCH_RIGHT_BAR = 0x80,
  SWITCH_FULL_SCREEN = 0x100,
  SWITCH_CROSSHAIR = 0x200,
  SWITCH_ADJUSTED = 0x40000,
  SWITCH_BACKWARD = 0x80000,
  SWITCH_RIGHT_BAR_MIRROR = 0x20000000,
  // These bits belong to the second word, so their values may repeat those of the first: 0x40000
  // is SWITCH_ADJUSTED in one word and OPTION_BACKWARD in the other. AddSwitches and
  // RemoveSwitches take the two words as separate arguments, and swapping them would change a
  // different setting without any compile error.
  OPTION_FORWARD = 0x20000,
  OPTION_BACKWARD = 0x40000,
};

// Keys the toolbar buttons stand for.
struct SimulatedKey {
  UINT id;
  UINT key;
  // Goes to the view unchanged as the lParam of WM_KEYDOWN; it is not built from a repeat count
  // and scan code as a real key press would be.
  LPARAM lParam;
  bool anyPageView;  // also on page views that are no cut-page view
};
// OnPageCommand stops at the first row with the id, so an id belongs here once. Several ids may
// share a key: both delete commands send VK_DELETE, but ID_DELETE_OVERLAY also reaches a data view
// that is no cut-page view.
constexpr SimulatedKey kSimulatedKeys[] = {
    {ID_DELETE_SIGNALS_AND_OVERLAYS, VK_DELETE, 0, false},
    {ID_DELETE_OVERLAY, VK_DELETE, 0, true},
    {ID_CHART_ZOOM_IN, VK_UP, 0, false},
    {ID_CHART_ZOOM_OUT, VK_DOWN, 0, false},
    {ID_CHART_LEFT, VK_LEFT, 0, false},
    {ID_CHART_RIGHT, VK_RIGHT, 0, false},
    {ID_CHART_PAGE_UP, VK_PRIOR, 0, false},
    {ID_CHART_PAGE_DOWN, VK_NEXT, 0, false},
    {ID_STOCK_INFO, VK_F10, 0x1000, false},
    {ID_ENTER_KEY, VK_RETURN, 0, true},
    {ID_HISTORY_REPLAY, VK_RETURN, 0, false},
};

// The formula plug-in's requests of the commands.
struct PluginCommand {
  // Inclusive range of command ids served by the row; a single command has the same id in both
  // fields.
  UINT first, last;
  WORD code;
  LPCSTR title;
  DWORD flags;
  // When true the request carries this frame as its owner; otherwise the owner is null.
  bool ownerFrame;
  bool jobSlot;
};
// Read by both IsCommandOffered and OnPageCommand, so a new row is enabled and run without further
// code. Rows may share a request code: 0x0711 serves two commands that differ in title and flags.
// Ranges must not overlap, since the first match ends the search.
constexpr PluginCommand kPluginCommands[] = {
    {ID_FORMULA_PLUGIN_MAIN, ID_FORMULA_PLUGIN_MAIN, 0x0B00, nullptr, 0, false, false},
    {ID_CHOOSE_INDICATOR, ID_CHOOSE_INDICATOR, 0x0701, "请选择技术指标", 0, true, false},
    {ID_CHOOSE_INDICATOR_BAR, ID_CHOOSE_INDICATOR_BAR, 0x0711, "请选择技术指标", 0, true, false},
    {ID_FINANCE_INDICATOR_SWITCH, ID_FINANCE_INDICATOR_SWITCH, 0x0711, "请选择财务指标", 0x10000000, true, false},
    {ID_TRADING_SYSTEM_SIGNALS, ID_TRADING_SYSTEM_SIGNALS, 0x0704, "交易系统指示", 0, true, false},
    {ID_COLOUR_KLINE_SIGNALS, ID_COLOUR_KLINE_SIGNALS, 0x0708, "五彩K线指示", 0, true, false},
    {ID_SYSTEM_SIGNALS, ID_SYSTEM_SIGNALS, 0x070E, "系统指示", 0, true, false},
    {ID_SELECT_CONDITION, ID_SELECT_PLUGIN, 0x0900, nullptr, 0, true, true},
    {ID_SYSTEM_TEST, ID_SYSTEM_TEST, 0x0950, nullptr, 0, false, true},
    {ID_TRADING_SYSTEM_BEST, ID_TRADING_SYSTEM_BEST, 0x0960, nullptr, 0, false, true},
    {ID_FORMULA_FIND, ID_FORMULA_FIND, 0x0D00, nullptr, 0, false, false},
    {ID_ALARM_FORMULAS, ID_ALARM_FORMULAS, 0x0E00, nullptr, 0, false, true},
};

// Dialogs and tool windows of other folders; the host opens them.
constexpr UINT kDialogCommands[] = {ID_MEMO_BOOK, ID_JOINT_ANALYSIS, ID_SECTOR_CALCULATION, ID_HTML_DIALOG,
                                    ID_STOCK_CALCULATOR, ID_FUTURES_CALCULATOR, ID_SELECT_STOCK,
                                    ID_OVERLAY_STOCK, ID_SELECT_RANGE, ID_INTERVAL_REPORT,
                                    ID_INTERVAL_REPORT_PAGE, ID_BATCH_DOWNLOAD, ID_CHANGE_ICON,
                                    ID_BROKER_TRACKING, ID_INDEX_USER_DEFINE, ID_ARBITRAGE_ANALYSIS,
                                    ID_PROFIT_LOSS_CALCULATOR, ID_HK_OPTIONS, ID_INTERVAL_STATISTICS,
                                    ID_INFO_PROVIDER_SETTINGS, ID_REPLAY, ID_FUTURES_DIALOG, ID_ADD_TO_SECTOR,
                                    ID_SET_OWN_SECTOR, ID_BATCH_ADD_TO_SECTOR, ID_SECTOR_MEMBERSHIP,
                                    ID_DATA_DOWNLOAD, ID_DATA_MAINTENANCE, ID_INFO_DOWNLOAD, ID_ADVANCED_ADJUST,
                                    ID_FINANCE_EXRIGHTS_DATA, ID_SERVER_MONITOR,
                                    ID_SERVER_CURVE_MONITOR, ID_RESEARCH_SEARCH};
// Commands of the page menus and of the frame's other ranges whose dialog (or settings sheet,
// popup of a figure, information window) only the host can open.
constexpr UINT kHostDialogCommands[] = {ID_DEFINE_PAGE, ID_SETTINGS_SHEET, ID_COLOR_SETTINGS, ID_FONT_SETTINGS,
                                        ID_CHANGE_PASSWORD, ID_DAILY_TIPS, ID_EXTERNAL_PROGRAM_SETTINGS,
                                        ID_SERVER_SCREENING, ID_SCREEN_CAPTURE, ID_REPORT_FIELD_GROUPS,
                                        ID_AH_COMPARISON, ID_SEND_FEEDBACK, ID_STAR_FIELD_PARAMETERS,
                                        ID_DATA_MENU_FIRST, ID_DATA_MENU_SECOND, ID_PERIOD_MENU,
                                        ID_INFO_PROVIDER, ID_INFO_SEARCH, ID_INFO_FAVOURITES, ID_INFO_MODULE, ID_INFO_MANAGE,
                                        ID_LIVE_COMMENTARY, ID_INFO_PUBLISH, ID_PAGE_NEW, ID_PAGE_SAVE_AS,
                                        ID_PAGE_OPEN};
// Commands that open the system settings sheet (the settings host runs them).
constexpr UINT kSettingsSheetCommands[] = {ID_DEFINE_PAGE, ID_SETTINGS_SHEET, ID_COLOR_SETTINGS, ID_FONT_SETTINGS,
                                           ID_EXTERNAL_PROGRAM_SETTINGS};
// Pages the commands open with the page's stocks.
constexpr UINT kPageCommands[] = {ID_MULTI_STOCK, ID_MULTI_PERIOD, ID_OWN_SECTOR_COMBINATION,
                                  ID_TWO_STOCK_COMPARISON, ID_REPORT_INDICATOR_RANK, ID_TRADING_SYSTEM_REVIEW,
                                  ID_REPORT_HOT_SECTORS, ID_REPORT_STRENGTH, ID_INTERVAL_CHANGE,
                                  ID_INTERVAL_TURNOVER, ID_INTERVAL_VOLUME_RATIO, ID_INTERVAL_SWING,
                                  ID_INTERVAL_FORMULA, ID_ANALYSIS_FORMULA, ID_ANALYSIS_DATE_RANGE,
                                  ID_ANALYSIS_STRENGTH, ID_ANALYSIS_REPORT_FOURTH, ID_ANALYSIS_REPORT_FIFTH,
                                  ID_DATA_SEARCH_PAGE};
// Ids of the menus and tool bars that do nothing here: the menus give most of them no text;
// 29877 only offers its item, and 30112-30120 and 30122 go to the display settings' command
// hook, which takes no action for them.
constexpr UINT kNoOps[] = {29795, 29805, 29807, 29816, 29817, 29819, 29877,
                           29931, 29932, 30018, 30035, 30052, 30056, 30112, 30113,
                           30114, 30115, 30116, 30117, 30118, 30119, 30120, 30122};

// The array length is deduced from the argument, so the id lists above can grow without a count to
// maintain.
template <size_t N>
bool Listed(const UINT (&ids)[N], UINT id) {
  for (UINT k : ids)
    if (k == id) return true;
  return false;
}

// Gives null both for a null view and for a view that does not implement the command interface;
// callers therefore test the result before each use.
CPageCommandView* CommandViewOf(CView* view) { return dynamic_cast<CPageCommandView*>(view); }

// A key or mouse message the view takes for the user's, marked as the frame's.
LRESULT SendSimulated(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A missing or already destroyed window is skipped with result 0, so callers may pass the view
  // they found without testing it first.
  if (!window || !::IsWindow(window->m_hWnd)) return 0;
  g_simulatedInput = 1;
  // The message has to be sent, not posted: SendMessage returns after the view has handled it, so
  // the flag covers exactly that handling. A posted message would arrive when the flag is already
  // back to 0.
  const LRESULT result = window->SendMessage(message, wParam, lParam);
  g_simulatedInput = 0;
  return result;
}

CPublicData* Settings() { return GetPublicData(); }
// Tests the second word, where the OPTION_ bits live; the SWITCH_ bits are tested with TestSwitch.
BOOL Option(DWORD bit) { return Settings()->TestSwitch2(bit); }

}  // namespace

// Returns the button id from MessageBox. Without a main window the box is shown with no owner
// instead of failing.
int CDialogHost::Ask(LPCSTR text, LPCSTR caption, UINT type) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
}

// Decides whether a menu or tool bar entry is enabled by asking the host role that would run it.
// The tests go from special to general and the first match answers, so their order matters: all
// ids of kSettingsSheetCommands are also in kHostDialogCommands and must reach the settings role
// first. An id that matches nothing is offered.
BOOL CQvChildFrame::IsCommandOffered(UINT id) {
  if (!Host<CBarSwitchHost>().CanRunCommand(id)) return FALSE;
  // Needs its own test because the formula manager has no row in kPluginCommands; OnPageCommand
  // opens it through OpenFormulaCompile.
  if (id == ID_FORMULA_MANAGER) return Host<CFormulaPluginHost>().HasFormulaPlugin();
  for (const PluginCommand& plugin : kPluginCommands)
    if (id >= plugin.first && id <= plugin.last) return Host<CFormulaPluginHost>().HasFormulaPlugin();
  // The enable check asks the role that runs the command.
  if (Listed(kSettingsSheetCommands, id)) return Host<CSettingsHost>().HasSettingsSheet();
  // Has to stand before the next test: the id is also in kHostDialogCommands, where the dialog
  // role would be asked instead of the page registry.
  if (id == ID_PAGE_OPEN) return Host<CPageRegistryHost>().HasOpenPageDialog();
  if (Listed(kDialogCommands, id) || Listed(kHostDialogCommands, id) || (id >= ID_COLOR_TEMPLATE_FIRST && id <= ID_FONT_TEMPLATE_LAST))
    return Host<CDialogHost>().HasDialogCommand(id);
  if (Listed(kPageCommands, id) || id == ID_DEFAULT_PAGE) return Host<CPageRegistryHost>().HasPageCommand(id);
  if (id == ID_SECTOR_HOT_SPOTS || id == ID_FORUM_PAGE) return Host<CPageTemplateHost>().HasTemplate((int)id);
  // The settings sheet of the figure-option commands without a page view.
  if (id == ID_COMMON_INDICATORS && !GetCutPageView()) return Host<CSettingsHost>().HasSettingsSheet();
  // "设置显示字段..." runs the grid's column-group command: offered when the grid offers it.
  if (id == ID_SHOWN_FIELDS) {
    CPageCommandView* commands = CommandViewOf(GetCutPageView());
    CWnd* grid = commands ? commands->GetGridWindow() : nullptr;
    if (!grid || !::IsWindow(grid->m_hWnd)) return FALSE;
    // The probe runs the grid's own update handler for command 27442, the one OnPageCommand sends
    // for ID_SHOWN_FIELDS. With TRUE as the second argument, MFC disables the probe when the grid
    // has no handler for the command, so the entry is then greyed as well.
    CTestCmdUI probe;
    probe.m_nID = 27442;
    probe.DoUpdate(grid, TRUE);
    return probe.m_bEnabled;
  }
  return TRUE;
}

// One handler serves many entries; the id inside the CCmdUI selects the rule.
void CQvChildFrame::OnUpdateOfferedCommand(CCmdUI* ui) { ui->Enable(IsCommandOffered(ui->m_nID)); }

// Opens a template page and hands it the stock item selected on this page. The item is read before
// the new page opens, and is passed on only if this page had one; without it the new page keeps
// its own content.
void CQvChildFrame::OpenTemplateWithItem(int templateId, UINT command) {
  CPageCommandView* own = dynamic_cast<CPageCommandView*>(GetCutPageView());
  StockItemInfo item;
  item.Clear();
  const BOOL haveItem = own && own->GetCurrentItem(item);
  CWnd* opened = Host<CPageTemplateHost>().OpenTemplatePage(templateId, TRUE);
  // The host may return nothing or a window of another class; the cast below is valid only after
  // this check.
  if (!opened || !opened->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) return;
  auto* frame = static_cast<CQvChildFrame*>(opened);
  CPageCommandView* view = dynamic_cast<CPageCommandView*>(frame->GetCutPageView());
  if (!view) return;
  if (haveItem) view->TakeItem(item, command);
  // This template only gets a new layout; it is neither activated nor asked for data here. For the
  // others, TakeItem has run before RequestPageData, so the request is made with the item already
  // handed over.
  if (templateId == 28497) {
    view->RefreshLayout();
    return;
  }
  frame->ActivateFrame(-1);
  frame->RequestPageData();
}

void CQvChildFrame::ShowHkTypePopup() {
  CMenu popup;
  if (!popup.CreatePopupMenu()) return;
  // An empty popup is not shown. The menu belongs to this method and is destroyed below, which
  // works because TrackPopupMenu returns only after the menu has closed. The frame is the owner
  // and so receives the chosen entry as WM_COMMAND.
  if (FillHkTypePopup(&popup) && popup.GetMenuItemCount() > 0) Host<CDialogHost>().TrackPopupAtCursor(&popup, this);
  popup.DestroyMenu();
}

// Handles the memo book and the screen capture itself and returns FALSE for other ids.
// HasDialogCommand must name the same ids, otherwise an entry is enabled that does nothing, or
// greyed although it would work.
BOOL CDialogHost::RunDialogCommand(UINT id, CQvChildFrame* frame) {
  if (id == ID_MEMO_BOOK) {
    // Without a frame or a current stock the memo browser gets a null code rather than being
    // refused.
    CStockInfo* stock = frame ? frame->GetCurrentStock() : nullptr;
    return ShowMemoBrowser(frame, stock ? &stock->m_code : nullptr, 0, false) != nullptr;
  }
  if (id == ID_SCREEN_CAPTURE) {
    CCatchScreenDlg capture(frame);
    capture.DoModal();
    return TRUE;
  }
  return FALSE;
}

BOOL CDialogHost::HasDialogCommand(UINT id) {
  if (id == ID_MEMO_BOOK) return CanShowMemoBrowser();
  return id == ID_SCREEN_CAPTURE;
}

void CDialogHost::TrackPopupAtCursor(CMenu* popup, CWnd* owner) {
  CPoint at;
  ::GetCursorPos(&at);
  // The coordinates are screen coordinates, as GetCursorPos delivers them and TrackPopupMenu
  // expects them; no conversion to the owner's client area is needed.
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
}

CString CDialogHost::ChooseOpenFile(LPCSTR filter) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
  // A cancelled dialog gives an empty string, so callers test for empty rather than for an error
  // code.
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

BOOL IsSimulatedInput() { return g_simulatedInput != 0; }

// Runs a page command. The id tables are searched first, then the switch handles single commands,
// then the id ranges follow, and what remains may go to the page view as WM_COMMAND. Each match
// returns, so an id placed in a table never reaches a case of the switch. pageView, anyView and
// commands can each be null, and the branches test them or pass them to SendSimulated, which
// accepts null.
void CQvChildFrame::OnPageCommand(UINT id) {
  CView* pageView = GetCutPageView();
  CView* anyView = GetDataView();
  CPageCommandView* commands = CommandViewOf(pageView);
  CPublicData* settings = Settings();

  if (Listed(kNoOps, id)) return;
  if (id == ID_INFO_TAB_BAR) {
    Host<CPageBarHost>().ToggleInfoTabBar(this);
    return;
  }
  for (const SimulatedKey& key : kSimulatedKeys) {
    if (key.id != id) continue;
    // GetDataView can return a view that is no cut-page view, which is what anyPageView permits;
    // the other keys are dropped when there is no cut-page view.
    SendSimulated(key.anyPageView ? anyView : pageView, WM_KEYDOWN, key.key, key.lParam);
    return;
  }
  for (const PluginCommand& plugin : kPluginCommands) {
    if (id < plugin.first || id > plugin.last) continue;
    // The frame is sent this message before the plug-in opens, and SendMessage waits until it has
    // been handled.
    if (id == ID_ALARM_FORMULAS) SendMessage(g_nMsgCompileData, 1, 0);
    FormulaPluginRequest request;
    request.code = plugin.code;
    request.title = plugin.title;
    request.flags = plugin.flags;
    request.owner = plugin.ownerFrame ? this : nullptr;
    request.jobSlot = plugin.jobSlot;
    Host<CFormulaPluginHost>().OpenFormulaPlugin(request);
    // After the selection commands the keyboard focus goes to the view of the page frame that is
    // active now, which need not be this one.
    if (id >= ID_SELECT_CONDITION && id <= ID_SELECT_PLUGIN)
      if (CQvChildFrame* active = GetActivePageFrame()) active->SetFocusToView();
    return;
  }
  if (Listed(kDialogCommands, id)) {
    Host<CDialogHost>().RunDialogCommand(id, this);
    return;
  }
  if (Listed(kPageCommands, id)) {
    Host<CPageRegistryHost>().OpenPageCommand(id, this);
    return;
  }
  if (id == ID_HK_TYPE_MENU) {
    ShowHkTypePopup();
    return;
  }

  switch (id) {
    case ID_DEFINE_PAGE:
      ShowSystemSettingsSheet(this, 10091);
      return;
    case ID_SETTINGS_SHEET:
      ShowSystemSettingsSheet(this, 10021);
      return;
    case ID_COLOR_SETTINGS:
      ShowSystemSettingsSheet(this, 130);
      return;
    case ID_FONT_SETTINGS:
      ShowSystemSettingsSheet(this, 30853);
      return;
    case ID_VIEW_MAIN_TOOLBAR:
    case ID_VIEW_DRAW_TOOLBAR:
    case ID_VIEW_STATUS:
    case ID_FUNCTION_GROUP_BAR:
      Host<CBarSwitchHost>().ToggleBar(id);
      return;
    case ID_VIEW_TICKER: {
      const int shown = Host<CBarSwitchHost>().ToggleTicker();
      // A negative result from ToggleTicker leaves the profile untouched. Otherwise 5 is stored
      // for a shown ticker and 0 for a hidden one.
      if (shown >= 0) WriteProfileInt("system", "滚动条是否显示", shown ? 5 : 0, GetAppProfilePath());
      return;
    }
    case ID_CROSSHAIR:
      if (settings->TestSwitch(SWITCH_CROSSHAIR))
        settings->RemoveSwitches(SWITCH_CROSSHAIR, 0);
      else
        settings->AddSwitches(SWITCH_CROSSHAIR, 0);
      // The switch is changed first so that the refreshed page is drawn with the new setting.
      RefreshPage();
      return;
    case ID_PAGE_TAB_BAR:
      settings->GetCurrentStyle().SetShowTab(-1);
      Host<CBarSwitchHost>().DestroyPageTabBar();
      return;
    case ID_AUTO_SWITCH:
      if (commands) commands->SetAutoSwitchTimer(!commands->IsAutoSwitching());
      return;
    case ID_RIGHT_BAR: {
      // The entry reads 隐藏 while the bar is up and does what it reads: the bar's own layout
      // clears the switch bit when it opens, so the bit alone would turn it the wrong way.
      const int visible = Host<CBarSwitchHost>().IsBarVisible(ID_RIGHT_BAR);
      // The visible state wins and the switch is used only when the host answers with a negative
      // value. With the bar up (1) the result is off even if the bit is already clear; with it
      // hidden (0) the result is on; with -1 the stored bit is inverted.
      const BOOL on = !(visible >= 0 ? visible : settings->TestSwitch(SWITCH_RIGHT_BAR));
      if (on)
        settings->AddSwitches(SWITCH_RIGHT_BAR | SWITCH_RIGHT_BAR_MIRROR, 0);
      else
        settings->RemoveSwitches(SWITCH_RIGHT_BAR | SWITCH_RIGHT_BAR_MIRROR, 0);
      // Sent after both bits are updated; the first argument is 0x80 when the bar is turned on and
      // 0 when it is turned off.
      if (commands) commands->NotifyRightColumn(on ? SWITCH_RIGHT_BAR : 0, 1, 0);
      return;
    }
    case ID_FULL_SCREEN:
      ToggleFullScreen();
      return;
    case ID_CONNECT: {
      // The user's 连接主站 with no quote server in the settings: say so, instead of trying in silence.
      CStringArray servers;
      if (CCommSiteSettings().ListClassServers(servers, COMM_CLASS_QUOTES) == 0) {
        Host<CDialogHost>().Ask("没有设置行情主站，请在通讯设置中添加主站后再连接。", "提示", MB_ICONEXCLAMATION);
        return;
      }
      ReconnectQuotesSite();
      return;
    }
    case ID_RECONNECT:
      ReconnectQuotesSite();
      return;
    case ID_DISCONNECT:
      ResetConnections();
      return;
    case ID_FORMULA_MANAGER: {
      Host<CFormulaPluginHost>().OpenFormulaCompile(m_hWnd);
      // Takes the keyboard focus back to the main window once OpenFormulaCompile has returned.
      if (CWnd* main = AfxGetMainWnd()) main->SetFocus();
      return;
    }
    case ID_BACK:
    case ID_PREVIOUS_PAGE:
      // A menu page goes back by handling Escape itself. On other pages ID_BACK uses the view's
      // HostBack, while ID_PREVIOUS_PAGE switches the MDI child: WM_MDINEXT with a null window
      // starts from the active child, and the nonzero lParam selects the previous one.
      if (anyView && IsViewKind(anyView, PageViewKind::MenuPage)) {
        SendSimulated(anyView, WM_KEYDOWN, VK_ESCAPE, 0);
      } else if (commands) {
        if (id == ID_BACK) {
          commands->HostBack(1);
        } else if (CMDIFrameWnd* main = GetMDIFrame()) {
          ::SendMessage(main->m_hWndMDIClient, WM_MDINEXT, 0, 1);
        }
      }
      return;
    case ID_UPDATE_CHECK:
    case ID_AUTO_UPDATE:
      Host<CProgramUpdateHost>().MarkUpdateCheckAsked();
      Host<CProgramUpdateHost>().StartUpdateCheck();
      return;
    case ID_DAILY_TIPS:
      Host<CDialogHost>().ShowDailyTips();
      return;
    case ID_COMM_SETTINGS:
      ResetCommOptions();
      return;
    case ID_RESTORE_DEFAULT_TEMPLATES:
      RestoreDefaultTemplates();
      return;
    case ID_MAIN_MENU_PAGE:
      Host<CPageTemplateHost>().OpenTemplatePage(30121, TRUE);
      return;
    case ID_REINITIALISE_DATA:
      ReinitialiseData();
      return;
    case ID_TRANSPORT_OPTION: {
      CCommLink* link = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
      // The link may be missing or exist without a handle; both cases are reported to the user as
      // a broken connection.
      if (link && link->HasHandle()) {
        link->SetCommOptions(5, m_hWnd);
      } else {
        Host<CDialogHost>().Ask("与服务器的连接已断开", "提示", MB_ICONEXCLAMATION);
      }
      return;
    }
    case ID_CHANGE_PASSWORD:
      ChangePassword();
      return;
    case ID_SWITCH_TYPE:
      if (anyView && IsViewKind(anyView, PageViewKind::Report)) SendSimulated(anyView, WM_KEYDOWN, VK_TAB, 0);
      return;
    case ID_PAN_PAGE:
      if (pageView) pageView->SendMessage(0x465, 0x8000, 0);
      return;
    case ID_BOX_CLICK_FIRST:
    case ID_BOX_CLICK_SECOND:
    case ID_BOX_CLICK_THIRD:
    case ID_BOX_CLICK_LAST: {
      // Indexed by the distance from ID_BOX_CLICK_FIRST, so the four ids must stay consecutive and
      // in this order: the first sends 4, the second 5, the third 2 and the last 3. The value
      // travels as the wParam of the double click.
      static const WPARAM kButtons[] = {4, 5, 2, 3};
      if (!commands) return;
      // The linked view is preferred and the table window is the fallback. If neither exists,
      // SendSimulated receives null and nothing happens.
      CWnd* target = commands->GetLinkedView();
      if (!target) target = commands->GetTableWindow();
      SendSimulated(target, WM_LBUTTONDBLCLK, kButtons[id - ID_BOX_CLICK_FIRST], 0);
      return;
    }
    case ID_BOX_INSERT_LEFT:
    case ID_BOX_INSERT_RIGHT:
      if (commands) commands->SplitCurrentBoxColumns(id == ID_BOX_INSERT_LEFT ? 1 : 0);
      return;
    case ID_BOX_INSERT_ABOVE:
    case ID_BOX_INSERT_BELOW:
      if (commands) commands->SplitCurrentBoxRows(id == ID_BOX_INSERT_ABOVE ? 1 : 0);
      return;
    case ID_BOX_REMOVE:
      if (commands) commands->RemoveCurrentBox();
      return;
    case ID_BOX_ZOOM:
      if (commands) commands->SplitCurrentBoxColumns(ID_BOX_ZOOM);
      return;
    case ID_BOX_MAXIMIZE:
      if (commands) commands->MaximizeBox();
      return;
    case ID_BOX_SPLIT_COLUMNS:
    case ID_BOX_SPLIT_ROWS:
      if (commands) commands->SplitEvenly(id == ID_BOX_SPLIT_COLUMNS ? 2 : 1);
      return;
    case ID_QUOTE_AXIS_10_PERCENT:
      if (commands) commands->QuoteFigureCommand(ID_QUOTE_AXIS_10_PERCENT, 2);
      return;
    case ID_PAGE_REFRESH:
      // Only page type 105 is refreshed this way. The lParam carries the low 16 bits of
      // g_nMsgParent in its low word and the command id in its high word.
      if (commands && commands->GetPageType() == 105)
        SendSimulated(pageView, WM_KEYDOWN, VK_F5, MAKELPARAM(g_nMsgParent & 0xFFFF, ID_PAGE_REFRESH));
      return;
    case ID_ADJUST_FORWARD:
    case ID_ADJUST_BACKWARD:
    case ID_ADJUST_NONE:
    case ID_ADJUST_CYCLE:
      ApplyAdjustment(id);
      return;
    case ID_OWN_SECTORS:
    case ID_CLASS_SECTORS:
    case ID_SYSTEM_SECTORS: {
      // The three sector ids must be consecutive to index this table. ID_OWN_SECTORS, for example,
      // gives the text "130;768" and ID_CLASS_SECTORS gives "130;256".
      static const int kSecond[] = {768, 256, 512};
      CString text;
      text.Format("%i;%i", 130, kSecond[id - ID_OWN_SECTORS]);
      Host<CPageRegistryHost>().RunMenuPageCommand(text);
      return;
    }
    case ID_MENU_PAGE_TREND:
    case ID_MENU_PAGE_BUY_SELL:
    case ID_MENU_PAGE_VOLUME_RATIO: {
      static LPCSTR const kTexts[] = {"96;48", "96;49", "96;50"};
      Host<CPageRegistryHost>().RunMenuPageCommand(kTexts[id - ID_MENU_PAGE_TREND]);
      return;
    }
    case ID_TOGGLE_OWN_SECTOR:
      ToggleOwnSector();
      return;
    case ID_PAGING_NONE:
    case ID_PAGING_MODE_0:
    case ID_PAGING_MODE_1:
    case ID_PAGING_MODE_2:
    case ID_PAGING_MODE_3:
      // Translates the command into the view's mode number: -1 for no paging, otherwise 0 to 3 as
      // in the names of the ids.
      if (commands) commands->SetPagingMode(id == ID_PAGING_NONE ? -1 : id == ID_PAGING_MODE_0 ? 0 : id == ID_PAGING_MODE_1 ? 1 : id == ID_PAGING_MODE_2 ? 2 : 3);
      return;
    case ID_SHOWN_FIELDS:
      if (commands)
        if (CWnd* grid = commands->GetGridWindow()) grid->SendMessage(WM_COMMAND, 27442);
      return;
    case ID_EXPORT_FILE:
      if (commands) commands->ExportData();
      return;
    case ID_COLUMN_COMMAND:
      if (commands && commands->GetTableWindow()) commands->ApplyColumnCommand(1, 0);
      return;
    case ID_FORWARD_TABLE:
      if (commands) commands->ForwardTableCommand(0);
      return;
    case ID_EXPORT_SECTOR_TEXT:
      if (commands) commands->ExportBlockToText();
      return;
    case ID_IMPORT_SECTOR_TEXT:
      ImportBlockFromText(nullptr);
      return;
    case ID_ALARM_SWITCH:
      // Acts as a toggle by asking the alarm list for its state first: the message carries 0 when
      // it is listening and 1 when it is not.
      SendMessage(g_nMsgCompileData, 40, IsAlarmListListening() ? 0 : 1);
      return;
    case ID_ALARM_SETTINGS:
      SendMessage(g_nMsgCompileData, 42, 0);
      return;
    case ID_ALARM_LIST:
      SendMessage(g_nMsgCompileData, 41, 1);
      return;
    default:
      break;
  }
  // Periods are handled after the switch, so a case above with an id from this range would take
  // precedence.
  if (id >= 29844 && id <= 29853) {
    ChoosePeriod(id);
    return;
  }
  if (id == ID_DAYS_TODAY || (id >= 29937 && id <= 29947)) {
    if (commands) commands->SetStockFromCodeDefault(id);
    return;
  }
  if (id >= ID_DRAWING_TOOL_FIRST && id <= ID_DRAWING_TOOL_LAST) {
    if (pageView) pageView->SendMessage(WM_COMMAND, id);
    return;
  }
  // Ids of the first block without an entry are dropped; the others go to the page view.
  if (id >= 29795 && id <= 29825) return;
  // Ids below ID_FORMULA_PLUGIN_MAIN are dropped here, and so is everything else when the frame
  // has no cut-page view.
  if (id >= ID_FORMULA_PLUGIN_MAIN && pageView) pageView->SendMessage(WM_COMMAND, id, 0);
}

void CQvChildFrame::ToggleFullScreen() {
  CPublicData* settings = Settings();
  if (!settings->TestSwitch(SWITCH_FULL_SCREEN)) {
    // The notice comes before the change, so the user learns how to return while the normal window
    // is still there. Its answer is not evaluated: closing the box always continues into full
    // screen. Leaving full screen asks nothing.
    Host<CDialogHost>().Ask("将切换到全屏状态。\n可用Alt+Enter组合键或是单击左下角的“菜单”返回到非全屏状态!", "提示", 0x2000030);
    settings->AddSwitches(SWITCH_FULL_SCREEN, 0);
    Host<CBarSwitchHost>().SetFullScreen(TRUE);
  } else {
    settings->RemoveSwitches(SWITCH_FULL_SCREEN, 0);
    Host<CBarSwitchHost>().SetFullScreen(FALSE);
  }
}

// Applies a price adjustment. The two words must agree: forward is SWITCH_ADJUSTED with
// OPTION_FORWARD, backward adds SWITCH_BACKWARD and uses OPTION_BACKWARD, and none has all four
// bits clear. Each branch below therefore sets its own bits and clears those of the other choice.
void CQvChildFrame::ApplyAdjustment(UINT id) {
  CPublicData* settings = Settings();
  CPageCommandView* commands = CommandViewOf(GetCutPageView());
  if (id == ID_ADJUST_CYCLE) {
    // The F11 cycle: none, forward, backward, none.
    SendMessage(WM_COMMAND, Option(OPTION_FORWARD) ? ID_ADJUST_BACKWARD : !Option(OPTION_BACKWARD) ? ID_ADJUST_FORWARD : ID_ADJUST_NONE);
    return;
  }
  // Pages with either of these style bits take the choice through their view, and the global
  // switches are not changed here. ChoosePeriod tests the same two bits.
  if (commands && (commands->GetHostStyle() & (0x2 | 0x1000000))) {
    commands->SetAdjustMode(id);
    return;
  }
  if (id == ID_ADJUST_FORWARD) {
    // Choosing forward while forward is already active turns the adjustment off. Adjusted without
    // SWITCH_BACKWARD is the forward state; from the backward state the same command moves to
    // forward instead. The backward command has no such toggle.
    if (settings->TestSwitch(SWITCH_ADJUSTED) && !settings->TestSwitch(SWITCH_BACKWARD)) {
      SendMessage(WM_COMMAND, ID_ADJUST_NONE);
      return;
    }
    settings->AddSwitches(SWITCH_ADJUSTED, OPTION_FORWARD);
    settings->RemoveSwitches(SWITCH_BACKWARD, OPTION_BACKWARD);
  } else if (id == ID_ADJUST_BACKWARD) {
    settings->AddSwitches(SWITCH_ADJUSTED | SWITCH_BACKWARD, OPTION_BACKWARD);
    settings->RemoveSwitches(0, OPTION_FORWARD);
  } else {
    settings->RemoveSwitches(SWITCH_ADJUSTED | SWITCH_BACKWARD, OPTION_FORWARD | OPTION_BACKWARD);
  }
  // Runs after the switches are final, so a reload that reads them finds the new choice. The
  // argument is false only for ID_ADJUST_NONE.
  if (commands) commands->ReloadExRights(id != ID_ADJUST_NONE);
}

// Sends the period to a view as a simulated F8. The multi-day period is confirmed first, so a
// refusal leaves the title and the page unchanged. If the technical-analysis page cannot be
// opened, the key goes to the current page view instead.
void CQvChildFrame::ChoosePeriod(UINT id) {
  if (id == ID_MULTI_DAY && !Host<CDialogHost>().ConfirmMultiPeriod()) return;
  Host<CBarSwitchHost>().NotifyTopTitle(id);
  CView* pageView = GetCutPageView();
  CPageCommandView* commands = CommandViewOf(pageView);
  if (commands && !(commands->GetHostStyle() & (0x2 | 0x1000000))) {
    // A single-figure page shows periods on the technical-analysis page.
    if (CWnd* tech = Host<CPageTemplateHost>().OpenTemplatePage(0xFFFF, TRUE))
      if (tech->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) {
        pageView = static_cast<CQvChildFrame*>(tech)->GetCutPageView();
      }
  }
  // The period is expressed as its distance from ID_PAGE_REFRESH and travels in the high word of
  // the lParam; the low word holds g_nMsgParent. Renumbering these ids changes what the view
  // receives.
  const int n = (int)id - ID_PAGE_REFRESH;
  if (pageView) SendSimulated(pageView, WM_KEYDOWN, VK_F8, MAKELPARAM(g_nMsgParent & 0xFFFF, n));
}

void CQvChildFrame::ChangePassword() {
  CCommLink* quotes = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
  // The length is capped at 64 because the user id field may fill its buffer without a terminating
  // zero. Without a quotes link the dialog starts with an empty user name.
  const CString user = quotes ? CString(quotes->m_params.szUserId, (int)strnlen(quotes->m_params.szUserId, 64)) : CString();
  BYTE record[192] = {};
  // Cancelling ends here, before a serial number is taken or anything is sent.
  if (!Host<CDialogHost>().RunPasswordDialog(user, record)) return;
  // Layout of the 228 bytes: the request head from 0, the marker at 16 and 17, and the 192-byte
  // record from 20 to 211. The remaining bytes stay zero from the initialisation. The head must
  // not grow beyond 16 bytes, or the marker would overwrite its end.
  BYTE packet[228] = {};
  RequestHead head{};
  head.wType = 0x010C;
  head.bySerial = (BYTE)NextRequestSerial(1);
  head.dwRequester = GetRequesterId();
  memcpy(packet, &head, sizeof head);
  const SHORT marker = 25;
  memcpy(packet + 16, &marker, 2);
  memcpy(packet + 20, record, sizeof record);
  SendRequestOnLink(packet, sizeof packet, 2, COMM_CLASS_QUOTES);
  // The record held passwords: nothing of it stays on the stack.
  memset(record, 0, sizeof record);
  memset(packet, 0, sizeof packet);
}

int CQvChildFrame::RestoreDefaultTemplates() {
  const CString folder = GetSpecialPath(SF_SETTING);
  // FALSE lets CopyFile replace the existing file. Both copies are tried even if the first fails,
  // so the failure message can also mean that only one of the two files was restored.
  const BOOL colours = CopyFile(folder + "ColorTempl.cfg.bak", folder + "ColorTempl.cfg", FALSE);
  const BOOL fonts = CopyFile(folder + "FontTempl.cfg.bak", folder + "FontTempl.cfg", FALSE);
  CString caption;
  if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(caption);
  const BOOL done = colours && fonts;
  Host<CDialogHost>().Ask(done ? "恢复默认设置成功,重新运行软件." : "恢复默认设置失败.", caption, MB_OK);
  return done;
}

void CQvChildFrame::ReinitialiseData() {
  // The folder is removed before the requests go out, so the deletion cannot take files written
  // from the new answers.
  DeleteFolderTree(GetSpecialPath(SF_INITDAT));
  SendInitRequest(this, FALSE, 0x102);
  // With one enabled site or none, only request 0x102 is sent. With two or more, the five further
  // types follow in the listed order, six requests in all.
  if (CountEnabledSites() > 1)
    for (int type : {0x10B, 0x108, 0x109, 0x107, 0x10A}) SendInitRequest(this, FALSE, type);
}

// Adds the current stock to the default sector, or removes it if it is already there. Returns 0
// without a current stock, otherwise the result of the save or of AddStockToSector.
int CQvChildFrame::ToggleOwnSector() {
  CStockInfo* stock = GetCurrentStock();
  if (!stock) return 0;
  CPublicData* settings = Settings();
  CString name = settings->GetDefaultBlockName();
  if (name.IsEmpty()) name = "自选板块";
  int result;
  // With no array to fill and a stock code given, this call serves as a membership test; its
  // result chooses between removing and adding.
  if (settings->LoadBlockFile(nullptr, name, TRUE, &stock->m_code, nullptr, nullptr)) {
    CPtrArray stocks;
    settings->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
      const CStockInfo* listed = static_cast<const CStockInfo*>(stocks[i]);
      // Market type and code must both match, since the same code can exist in two markets. The
      // comparison covers the whole code field, not just the text up to a terminator.
      if (listed->m_code.wMarketType == stock->m_code.wMarketType &&
          memcmp(listed->m_code.szCode, stock->m_code.szCode, sizeof stock->m_code.szCode) == 0) {
        // Takes only the pointer out of the array. The loop ends at once, because the later
        // entries have moved down by one.
        stocks.RemoveAt(i);
        break;
      }
    }
    // The sector is saved with BLOCK_SAVE_CREATE first and then filled with the remaining stocks;
    // only the second result is reported.
    settings->SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, nullptr, FALSE);
    result = settings->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
  } else {
    result = AddStockToSector(name, stock);
  }
  // Runs after both branches, so the grids' own list of sector codes follows an addition as well
  // as a removal.
  CQvGridCtrl::ReloadOwnBlockCodes();
  return result;
}

BOOL CQvChildFrame::IsAlarmListListening() {
  HWND alarms = GetAlarmListWindow();
  // Without an alarm window the answer is FALSE and nothing is sent. Only a reply of exactly 1
  // counts as listening.
  return alarms && ::SendMessage(alarms, g_nMsgCompileData, 5, 0) == 1;
}
