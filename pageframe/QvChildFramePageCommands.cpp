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

int g_simulatedInput = 0;
CPageCommandHost g_defaultCommandHost;
CPageCommandHost* g_commandHost = nullptr;

// Display switches (first word) and the adjustment choice (second word).
enum : DWORD {
  SWITCH_RIGHT_BAR = 0x80,
  SWITCH_FULL_SCREEN = 0x100,
  SWITCH_CROSSHAIR = 0x200,
  SWITCH_ADJUSTED = 0x40000,
  SWITCH_BACKWARD = 0x80000,
  SWITCH_RIGHT_BAR_MIRROR = 0x20000000,
  OPTION_FORWARD = 0x20000,
  OPTION_BACKWARD = 0x40000,
};

// Keys the toolbar buttons stand for.
struct SimulatedKey {
  UINT id;
  UINT key;
  LPARAM lParam;
  bool anyPageView;  // also on page views that are no cut-page view
};
constexpr SimulatedKey kSimulatedKeys[] = {
    {29863, VK_DELETE, 0, false}, {29882, VK_DELETE, 0, true}, {29975, VK_UP, 0, false},
    {29976, VK_DOWN, 0, false},   {29977, VK_LEFT, 0, false},  {29978, VK_RIGHT, 0, false},
    {29979, VK_PRIOR, 0, false},  {29980, VK_NEXT, 0, false},  {30014, VK_F10, 0x1000, false},
    {30015, VK_RETURN, 0, true},  {30050, VK_RETURN, 0, false},
};

// The formula plug-in's requests of the commands.
struct PluginCommand {
  UINT first, last;
  WORD code;
  LPCSTR title;
  DWORD flags;
  bool ownerFrame;
  bool jobSlot;
};
constexpr PluginCommand kPluginCommands[] = {
    {29808, 29808, 0x0B00, nullptr, 0, false, false},
    {29862, 29862, 0x0701, "请选择技术指标", 0, true, false},
    {29880, 29880, 0x0711, "请选择技术指标", 0, true, false},
    {29898, 29898, 0x0711, "请选择财务指标", 0x10000000, true, false},
    {29900, 29900, 0x0704, "交易系统指示", 0, true, false},
    {29901, 29901, 0x0708, "五彩K线指示", 0, true, false},
    {29874, 29874, 0x070E, "系统指示", 0, true, false},
    {ID_SELECT_CONDITION, ID_SELECT_PLUGIN, 0x0900, nullptr, 0, true, true},
    {29876, 29876, 0x0950, nullptr, 0, false, true},
    {ID_TRADING_SYSTEM_BEST, ID_TRADING_SYSTEM_BEST, 0x0960, nullptr, 0, false, true},
    {29886, 29886, 0x0D00, nullptr, 0, false, false},
    {29869, 29869, 0x0E00, nullptr, 0, false, true},
};

// Dialogs and tool windows of other folders; the host opens them.
constexpr UINT kDialogCommands[] = {29804, 29809, 29810, 29811, 29815, 29818, 29878, 29879, 29890,
                                    29918, 29895, 29930, 29934, 29991, 29992, 30058, 30059, 30060, 30065,
                                    30067, 30070, 30071, 29998, 30023, 30039, 30045, 30025, 30026,
                                    30055, 29927, 30019};
// Commands of the page menus and of the frame's other ranges whose dialog (or settings sheet,
// popup of a figure, information window) only the host can open.
constexpr UINT kHostDialogCommands[] = {29883, 29885, 30000, 29993, 30057, 30020, 28901,
                                        27189, 27191, 27220, 28792, 28793, 29232, 29249,
                                        29250, 29252, 28502, 28509, 28510, 28512, 28694,
                                        40502, 40505, 40506};
// Pages the commands open with the page's stocks.
constexpr UINT kPageCommands[] = {29856, 29857, 30062, 29899, 29870, 29872, 29896, 29897, 29913,
                                  29914, 29915, 29916, 29917, 29919, 29920, 29921, 29935, 29936, 30054};
// Commands that do nothing.
constexpr UINT kNoOps[] = {29795, 29805, 29807, 29816, 29817, 29819, 29875, 29877,
                           29931, 29932, 30018, 30035, 30052, 30056, 30112, 30113,
                           30114, 30115, 30116, 30117, 30118, 30119, 30120, 30122};

template <size_t N>
bool Listed(const UINT (&ids)[N], UINT id) {
  for (UINT k : ids)
    if (k == id) return true;
  return false;
}

CPageCommandView* CommandViewOf(CView* view) { return dynamic_cast<CPageCommandView*>(view); }

// A key or mouse message the view takes for the user's, marked as the frame's.
LRESULT SendSimulated(CWnd* window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window || !::IsWindow(window->m_hWnd)) return 0;
  g_simulatedInput = 1;
  const LRESULT result = window->SendMessage(message, wParam, lParam);
  g_simulatedInput = 0;
  return result;
}

CPublicData* Settings() { return GetPublicData(); }
BOOL Option(DWORD bit) { return Settings()->TestSwitch2(bit); }

}  // namespace

int CPageCommandHost::Ask(LPCSTR text, LPCSTR caption, UINT type) {
  CWnd* main = AfxGetMainWnd();
  return ::MessageBox(main ? main->m_hWnd : nullptr, text, caption, type);
}

BOOL CQvChildFrame::IsCommandOffered(UINT id) {
  CPageCommandHost& host = GetPageCommandHost();
  if (!host.CanRunCommand(id)) return FALSE;
  if (id == 30006) return host.HasFormulaPlugin();
  for (const PluginCommand& plugin : kPluginCommands)
    if (id >= plugin.first && id <= plugin.last) return host.HasFormulaPlugin();
  if (Listed(kDialogCommands, id) || Listed(kHostDialogCommands, id) || (id >= 28880 && id <= 28900))
    return host.HasDialogCommand(id);
  if (Listed(kPageCommands, id) || id == ID_DEFAULT_PAGE) return host.HasPageCommand(id);
  if (id == 28791 || id == ID_FORUM_PAGE) return GetPageFrameHost().HasTemplate((int)id);
  // The settings sheet of the figure-option commands without a page view.
  if (id == 28826 && !GetCutPageView()) return host.HasDialogCommand(id);
  // "设置显示字段..." runs the grid's column-group command: offered when the grid offers it.
  if (id == 30033) {
    CPageCommandView* commands = CommandViewOf(GetCutPageView());
    CWnd* grid = commands ? commands->GetGridWindow() : nullptr;
    if (!grid || !::IsWindow(grid->m_hWnd)) return FALSE;
    CTestCmdUI probe;
    probe.m_nID = 27442;
    probe.DoUpdate(grid, TRUE);
    return probe.m_bEnabled;
  }
  return TRUE;
}

void CQvChildFrame::OnUpdateOfferedCommand(CCmdUI* ui) { ui->Enable(IsCommandOffered(ui->m_nID)); }

void CQvChildFrame::OpenTemplateWithItem(int templateId, UINT command) {
  CPageCommandView* own = dynamic_cast<CPageCommandView*>(GetCutPageView());
  StockItemInfo item;
  item.Clear();
  const BOOL haveItem = own && own->GetCurrentItem(item);
  CWnd* opened = GetPageFrameHost().OpenTemplatePage(templateId, TRUE);
  if (!opened || !opened->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) return;
  auto* frame = static_cast<CQvChildFrame*>(opened);
  CPageCommandView* view = dynamic_cast<CPageCommandView*>(frame->GetCutPageView());
  if (!view) return;
  if (haveItem) view->TakeItem(item, command);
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
  if (FillHkTypePopup(&popup) && popup.GetMenuItemCount() > 0) GetPageCommandHost().TrackPopupAtCursor(&popup, this);
  popup.DestroyMenu();
}

BOOL CPageCommandHost::RunDialogCommand(UINT id, CQvChildFrame* frame) {
  if (id == 29804) {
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

BOOL CPageCommandHost::HasDialogCommand(UINT id) {
  if (id == 29804) return CanShowMemoBrowser();
  return id == ID_SCREEN_CAPTURE;
}

void CPageCommandHost::TrackPopupAtCursor(CMenu* popup, CWnd* owner) {
  CPoint at;
  ::GetCursorPos(&at);
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, owner);
}

CString CPageCommandHost::ChooseOpenFile(LPCSTR filter) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

CPageCommandHost& GetPageCommandHost() { return g_commandHost ? *g_commandHost : g_defaultCommandHost; }
void SetPageCommandHost(CPageCommandHost* host) { g_commandHost = host; }
BOOL IsSimulatedInput() { return g_simulatedInput != 0; }

void CQvChildFrame::OnPageCommand(UINT id) {
  CView* pageView = GetCutPageView();
  CView* anyView = GetDataView();
  CPageCommandView* commands = CommandViewOf(pageView);
  CPageCommandHost& host = GetPageCommandHost();
  CPublicData* settings = Settings();

  if (Listed(kNoOps, id)) return;
  for (const SimulatedKey& key : kSimulatedKeys) {
    if (key.id != id) continue;
    SendSimulated(key.anyPageView ? anyView : pageView, WM_KEYDOWN, key.key, key.lParam);
    return;
  }
  for (const PluginCommand& plugin : kPluginCommands) {
    if (id < plugin.first || id > plugin.last) continue;
    if (id == 29869) SendMessage(g_nMsgCompileData, 1, 0);
    FormulaPluginRequest request;
    request.code = plugin.code;
    request.title = plugin.title;
    request.flags = plugin.flags;
    request.owner = plugin.ownerFrame ? this : nullptr;
    request.jobSlot = plugin.jobSlot;
    host.OpenFormulaPlugin(request);
    if (id >= ID_SELECT_CONDITION && id <= ID_SELECT_PLUGIN)
      if (CQvChildFrame* active = GetActivePageFrame()) active->SetFocusToView();
    return;
  }
  if (Listed(kDialogCommands, id)) {
    host.RunDialogCommand(id, this);
    return;
  }
  if (Listed(kPageCommands, id)) {
    host.OpenPageCommand(id, this);
    return;
  }
  if (id == 30049) {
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
    case 30000:
      ShowSystemSettingsSheet(this, 130);
      return;
    case ID_FONT_SETTINGS:
      ShowSystemSettingsSheet(this, 30853);
      return;
    case ID_VIEW_MAIN_TOOLBAR:
    case ID_VIEW_DRAW_TOOLBAR:
    case ID_VIEW_STATUS:
    case ID_FUNCTION_GROUP_BAR:
      host.ToggleBar(id);
      return;
    case ID_VIEW_TICKER: {
      const int shown = host.ToggleTicker();
      if (shown >= 0) WriteProfileInt("system", "滚动条是否显示", shown ? 5 : 0, GetAppProfilePath());
      return;
    }
    case ID_CROSSHAIR:
      if (settings->TestSwitch(SWITCH_CROSSHAIR))
        settings->RemoveSwitches(SWITCH_CROSSHAIR, 0);
      else
        settings->AddSwitches(SWITCH_CROSSHAIR, 0);
      RefreshPage();
      return;
    case ID_PAGE_TAB_BAR:
      settings->GetCurrentStyle().SetShowTab(-1);
      host.DestroyPageTabBar();
      return;
    case ID_AUTO_SWITCH:
      if (commands) commands->SetAutoSwitchTimer(!commands->IsAutoSwitching());
      return;
    case ID_RIGHT_BAR: {
      const BOOL on = !settings->TestSwitch(SWITCH_RIGHT_BAR);
      if (on)
        settings->AddSwitches(SWITCH_RIGHT_BAR | SWITCH_RIGHT_BAR_MIRROR, 0);
      else
        settings->RemoveSwitches(SWITCH_RIGHT_BAR | SWITCH_RIGHT_BAR_MIRROR, 0);
      if (commands) commands->NotifyRightColumn(on ? SWITCH_RIGHT_BAR : 0, 1, 0);
      return;
    }
    case ID_FULL_SCREEN:
      ToggleFullScreen();
      return;
    case 30004: {
      // The user's 连接主站 with no quote server in the settings: say so, instead of trying in silence.
      CStringArray servers;
      if (CCommSiteSettings().ListClassServers(servers, COMM_CLASS_QUOTES) == 0) {
        host.Ask("没有设置行情主站，请在通讯设置中添加主站后再连接。", "提示", MB_ICONEXCLAMATION);
        return;
      }
      ReconnectQuotesSite();
      return;
    }
    case 30046:
      ReconnectQuotesSite();
      return;
    case 30005:
      ResetConnections();
      return;
    case 30006: {
      host.OpenFormulaCompile(m_hWnd);
      if (CWnd* main = AfxGetMainWnd()) main->SetFocus();
      return;
    }
    case 30009:
    case 30017:
      if (anyView && IsViewKind(anyView, PageViewKind::MenuPage)) {
        SendSimulated(anyView, WM_KEYDOWN, VK_ESCAPE, 0);
      } else if (commands) {
        if (id == 30009) {
          commands->HostBack(1);
        } else if (CMDIFrameWnd* main = GetMDIFrame()) {
          ::SendMessage(main->m_hWndMDIClient, WM_MDINEXT, 0, 1);
        }
      }
      return;
    case 30016:
    case 30021:
      GetPageFrameHost().StartUpdateCheck();
      return;
    case 30020:
      host.ShowDailyTips();
      return;
    case 30022:
      ResetCommOptions();
      return;
    case 30063:
      RestoreDefaultTemplates();
      return;
    case 30121:
      GetPageFrameHost().OpenTemplatePage(30121, TRUE);
      return;
    case ID_REINITIALISE_DATA:
      ReinitialiseData();
      return;
    case ID_TRANSPORT_OPTION: {
      CCommLink* link = m_pManager->GetSiteLink(COMM_CLASS_QUOTES);
      if (link && link->HasHandle()) {
        link->SetCommOptions(5, m_hWnd);
      } else {
        host.Ask("与服务器的连接已断开", "提示", MB_ICONEXCLAMATION);
      }
      return;
    }
    case 30057:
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
      static const WPARAM kButtons[] = {4, 5, 2, 3};
      if (!commands) return;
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
    case 30001:
      if (commands) commands->MaximizeBox();
      return;
    case 30002:
    case 30003:
      if (commands) commands->SplitEvenly(id == 30002 ? 2 : 1);
      return;
    case ID_QUOTE_AXIS_10_PERCENT:
      if (commands) commands->QuoteFigureCommand(ID_QUOTE_AXIS_10_PERCENT, 2);
      return;
    case ID_PAGE_REFRESH:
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
      static const int kSecond[] = {768, 256, 512};
      CString text;
      text.Format("%i;%i", 130, kSecond[id - ID_OWN_SECTORS]);
      host.RunMenuPageCommand(text);
      return;
    }
    case ID_MENU_PAGE_TREND:
    case ID_MENU_PAGE_BUY_SELL:
    case ID_MENU_PAGE_VOLUME_RATIO: {
      static LPCSTR const kTexts[] = {"96;48", "96;49", "96;50"};
      host.RunMenuPageCommand(kTexts[id - ID_MENU_PAGE_TREND]);
      return;
    }
    case ID_TOGGLE_OWN_SECTOR:
      ToggleOwnSector();
      return;
    case 30027:
    case 30028:
    case 30029:
    case 30031:
    case 30032:
      if (commands) commands->SetPagingMode(id == 30027 ? -1 : id == 30028 ? 0 : id == 30029 ? 1 : id == 30031 ? 2 : 3);
      return;
    case 30033:
      if (commands)
        if (CWnd* grid = commands->GetGridWindow()) grid->SendMessage(WM_COMMAND, 27442);
      return;
    case 30040:
      if (commands) commands->ExportData();
      return;
    case 30044:
      if (commands && commands->GetTableWindow()) commands->ApplyColumnCommand(1, 0);
      return;
    case ID_FORWARD_TABLE:
      if (commands) commands->ForwardTableCommand(0);
      return;
    case 30064:
      if (commands) commands->ExportBlockToText();
      return;
    case 30066:
      ImportBlockFromText(nullptr);
      return;
    case ID_ALARM_SWITCH:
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
  if (id >= 29844 && id <= 29853) {
    ChoosePeriod(id);
    return;
  }
  if (id == 29858 || (id >= 29937 && id <= 29947)) {
    if (commands) commands->SetStockFromCodeDefault(id);
    return;
  }
  if (id >= 30081 && id <= 30111) {
    if (pageView) pageView->SendMessage(WM_COMMAND, id);
    return;
  }
  // Ids of the first block without an entry are dropped; the others go to the page view.
  if (id >= 29795 && id <= 29825) return;
  if (id >= 29808 && pageView) pageView->SendMessage(WM_COMMAND, id, 0);
}

void CQvChildFrame::ToggleFullScreen() {
  CPublicData* settings = Settings();
  CPageCommandHost& host = GetPageCommandHost();
  if (!settings->TestSwitch(SWITCH_FULL_SCREEN)) {
    host.Ask("将切换到全屏状态。\n可用Alt+Enter组合键或是单击左下角的“菜单”返回到非全屏状态!", "提示", 0x2000030);
    settings->AddSwitches(SWITCH_FULL_SCREEN, 0);
    host.SetFullScreen(TRUE);
  } else {
    settings->RemoveSwitches(SWITCH_FULL_SCREEN, 0);
    host.SetFullScreen(FALSE);
  }
}

void CQvChildFrame::ApplyAdjustment(UINT id) {
  CPublicData* settings = Settings();
  CPageCommandView* commands = CommandViewOf(GetCutPageView());
  if (id == ID_ADJUST_CYCLE) {
    // The F11 cycle: none, forward, backward, none.
    SendMessage(WM_COMMAND, Option(OPTION_FORWARD) ? ID_ADJUST_BACKWARD : !Option(OPTION_BACKWARD) ? ID_ADJUST_FORWARD : ID_ADJUST_NONE);
    return;
  }
  if (commands && (commands->GetHostStyle() & (0x2 | 0x1000000))) {
    commands->SetAdjustMode(id);
    return;
  }
  if (id == ID_ADJUST_FORWARD) {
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
  if (commands) commands->ReloadExRights(id != ID_ADJUST_NONE);
}

void CQvChildFrame::ChoosePeriod(UINT id) {
  CPageCommandHost& host = GetPageCommandHost();
  if (id == 29852 && !host.ConfirmMultiPeriod()) return;
  host.NotifyTopTitle(id);
  CView* pageView = GetCutPageView();
  CPageCommandView* commands = CommandViewOf(pageView);
  if (commands && !(commands->GetHostStyle() & (0x2 | 0x1000000))) {
    // A single-figure page shows periods on the technical-analysis page.
    if (CWnd* tech = GetPageFrameHost().OpenTemplatePage(0xFFFF, TRUE))
      if (tech->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) {
        pageView = static_cast<CQvChildFrame*>(tech)->GetCutPageView();
      }
  }
  const int n = (int)id - 29843;
  if (pageView) SendSimulated(pageView, WM_KEYDOWN, VK_F8, MAKELPARAM(g_nMsgParent & 0xFFFF, n));
}

void CQvChildFrame::ChangePassword() {
  CCommLink* quotes = m_pManager->GetSiteLink(COMM_CLASS_QUOTES);
  const CString user = quotes ? CString(quotes->m_params.szUserId, (int)strnlen(quotes->m_params.szUserId, 64)) : CString();
  BYTE record[192] = {};
  if (!GetPageCommandHost().RunPasswordDialog(user, record)) return;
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
  const BOOL colours = CopyFile(folder + "ColorTempl.cfg.bak", folder + "ColorTempl.cfg", FALSE);
  const BOOL fonts = CopyFile(folder + "FontTempl.cfg.bak", folder + "FontTempl.cfg", FALSE);
  CString caption;
  if (CWnd* main = AfxGetMainWnd()) main->GetWindowText(caption);
  const BOOL done = colours && fonts;
  GetPageCommandHost().Ask(done ? "恢复默认设置成功,重新运行软件." : "恢复默认设置失败.", caption, MB_OK);
  return done;
}

void CQvChildFrame::ReinitialiseData() {
  DeleteFolderTree(GetSpecialPath(SF_INITDAT));
  SendInitRequest(this, FALSE, 0x102);
  if (CountEnabledSites() > 1)
    for (int type : {0x10B, 0x108, 0x109, 0x107, 0x10A}) SendInitRequest(this, FALSE, type);
}

int CQvChildFrame::ToggleOwnSector() {
  CStockInfo* stock = GetCurrentStock();
  if (!stock) return 0;
  CPublicData* settings = Settings();
  CString name = settings->GetDefaultBlockName();
  if (name.IsEmpty()) name = "自选板块";
  int result;
  if (settings->LoadBlockFile(nullptr, name, TRUE, &stock->m_code, nullptr, nullptr)) {
    CPtrArray stocks;
    settings->LoadBlockFile(&stocks, name, FALSE, nullptr, nullptr, nullptr);
    for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
      const CStockInfo* listed = static_cast<const CStockInfo*>(stocks[i]);
      if (listed->m_code.wMarketType == stock->m_code.wMarketType &&
          memcmp(listed->m_code.szCode, stock->m_code.szCode, sizeof stock->m_code.szCode) == 0) {
        stocks.RemoveAt(i);
        break;
      }
    }
    settings->SaveBlockFile(name, BLOCK_SAVE_CREATE, nullptr, nullptr, FALSE);
    result = settings->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
  } else {
    result = AddStockToSector(name, stock);
  }
  CQvGridCtrl::ReloadOwnBlockCodes();
  return result;
}

BOOL CQvChildFrame::IsAlarmListListening() {
  HWND alarms = GetAlarmListWindow();
  return alarms && ::SendMessage(alarms, g_nMsgCompileData, 5, 0) == 1;
}
