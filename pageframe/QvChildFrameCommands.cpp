// Run-time menu ranges of the page frame: the open-page list and the page history it feeds, the
// market-class reports, the font-zoom steps and the window styles.
#include <algorithm>

#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/WindowStyleConfig.h"
#include "chartbase/ChartHotKeys.h"
#include "chartbase/FormulaEnvironment.h"
#include "pageframe/ExternalPrograms.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/PageFrameState.h"
#include "mfc/SplitterWnd.h"
#include "pageframe/FrameServices.h"
#include "pageframe/PageCommands.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockList.h"
#include "pageframe/PageFrameUtil.h"
#include "mfc/Afx.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"

namespace {

// Goes with each failure line this code writes to the run log, next to a number that tells the
// failing place apart.
constexpr LPCSTR kCommandsSource = "QvChildFrame";
constexpr int kHistoryLimit = 20;

// Built on the first call and kept as one list for all page frames, so entries from different
// frames stand in one sequence, oldest first.
CStringArray& PageHistory() {
  static CStringArray history;
  return history;
}
// Set through SetHistoryOneShot. AddPageToHistory clears it once it gets past its test for a
// repeated name; a call that stops at that test leaves it set.
BOOL g_historyOneShot = FALSE;

void AppendHistory(const CString& name) {
  CStringArray& history = PageHistory();
  // The length is tested before the new name goes in: a list of 20 grows to 21, and from then on
  // each call drops the oldest entry first, so 21 names are kept.
  if (history.GetSize() > kHistoryLimit) history.RemoveAt(0);
  history.Add(name);
}

// Market and class of each market-class report command, with the run-log lines of its failures.
struct MarketReport {
  // The market is looked up first. The category serves as the fallback and also decides in the
  // menu update whether the command is enabled.
  WORD market, category;
  int noClassLine, noTypesLine;
};
// Indexed by the command ID less ID_MARKET_REPORT_SHANGHAI, here and in the menu update, so the
// rows must stay in the order of the command IDs. The third ID, for example, reads the row of
// market 0x4200 and class 0x4000.
constexpr MarketReport kMarketReports[] = {
    {0x1100, 0x1000, 5736, 5743}, {0x2100, 0x2000, 5777, 5784}, {0x4200, 0x4000, 5822, 5829},
    {0x5000, 0x5000, 5867, 5874}, {0x8100, 0x8000, 5926, 5933},
};

// Prefers the exact market of the row and otherwise takes the first market found for its class.
// Null means that the class has no market at all, which callers must test.
MarketInfo* MarketOfReport(const MarketReport& report) {
  if (MarketInfo* info = GetMarketInfoOfMarket(report.market)) return info;
  CPtrArray markets;
  if (GetMarketsOfClass(report.category, markets) > 0) return static_cast<MarketInfo*>(markets[0]);
  return nullptr;
}

// After items were inserted or removed the update loop goes on behind them.
void ResyncCmdUI(CCmdUI* ui) {
  // MFC walks a menu by position up to m_nIndexMax. A method that changed the item count must also
  // leave m_nIndex on its last finished item, because the loop adds one before it goes on.
  ui->m_nIndexMax = ui->m_pMenu->GetMenuItemCount();
}

// The Hong Kong index items: the stocks of market 0x2300 from the first index of its types,
// bounded by the list. False when the market marks its first index unusable.
bool HongKongIndexRange(CStockList*& list, int& first, int& end) {
  list = GetMarketList(0x2300);
  if (!GetMarketInfoOfMarket(0x2300) || !list) return false;
  first = GetStockTypeFirstIndex(0x2300);
  if ((WORD)first & 0x8000) return false;
  int count = GetStockTypeCount(0x2300);
  // The end is exclusive. With first 100, count 50 and a list of 120 stocks it is 120, not 150. A
  // count below 1 gives end equal to first: an empty range, still reported as true.
  end = count < 1 ? first : std::min(first + count, list->GetCount());
  return true;
}

}  // namespace

// ---- page history

void AddPageToHistory(CQvChildFrame* frame, LPCSTR name) {
  if (!frame || !name) return;
  CStringArray& history = PageHistory();
  // Only a repeat of the newest entry is dropped, so A, B, A is kept as three entries while A, A
  // becomes one.
  if (history.GetSize() > 0 && history[history.GetSize() - 1] == name) return;
  // The technical-analysis template is entered twice unless the multi-stock view switches.
  if (frame->GetPageDescriptor().nPageId == -1 && !g_historyOneShot) AppendHistory(name);
  g_historyOneShot = FALSE;
  AppendHistory(name);
}

// The history stores names, not frames, so the frame is first looked up among the open pages. A
// frame that is not listed there leaves the history as it is.
void AddFrameToHistory(CQvChildFrame* frame) {
  CStringArray names;
  CPtrArray frames;
  GetOpenPages(names, frames);
  for (int i = 0; i < names.GetSize(); ++i)
    if (frames[i] == frame) {
      AddPageToHistory(frame, names[i]);
      return;
    }
}

void SetHistoryOneShot(BOOL on) { g_historyOneShot = on; }
const CStringArray& GetPageHistory() { return PageHistory(); }
// The one-shot flag goes too, so that a switch announced before the clearing does not affect the
// first entry of the new history.
void ClearPageHistory() {
  PageHistory().RemoveAll();
  g_historyOneShot = FALSE;
}

// ---- commands

namespace {

BOOL IsWebLink(const CString& text) {
  return text.Left(7).CompareNoCase("http://") == 0 || text.Left(8).CompareNoCase("https://") == 0;
}

// The overlay indicators of 29253-29257 (the formula store's built-in names) with their kinds.
struct OverlayIndicator {
  UINT id;
  LPCSTR name;
  int kind;
};
// The names are lookup keys for FindFormula. A name the formula store does not know makes its
// command do nothing, without a message.
constexpr OverlayIndicator kOverlays[] = {
    {29253, "红绿灯", 8}, {29254, "红白圈", 1}, {29255, "BOLL", 1}, {29256, "ENE", 1}, {29257, "彩虹线", 1}};

}  // namespace

// Opens the technical-analysis template and carries over the stock of the given view, or of this
// frame's data view when none is given. Returns the data view of the new page, or null when no
// other page frame came up. The stock is read before the opening, while the source view is still
// the one asked for.
CView* CQvChildFrame::OpenTechPageForStock(CView* view) {
  if (!view) view = GetDataView();
  CPageViewLink* link = dynamic_cast<CPageViewLink*>(view);
  CStockInfo* stock = link ? link->GetViewStock() : nullptr;
  CWnd* opened = Host<CPageTemplateHost>().OpenTemplatePage(0xFFFF, TRUE);
  if (!opened || opened == this || !opened->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) return nullptr;
  CView* data = static_cast<CQvChildFrame*>(opened)->GetDataView();
  // Without a stock from the source view the new page keeps whatever it opened with; the view is
  // returned all the same.
  if (data && stock) Host<CPageRegistryHost>().ShowStockOnView(data, stock);
  return data;
}

// Hands a formula to a page as if it had been dropped there. The target is found at the time of
// the call: the active page frame, or this one if none is active. An unknown formula is ignored.
void CQvChildFrame::SendFormulaDrop(LPCSTR name, int kind) {
  CExpression* formula = FindFormula(name, kind);
  if (!formula) return;
  CQvChildFrame* active = GetActivePageFrame();
  (active ? active : this)->SendMessage(g_nMsgCompileDragData, 0x1002, (LPARAM)formula);
}

// Lets the user pick an indicator from a popup at the cursor, then opens a technical page for the
// current stock and drops the indicator on it. The menu is only a picker: its items are never run
// as commands.
void CQvChildFrame::ChooseListedIndicator(UINT id) {
  CMenu popup;
  if (!popup.CreatePopupMenu() || !BuildIndicatorMenu(&popup, id)) return;
  CPoint at;
  GetCursorPos(&at);
  // With TPM_RETURNCMD the chosen ID comes back as the result instead of as a WM_COMMAND; 0 means
  // the menu was dismissed.
  const UINT chosen = popup.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, this);
  if (!chosen) return;
  CString text;
  popup.GetMenuString(chosen, text, MF_BYCOMMAND);
  // The part behind the tab is the formula's name and the part before it is display text. For
  // "x\tBOLL" the name is "BOLL"; an item without a tab cannot be resolved and ends the command.
  const int tab = text.Find('\t');
  if (tab < 0) return;
  const CString name = text.Mid(tab + 1);
  // Checked before the page is opened, so that an unknown name does not leave the user with a new
  // page and no indicator on it.
  if (!FindFormula(name, 1)) return;
  OpenTechPageForStock(nullptr);
  SendFormulaDrop(name, 1);
}

// Dispatches the run-time commands by ID range. Each matching block ends with a return, so the
// first match wins and the order of the blocks counts where ranges could meet. Null pageView
// stands for a data view that is absent or no cut-page view; the blocks that use it must allow for
// that.
void CQvChildFrame::OnPageCommandRange(UINT id) {
  CView* data = GetDataView();
  CView* pageView = data && IsCutPageView(data) ? data : nullptr;
  for (const OverlayIndicator& overlay : kOverlays)
    if (overlay.id == id) {
      SendFormulaDrop(overlay.name, overlay.kind);
      return;
    }
  if (id == ID_HOME_PAGE || (id >= ID_PROFILE_LINK_FIRST && id <= ID_PROFILE_LINK_LAST)) {
    // Home page and link items: only web addresses are opened.
    CString address;
    if (id == ID_HOME_PAGE) {
      address.LoadString(26111);
    } else {
      CString key;
      // The profile key is the command ID in decimal digits, so every link item has an entry of
      // its own under its ID.
      key.Format("%i", id);
      address = Host<CSettingsHost>().ReadResourceProfile(30549, key);
    }
    // ShellExecute starts programs and documents just as it opens addresses, so a setting that is
    // no web address is dropped here without a message.
    if (IsWebLink(address)) {
      CWnd* main = AfxGetMainWnd();
      ShellExecute(main ? main->m_hWnd : nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
    }
    return;
  }
  if (id >= ID_COMMON_INDICATORS && id <= ID_COMMON_INDICATOR_LAST) {
    // A cut-page view handles the whole range itself. Without one only the first ID still has an
    // effect, by opening the settings sheet; the others do nothing.
    if (pageView)
      pageView->SendMessage(WM_COMMAND, id);
    else if (id == ID_COMMON_INDICATORS)
      ShowSystemSettingsSheet(this, 30849);
    return;
  }
  if (id == ID_EXTERNAL_PROGRAM_SETTINGS) {
    ShowSystemSettingsSheet(this, 10020);
    return;
  }
  if (id >= ID_EXTERNAL_PROGRAM_FIRST && id <= ID_EXTERNAL_PROGRAM_LAST) {
    CString path, parameters, folder, extra;
    // The ID offset is the zero-based slot of the program. A slot that cannot be read or has no
    // path is skipped silently.
    if (Host<CSettingsHost>().GetExternalProgram((int)id - ID_EXTERNAL_PROGRAM_FIRST, path, parameters, folder, extra) && !path.IsEmpty())
      LaunchExternalProgram(path, parameters, folder, extra);
    return;
  }
  if (id >= ID_PAGE_LIST_FIRST && id <= ID_PAGE_LIST_LAST) {
    // The (id - ID_PAGE_LIST_FIRST)-th page of the registry shown in the main menu.
    CStringArray names;
    Host<CPageRegistryHost>().GetPageNames(names);
    // Counts only pages marked for the menu, as BuildPageListMenu does when it assigns the IDs.
    // With A and C in the menu and B not, offset 1 opens C. Both places must use the same filter
    // and order, or a click opens another page.
    int wanted = (int)id - ID_PAGE_LIST_FIRST;
    for (int i = 0; i < names.GetSize(); ++i) {
      BOOL inMenu = FALSE;
      CString hotKey;
      if (!Host<CPageRegistryHost>().ReadMenuPage(names[i], inMenu, hotKey) || !inMenu) continue;
      if (wanted-- == 0) {
        Host<CPageRegistryHost>().ShowOpenPageDialog(names[i], TRUE);
        return;
      }
    }
    return;
  }
  if (id == ID_SECTOR_HOT_SPOTS) {
    OpenTemplateWithItem(28791, id);
    return;
  }
  if ((id >= ID_COLOR_TEMPLATE_FIRST && id <= ID_FONT_TEMPLATE_LAST) || id == ID_SEND_FEEDBACK || id == ID_AH_COMPARISON ||
      id == ID_STAR_FIELD_PARAMETERS || id == ID_DATA_MENU_FIRST || id == ID_DATA_MENU_SECOND || id == ID_PERIOD_MENU) {
    Host<CDialogHost>().RunDialogCommand(id, this);
    return;
  }
  if (id == ID_INFO_TREE_BAR) {
    Host<CBarSwitchHost>().ToggleBar(id);
    return;
  }
  if (id >= ID_STAR_FIELD_FIRST && id <= ID_STAR_FIELD_LAST) {
    // The cast of a null pageView yields null, so without a suitable view the command simply falls
    // away.
    if (CPageCommandView* commands = dynamic_cast<CPageCommandView*>(pageView)) commands->FigureCommand(id, 0);
    return;
  }
  if (id == ID_FONT_ZOOM_OUT || id == ID_FONT_ZOOM_IN) {
    // Page types 105 and 96 take the zoom commands as arrow keys, down for zooming out and up for
    // zooming in. The key is posted, so the view sees it after this handler has returned.
    CPageCommandView* commands = dynamic_cast<CPageCommandView*>(pageView);
    if (commands && (commands->GetPageType() == 105 || commands->GetPageType() == 96))
      pageView->PostMessage(WM_KEYDOWN, id == ID_FONT_ZOOM_OUT ? VK_DOWN : VK_UP, 0);
    else
      // Elsewhere they step the font zoom, whose fonts the settings layer makes.
      Host<CDialogHost>().RunDialogCommand(id, this);
    return;
  }
  if (id >= ID_INDICATOR_LIST_TREND && id <= ID_INDICATOR_LIST_VOLUME) {
    ChooseListedIndicator(id);
    return;
  }
  if (id >= ID_OPEN_PAGE_FIRST && id <= ID_OPEN_PAGE_LAST) {
    CStringArray names;
    CPtrArray frames;
    GetOpenPages(names, frames);
    // The offset counts live frames only, with the same window test as BuildOpenPageMenu uses for
    // numbering. With frames A, dead, C, offset 1 is C. Changing the test in one place alone would
    // shift the commands against the menu.
    int wanted = (int)id - ID_OPEN_PAGE_FIRST, seen = 0;
    for (int i = 0; i < names.GetSize(); ++i) {
      CQvChildFrame* frame = static_cast<CQvChildFrame*>(frames[i]);
      if (!frame || !::IsWindow(frame->m_hWnd)) continue;
      if (seen++ != wanted) continue;
      frame->ActivateFrame(-1);
      AddPageToHistory(frame, names[i]);
      frame->RequestPageData();
      return;
    }
    return;
  }
  if (id >= ID_MARKET_REPORT_SHANGHAI && id <= ID_MARKET_REPORT_FOREX) {
    OpenMarketReport(id);
    return;
  }
  if (id == ID_HK_GROWTH_SECTOR) {
    // The second stock type of the 0x4500 futures market opens as a sector.
    const MarketInfo* info = GetMarketInfoOfMarket(0x4500);
    if (info && info->nTypeCount >= 2 && info->nTypeCount <= MAX_STOCK_TYPES) OnBlockCommand(info->nMenuIds[1]);
    return;
  }
  if (id >= ID_HK_INDEX_FIRST && id <= ID_HK_INDEX_LAST) {
    CStockList* list = nullptr;
    int first = 0, end = 0;
    // The range is worked out again at the click, since the menu keeps only offsets. With first at
    // 100, the ID three above ID_HK_INDEX_FIRST means stock 103, and an index at or past the end
    // is ignored.
    if (!HongKongIndexRange(list, first, end)) return;
    int index = first + (int)(id - ID_HK_INDEX_FIRST);
    if (index < 0 || index >= end) return;
    CStockInfo* stock = list->GetStock(index);
    if (!stock) return;
    // The scope lives on the stack and is passed by address. That holds because SendMessage
    // returns only after the receiver is done; a posted message would find it gone.
    StockScope scope;
    scope.SetCode(&stock->m_code);
    SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
    return;
  }
}

// Turns a market-class command into one of the market's own menu commands and sends that to this
// frame. The ID must lie in the report range, because it indexes the table unchecked; both callers
// of the table test the range first.
void CQvChildFrame::OpenMarketReport(UINT id) {
  int n = (int)id - ID_MARKET_REPORT_SHANGHAI;
  const MarketReport& report = kMarketReports[n];
  MarketInfo* info = MarketOfReport(report);
  if (!info) {
    WriteErrorReport("Corvanex", kCommandsSource, report.noClassLine, "出错了");
    return;
  }
  int count = info->nTypeCount;
  // The count comes from the market record, while nMenuIds is read only up to MAX_STOCK_TYPES, so
  // it is capped before the scan and before the last type is derived from it.
  if (count > MAX_STOCK_TYPES) count = MAX_STOCK_TYPES;
  if (count < (id == ID_MARKET_REPORT_SHANGHAI ? 2 : 1)) {
    WriteErrorReport("Corvanex", kCommandsSource, report.noTypesLine, "出错了");
    return;
  }
  int type = 0;
  switch (id) {
    case ID_MARKET_REPORT_SHANGHAI:
    case ID_MARKET_REPORT_FUTURES: type = 1; break;
    // The last type is taken: with 3 types that is entry 2 of nMenuIds.
    case ID_MARKET_REPORT_HONGKONG: type = count - 1; break;
    case ID_MARKET_REPORT_OUTER:
      // The -1 serves both as "nothing found" and as the loop's condition to go on, so the first
      // type with a menu ID wins. With IDs 0, 0, 7 the result is type 2; with zeros alone the
      // command ends quietly.
      type = -1;
      for (int i = 0; i < count && type < 0; ++i)
        if (info->nMenuIds[i] != 0) type = i;
      if (type < 0) return;
      break;
    default: type = 0; break;
  }
  int menuId = info->nMenuIds[type];
  if (id == ID_MARKET_REPORT_FOREX) {
    CString line;
    line.Format("打开外汇ID %d", menuId);
    WriteErrorReport("Corvanex", kCommandsSource, 5939, line);
  }
  SendMessage(WM_COMMAND, (WPARAM)menuId, 0);
}

// ---- menu updates

void CQvChildFrame::OnUpdatePageCommandRange(UINT id, CCmdUI* ui) {
  UpdatePageCommandRangeRules(id, ui);
  // Comes after the rules because they may have enabled the item; a command that is not offered
  // must end up grayed whatever they decided.
  if (!IsCommandOffered(id)) ui->Enable(FALSE);
}

// Sets check marks and enabling, and rebuilds the lists whose contents change at run time while
// the menu is being updated. The builders change the very menu that MFC is walking, so each must
// correct the walk's position before it returns.
void CQvChildFrame::UpdatePageCommandRangeRules(UINT id, CCmdUI* ui) {
  if (id == ID_FONT_TEMPLATE_MENU || id == ID_COLOR_TEMPLATE_MENU) {
    // The colour (28879) and font (28878) template lists are the main frame's.
    Host<CMainWindowHost>().UpdateTemplateMenu(ui, id);
    return;
  }
  if (id == ID_PAGE_SAVE) {
    CQvChildFrame* active = GetActivePageFrame();
    // The page looked at is the active one, or this frame when none is active, which is the same
    // choice SaveCurrentPage makes.
    ui->Enable(!Host<CPageRegistryHost>().IsBuiltInPageName((active ? active : this)->GetPageDescriptor().strName));
    return;
  }
  if (id >= ID_MARKET_REPORT_SHANGHAI && id <= ID_MARKET_REPORT_FOREX) {
    CPtrArray markets;
    // One market of the class is enough, because MarketOfReport falls back to the first market of
    // the class when the row's own market is absent.
    ui->Enable(GetMarketsOfClass(kMarketReports[id - ID_MARKET_REPORT_SHANGHAI].category, markets) > 0);
    return;
  }
  if (id == ID_FONT_ZOOM_OUT || id == ID_FONT_ZOOM_IN) {
    // The argument tells the direction, so at the largest size only zooming in is grayed and
    // zooming out stays available.
    ui->Enable(!GetPublicData()->IsFontZoomAtLimit(id == ID_FONT_ZOOM_IN));
    return;
  }
  // The entries built earlier start at ID_OPEN_PAGE_FIRST, so an update of the first entry must
  // rebuild the list just as the menu's own item does.
  if (id == ID_OPEN_PAGE_MENU || id == ID_OPEN_PAGE_FIRST) {
    BuildOpenPageMenu(ui);
    return;
  }
  if (id == ID_WINDOW_STYLE_MENU) {
    BuildStyleMenu(ui);
    return;
  }
  if (id == ID_STAR_FIELD_X_AXIS || id == ID_STAR_FIELD_Y_AXIS) {
    BuildStarFieldAxisMenu(ui);
    return;
  }
  if (id >= ID_MARKET_CLASS_MENU_FIRST && id <= ID_MARKET_CLASS_MENU_LAST) {
    // The class's markets in the item's sub-menu.
    static const int kClasses[] = {0x1000, 0x2000, 0x4000, 0x5000, 0x8000};
    // Emptied before it is filled, since otherwise each update would append the markets once more.
    // The ID offset selects the class: the third ID stands for 0x4000.
    if (CMenu* sub = ui->m_pSubMenu) {
      while (sub->GetMenuItemCount() > 0) sub->DeleteMenu(0, MF_BYPOSITION);
      AppendMarketMenus(sub, kClasses[id - ID_MARKET_CLASS_MENU_FIRST], FALSE, id != 28766, FALSE);
    }
    return;
  }
  if (id == ID_PAGE_LIST_MENU) {
    BuildPageListMenu(ui);
    return;
  }
  if (id >= ID_COLOR_TEMPLATE_FIRST && id <= ID_COLOR_TEMPLATE_LAST) {
    CStringArray names;
    CString current;
    Host<CSettingsHost>().GetColorTemplateNames(names, current);
    const int index = (int)id - ID_COLOR_TEMPLATE_FIRST;
    // An ID beyond the number of templates is unchecked; the index test must come first, as it
    // guards the array access.
    ui->SetCheck(index < names.GetSize() && names[index].CompareNoCase(current) == 0);
    return;
  }
  if (id >= ID_SPLIT_LOCK_UNIT && id <= ID_SPLIT_LINK_CODES) {
    static const DWORD kStyles[] = {0x800, 0x2000, 0x4000, 0x8000};
    // The four IDs match the style bits by position, so the second one tests 0x2000. With no split
    // view around the focus all of them show unchecked.
    CSplitViewLink* split = FindFocusedSplitView();
    ui->SetCheck(split && (split->GetSplitStyle() & kStyles[id - ID_SPLIT_LOCK_UNIT]) != 0);
    return;
  }
  if (id == ID_HK_INDEX_MENU) {
    BuildHongKongIndexMenu(ui);
    return;
  }
}

void CQvChildFrame::BuildHongKongIndexMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pSubMenu ? ui->m_pSubMenu : ui->m_pMenu;
  CStockList* list = nullptr;
  int first = 0, end = 0;
  // Where no usable range exists the menu keeps its former content, because the test comes before
  // anything is deleted.
  if (!menu || !HongKongIndexRange(list, first, end)) return;
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
  if (end <= first || GetStockTypeCount(0x2300) < 1) {
    // The placeholder carries ID_HK_INDEX_MENU, the ID that leads back to this method, so a later
    // update of it can fill in the list.
    menu->AppendMenu(MF_STRING, ID_HK_INDEX_MENU, "无");
  } else {
    // The ID follows the position in the stock list, not the number of items added. If a stock is
    // missing at offset 2, the next item still gets offset 3, which is what the click handler adds
    // to first. IDs above 40930 are not given out.
    for (int i = first; i < end && ID_HK_INDEX_FIRST + (i - first) <= 40930; ++i)
      if (CStockInfo* stock = list->GetStock(i)) menu->AppendMenu(MF_STRING, ID_HK_INDEX_FIRST + (i - first), stock->GetName());
  }
  // Needed only when the items went into the menu being walked. A sub-menu has its own item count
  // and does not disturb the outer walk.
  if (menu == ui->m_pMenu) {
    ui->m_nIndex = menu->GetMenuItemCount() - 1;
    ResyncCmdUI(ui);
  }
}

// Replaces the listed pages by the pages open now, numbered from 1, with the active one checked.
// With no open page the menu is left alone.
void CQvChildFrame::BuildOpenPageMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  CStringArray names;
  CPtrArray frames;
  int entries = GetOpenPages(names, frames);
  if (!menu || entries == 0) return;
  for (int i = 0; i < entries; ++i) menu->DeleteMenu(ui->m_nID + i, MF_BYCOMMAND);
  // The deletions may have shortened the menu below the remembered position, and the new items are
  // inserted at that position.
  if (ui->m_nIndex > menu->GetMenuItemCount()) ui->m_nIndex = menu->GetMenuItemCount();
  CQvChildFrame* active = GetActivePageFrame();
  // Gives both the visible number and the command ID, and rises only for live frames, so it must
  // not be replaced by the loop index.
  int number = 0;
  for (int i = 0; i < entries; ++i) {
    CQvChildFrame* frame = static_cast<CQvChildFrame*>(frames[i]);
    if (!frame || !::IsWindow(frame->m_hWnd)) continue;
    CString title = frame->GetTitle(), text;
    // A page titled by its chart ("[大盘-分时走势]") is listed by the parts of its name alone.
    if (title.GetLength() > 2 && title[0] == '[' && title[title.GetLength() - 1] == ']')
      title = title.Mid(1, title.GetLength() - 2);
    // The text before the first dash goes into brackets: "大盘-分时走势" as the first page is listed as
    // "1、[大盘]分时走势". A title without a dash is replaced by the frame's listed name.
    int dash = title.Find('-');
    if (dash >= 0)
      text.Format("%i、[%s]%s", number + 1, (LPCSTR)title.Left(dash), (LPCSTR)title.Mid(dash + 1));
    else
      text.Format("%i、%s", number + 1, (LPCSTR)frame->GetListedName(names[i]));
    UINT flags = MF_BYPOSITION | MF_STRING | (frame == active ? MF_CHECKED : 0);
    menu->InsertMenu(ui->m_nIndex++, flags, ID_OPEN_PAGE_FIRST + number, text);
    ++number;
  }
  // Insertion left the index one past the last new item; stepping back lets the loop's own
  // increment land on the item that follows the list.
  if (ui->m_nIndex > 0) --ui->m_nIndex;
  ResyncCmdUI(ui);
}

// ---- window styles

void CQvChildFrame::BuildStyleMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  const CStringArray& styles = GetPublicData()->GetStyleNames();
  if (styles.GetSize() == 0) {
    WriteErrorReport("Corvanex", kCommandsSource, 4230, "无界面风格设置");
    return;
  }
  CString current = GetPublicData()->GetCurrentStyleName();
  // The styles go in ahead of the item being updated, which is then deleted by its ID. With 3
  // styles at position 5 they take 5 to 7, the old item moves to 8 and goes, and the index is left
  // at 7 so that the walk continues at 8.
  UINT at = ui->m_nIndex;
  for (int i = 0; i < styles.GetSize(); ++i) {
    CString text;
    text.Format("%d.%s", i + 1, (LPCSTR)styles[i]);
    UINT flags = MF_BYPOSITION | MF_STRING | (styles[i].CompareNoCase(current) == 0 ? MF_CHECKED : 0);
    menu->InsertMenu(at++, flags, ID_WINDOW_STYLE_FIRST + i, text);
  }
  menu->DeleteMenu(ID_WINDOW_STYLE_MENU, MF_BYCOMMAND);
  ui->m_nIndex = at - 1;
  ResyncCmdUI(ui);
}

CSplitViewLink* CQvChildFrame::FindFocusedSplitView() {
  // From the focus upwards until a split view or a splitter window.
  for (HWND window = ::GetFocus(); window && ::IsWindow(window); window = ::GetParent(window)) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    // Windows that have no permanent MFC object are passed over, and the climb goes on with their
    // parent.
    if (!object) continue;
    if (CSplitViewLink* split = dynamic_cast<CSplitViewLink*>(object)) return split;
    // A splitter ends the search, so a split view lying outside it is not returned. The split test
    // stands before this one and therefore wins for an object that is both.
    if (object->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) return nullptr;
  }
  return nullptr;
}

// Returns TRUE once the page's menu has been shown and FALSE when the page has no usable menu, so
// the caller can tell the two apart. The popup belongs to the loaded menu, which must live until
// tracking is over.
BOOL CQvChildFrame::ShowPageContextMenu() {
  CMenu menu;
  if (!m_descriptor.nMenuId || !menu.LoadMenu(m_descriptor.nMenuId)) return FALSE;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return FALSE;
  // Changes only the copy loaded for this call; the menu resource itself still has the item.
  popup->DeleteMenu(26151, MF_BYCOMMAND);
  Host<CDialogHost>().TrackPopupAtCursor(popup, this);
  return TRUE;
}

CSplitViewLink* CQvChildFrame::FindSplitViewOfActiveView() {
  // From the active view upwards until a split view or a tab view.
  CView* active = GetActiveView();
  // Unlike the search from the focus, this one starts at the frame's active view, stops at a tab
  // view and climbs past splitter windows.
  for (HWND window = active ? active->m_hWnd : nullptr; window && ::IsWindow(window); window = ::GetParent(window)) {
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (!object) continue;
    if (CSplitViewLink* split = dynamic_cast<CSplitViewLink*>(object)) return split;
    if (IsViewKind(object, PageViewKind::TabManager)) return nullptr;
  }
  return nullptr;
}

void CQvChildFrame::OnPageMenuCommand(UINT id) {
  switch (id) {
    case ID_PAGE_NEW:  // 新建: the page dialog
    case ID_PAGE_SAVE_AS:  // 另存为
      Host<CDialogHost>().RunDialogCommand(id, this);
      return;
    case ID_PAGE_SAVE:
      SaveCurrentPage(SAVE_PAGE_PLAIN);
      return;
    case ID_PAGE_OPEN:
      Host<CPageRegistryHost>().ShowOpenPageDialog("", TRUE);
      return;
    case ID_PAGE_CLOSE:
      // The last page is never closed.
      if (IsClosingAllPages()) SaveCurrentPage(SAVE_PAGE_AND_CLOSE);
      return;
    default:
      break;
  }
  if (id >= ID_WINDOW_STYLE_FIRST && id <= ID_WINDOW_STYLE_LAST) {
    // The ID offset is the position in the list of style names, the same numbering BuildStyleMenu
    // gave out.
    SwitchWindowStyle((int)id - ID_WINDOW_STYLE_FIRST);
    return;
  }
  if ((id >= ID_SPLIT_CLOSE && id <= ID_SPLIT_LINK_CODES) || (id >= ID_SPLIT_COMMAND_FIRST && id <= ID_SPLIT_COMMAND_LAST)) {
    if (CSplitViewLink* split = FindFocusedSplitView()) split->OnSplitCommand(id, 0, 0);
    return;
  }
}

// Stores the chosen style name in the settings file, loads it as the current style and opens its
// default page. An index outside the list is logged and changes nothing.
void CQvChildFrame::SwitchWindowStyle(int index) {
  const CStringArray& styles = GetPublicData()->GetStyleNames();
  if (index < 0 || index >= styles.GetSize()) {
    WriteErrorReport("Corvanex", kCommandsSource, 4847, "风格切换出错了");
    return;
  }
  // The reader's spelling: on a case-sensitive file system another spelling is another file.
  CString file = GetSpecialPath(SF_SETTING) + "windowstyle.ini";
  // Written before the load, because LoadCurrentStyle gets no argument and the choice reaches it
  // only through what is stored. If loading fails, no page is opened.
  WriteProfileStringValue("页面风格", "当前风格", styles[index], file);
  if (GetPublicData()->LoadCurrentStyle()) OpenStyleDefaultPage();
}

CQvChildFrame* CQvChildFrame::OpenStyleDefaultPage() { return OpenStyleDefaultPageThen(0); }

// Closes the other pages, opens the default page of the current style and posts it the follow-up
// value. The order matters: the stock is taken first, the other pages close next, and this frame
// stays until the new page handles the posted message. Returns the new page, or null if none
// opened or the message could not be posted.
CQvChildFrame* CQvChildFrame::OpenStyleDefaultPageThen(LPARAM followUp) {
  CodeInfo stock{};
  BOOL haveStock = FALSE;
  if (CStockInfo* current = GetCurrentStock()) {
    // Copied by value, so the code remains valid whatever happens to the pages and their stock
    // while the style changes.
    stock = current->m_code;
    haveStock = TRUE;
  }
  Host<CPageRegistryHost>().BeginStyleSwitch();
  Host<CPageRegistryHost>().CloseOtherPages(this);
  CQvChildFrame* opened = nullptr;
  CWindowStyleRecord style;
  if (GetWindowStyleConfig()->ReadCurrentStyle(&style)) {
    // The page's own stock goes before the style's default stock.
    if (!haveStock) stock = style.defaultStock;
    // A style that names no default page gets this fixed one. The name is then resolved with the
    // stock before the page is opened.
    const CString page = style.strDefaultPage.IsEmpty() ? CString("动态显示牌") : style.strDefaultPage;
    opened = Host<CPageRegistryHost>().OpenPageWithStock(this, Host<CPageRegistryHost>().ResolveLinkedPageName(page, &stock), &stock);
    // The new page closes the others, this one too, when the running handler is over: closing
    // now would free this frame under its own handler. Unposted, the pages stay open.
    if (opened && !(::IsWindow(opened->m_hWnd) && opened->PostMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 9, followUp))) opened = nullptr;
  }
  // The style's hot keys apply even when no page opened.
  CString colour, font, hotKeys;
  if (GetPublicData()->ReadStyleTemplates(colour, font, hotKeys) && !hotKeys.IsEmpty())
    ApplyHotKeyTemplate(GetSpecialPath(SF_KEYBOARD) + hotKeys, 1);
  return opened;
}

// Passes the command unchanged to the data view, and drops it when that view is missing or no
// cut-page view.
void CQvChildFrame::OnIndexTrendCommand(UINT id) {
  CView* data = GetDataView();
  if (data && IsCutPageView(data)) data->SendMessage(WM_COMMAND, id);
}

void CQvChildFrame::BuildStarFieldAxisMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  // Holds the ID of the item being updated and hides the message variable of the same name within
  // this method. The up to 20 fields get this ID and the ones after it.
  const UINT g_nMsgGetTevMain = ui->m_nID;
  LPCSTR section = g_nMsgGetTevMain == 29190 ? "星空图X" : "星空图Y";
  const CString profile = GetAppProfilePath();
  const int current = ReadProfileIntDefault(section, "Current", -1, profile);
  // Must come before the insertions: the first field reuses this ID, so a later deletion by ID
  // could remove the new item instead of the old one.
  menu->DeleteMenu(g_nMsgGetTevMain, MF_BYCOMMAND);
  UINT at = ui->m_nIndex;
  UINT checked = 0;
  for (int i = 0; i < 20; ++i) {
    CString key;
    key.Format("%d", g_nMsgGetTevMain + i);
    // The keys are the command IDs in decimal, so for 29190 they run from "29190" to "29209". A
    // missing key reads as -1 and is skipped, and so is a number without a column definition.
    const int field = ReadProfileIntDefault(section, key, -1, profile);
    CQvColumnDef* column = field >= 0 ? GetColumnDefinition(field) : nullptr;
    if (!column) continue;
    // The eleventh slot starts a second menu column. If that slot is empty there is no break,
    // since the flag belongs to the slot and not to the number of items shown.
    menu->InsertMenu(at++, MF_BYPOSITION | MF_STRING | (i == 10 ? MF_MENUBREAK : 0), g_nMsgGetTevMain + i, column->m_caption);
    if (field == current) checked = g_nMsgGetTevMain + i;
  }
  if (checked) menu->CheckMenuRadioItem(g_nMsgGetTevMain, g_nMsgGetTevMain + 19, checked, MF_BYCOMMAND);
  // Points at the last inserted field or, when none was inserted, at the item before the deleted
  // one, so that the walk goes on with the item that follows.
  ui->m_nIndex = at > 0 ? at - 1 : 0;
  ui->m_nIndexMax = menu->GetMenuItemCount();
}

void CQvChildFrame::BuildPageListMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  CStringArray names;
  Host<CPageRegistryHost>().GetPageNames(names);
  // Removes by position whatever stands last in the menu, so it relies on the separator of the
  // page list being the final item.
  auto deleteLast = [&] { menu->DeleteMenu(menu->GetMenuItemCount() - 1, MF_BYPOSITION); };
  if (names.GetSize() == 0) {
    // The placeholder and the separator after the list go.
    menu->DeleteMenu(ui->m_nID, MF_BYCOMMAND);
    deleteLast();
    ui->m_nIndex = ui->m_nIndex >= 2 ? ui->m_nIndex - 2 : 0;
    ui->m_nIndexMax = menu->GetMenuItemCount();
    return;
  }
  // The old entries are removed by ID, counting up from the item being updated, to make room for
  // the rebuilt list.
  for (int i = 0; i < names.GetSize(); ++i) menu->DeleteMenu(ui->m_nID + i, MF_BYCOMMAND);
  if (ui->m_nIndex > (UINT)menu->GetMenuItemCount()) ui->m_nIndex = menu->GetMenuItemCount();
  int inserted = 0;
  // The position among the shown pages sets number and ID, so pages kept out of the menu leave no
  // gap. The list ends when the ID would exceed 29156.
  for (int i = 0; i < names.GetSize() && ID_PAGE_LIST_FIRST + inserted <= 29156; ++i) {
    BOOL inMenu = FALSE;
    CString hotKey;
    if (!Host<CPageRegistryHost>().ReadMenuPage(names[i], inMenu, hotKey) || !inMenu) continue;
    CString text;
    text.Format("%i、%s\t%s", inserted + 1, (LPCSTR)names[i], (LPCSTR)hotKey);
    menu->InsertMenu(ui->m_nIndex++, MF_BYPOSITION | MF_STRING, ID_PAGE_LIST_FIRST + inserted, text);
    ++inserted;
  }
  // No page was marked for the menu, so the separator that set off the list is removed as well.
  if (inserted == 0) {
    deleteLast();
    if (ui->m_nIndex > 0) --ui->m_nIndex;
  }
  if (ui->m_nIndex > 0) --ui->m_nIndex;
  ui->m_nIndexMax = menu->GetMenuItemCount();
}

void CQvChildFrame::SaveCurrentPage(int mode) {
  CQvChildFrame* active = GetActivePageFrame();
  if (!active) active = this;
  // A plain save of a page without a name does nothing; the other modes go on to SavePage even
  // then.
  if (mode == SAVE_PAGE_PLAIN && active->GetPageDescriptor().strName.IsEmpty()) return;
  if (Host<CPageRegistryHost>().SavePage(active, mode) < 0) Host<CDialogHost>().Ask("未知错误！", "", MB_OK);
}

namespace {

// The finance graphics are those of a domestic stock that is no index.
bool HasFinanceStock(CPageCommandView* view) {
  // Starts out zeroed and is filled by GetCurrentCode, so the market type may be read only after
  // that call has succeeded. A null view gives false.
  CodeInfo code{};
  return view && view->GetCurrentCode(code) && IsDomesticStockMarket(code.wMarketType);
}

}  // namespace

void CQvChildFrame::OnFinanceChartCommand(UINT id) {
  CPageCommandView* view = dynamic_cast<CPageCommandView*>(GetCutPageView());
  // HasFinanceStock also rejects a null view, so it has to stand before the calls on the view.
  if (id == ID_FINANCE_CHART_FIRST && HasFinanceStock(view) && view->HasFinanceGraphics()) view->ShowFinanceGraphics();
}

// Applies the same conditions as the command itself, in the same order, so that an enabled item
// has graphics to show.
void CQvChildFrame::OnUpdateFinanceChartCommand(CCmdUI* ui) {
  CPageCommandView* view = dynamic_cast<CPageCommandView*>(GetCutPageView());
  // Grayed too where the view has no finance graphics to show.
  ui->Enable(ui->m_nID == 30648 && HasFinanceStock(view) && view->HasFinanceGraphics());
}
