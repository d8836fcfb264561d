// The page view's right-button menus: the table menu, the chart menu by page kind, the flat menu
// of a figure page, and the index-analysis and trend-view commands that come back from them.
#include <algorithm>

#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "grid/table/QvGridTable.h"
#include "formula/Expression.h"
#include "globals/Messages.h"
#include "market/MarketType.h"
#include "pageframe/PageEditPermission.h"
#include "pages/BlockMenu.h"
#include "pages/ChartPageOps.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/SuperTitle.h"
#include "pages/ViewCutPage.h"

#include "chartbase/FigureActions.h"
#include "uikit/TevButton.h"
#include "resources/Resource.h"

namespace {

// Fills the "加入到板块" popup of a menu with the add-to-sector targets.
void FillAddToSector(CMenu* menu, CPtrArray* popups) {
  if (!menu) return;
  for (int i = 0; i < (int)menu->GetMenuItemCount(); i++) {
    CString text;
    menu->GetMenuString(i, text, MF_BYPOSITION);
    if (text.Find("加入到板块") < 0) continue;
    if (CMenu* popup = menu->GetSubMenu(i))
      BuildBlockMenu(nullptr, popup, ID_ADD_TO_SECTOR_FIRST, popups, BLOCKMENU_NONE, nullptr, 0, "", "block.def");
    return;
  }
}

void DeletePopups(CPtrArray& popups) {
  for (INT_PTR i = 0; i < popups.GetSize(); i++) delete static_cast<CMenu*>(popups[i]);
  popups.RemoveAll();
}

int PositionOf(CMenu* menu, UINT id) {
  for (int i = 0; i < (int)menu->GetMenuItemCount(); i++)
    if (menu->GetMenuItemID(i) == id) return i;
  return -1;
}

// The settings an analysis report offers in the table menu and in the back menu, top down, each
// list ended by a null text.
struct AnalysisMenuEntry {
  UINT id;
  const char* text;
};
struct AnalysisMenu {
  const char* grid;
  AnalysisMenuEntry table[4];
  AnalysisMenuEntry back[4];
};
constexpr AnalysisMenu kAnalysisMenus[] = {
    {"CGridPhaseReport", {{29918, "更改参数设置"}, {0, nullptr}}, {{29918, "更改参数设置"}, {0, nullptr}}},
    {"CGridTechSortResult",
     {{29920, "时间股票设置"}, {29921, "更改分析指标"}, {29919, "添加分析指标"}, {0, nullptr}},
     {{29920, "时间股票设置"}, {29921, "更改分析指标"}, {29919, "添加分析指标"}, {0, nullptr}}},
    {"CGridIntensityReport",
     {{29920, "时间股票设置"}, {29921, "设定强度参数"}, {0, nullptr}},
     {{29921, "设定强度参数"}, {29920, "时间股票设置"}, {0, nullptr}}},
};

const AnalysisMenuEntry* AnalysisEntriesOf(CWnd* grid, BOOL back) {
  if (!grid) return nullptr;
  for (const AnalysisMenu& menu : kAnalysisMenus)
    if (IsKindOfClassName(grid, menu.grid)) return back ? menu.back : menu.table;
  return nullptr;
}

void InsertAnalysisEntries(CMenu* popup, int position, const AnalysisMenuEntry* entries) {
  position = std::min(position, (int)popup->GetMenuItemCount());
  for (int i = 0; entries[i].text; ++i) popup->InsertMenu(position + i, MF_BYPOSITION | MF_STRING, entries[i].id, entries[i].text);
}

}  // namespace

int CViewCutPage::LoadFigureMenu(CMenu* menu, CPtrArray* popups) {
  if (!menu) return 0;
  RegisterPageMenus();
  UINT id = 0;
  switch (GetPageKind()) {
    case 1: case 2: id = IDR_PLAIN_FIGURE_MENU; break;
    case 3: id = IDR_TREND_FIGURE_MENU; break;
    case 4: case 5: id = IDR_KLINE_FIGURE_MENU; break;
    case 6: case 7: case 8: case 9: id = IDR_INDEX_FIGURE_MENU; break;
    default: return 0;
  }
  if (!menu->LoadMenu(id)) return 0;
  if (id == IDR_KLINE_FIGURE_MENU) AdjustKLineMenu(menu);
  FillAddToSector(menu, popups);
  return 1;
}

void CViewCutPage::AdjustKLineMenu(CMenu* menu) {
  if (!menu) return;
  // The page names the back item: "取消放大" while a zoom can be undone.
  if (auto* ops = dynamic_cast<CChartPageOps*>(GetCurrentPane())) {
    const CString title = ops->GetMenuTitle();
    if (!title.IsEmpty() && PositionOf(menu, 30009) >= 0) menu->ModifyMenu(30009, MF_BYCOMMAND | MF_STRING, 30009, title);
  }
  BuildIndicatorMenu(FindSubMenuByText(menu, "常用指标"));
  auto* kline = dynamic_cast<CKLinePageOps*>(GetKLinePane(4));
  BuildMaGroupMenu(FindSubMenuByText(menu, "均线组切换"), kline ? kline->GetMaGroupIndex() : -1);
  BuildIndicatorComboMenu(FindSubMenuByText(menu, "指标图选择"));
}

BOOL CViewCutPage::TrackViewMenu(CMenu* popup) {
  GetPageEditPermission(popup, this, FALSE);
  CWnd* owner = ::GetActivePageFrameWnd();
  if (!owner) owner = this;
  return TrackMenuAtCursor(popup, owner);
}

void CViewCutPage::OnContextMenuView(CWnd*, CPoint) {
  CPoint cursor;
  ::GetCursorPos(&cursor);
  ScreenToClient(&cursor);
  OnRButtonUp(0, cursor);
}

void CViewCutPage::MarkOwnSectorItem(CMenu* popup) {
  CStockInfo* stock = GetStock();
  CPublicData* settings = GetPublicData();
  if (!popup || !stock || !settings || PositionOf(popup, ID_TOGGLE_OWN_SECTOR) < 0) return;
  CString name = settings->GetDefaultBlockName();
  if (name.IsEmpty()) name = "自选板块";
  if (settings->LoadBlockFile(nullptr, name, TRUE, &stock->m_code, nullptr, nullptr))
    popup->ModifyMenu(ID_TOGGLE_OWN_SECTOR, MF_BYCOMMAND | MF_STRING, ID_TOGGLE_OWN_SECTOR, "从自选板块删除\tIns");
}

CMenu* CViewCutPage::BuildTableMenu(CMenu& menu, CPtrArray& popups, UINT requested) {
  RegisterPageMenus();
  UINT id;
  if (requested == IDR_BACK_MENU)
    id = IsStandaloneView() ? IDR_TABLE_MENU : IDR_BACK_MENU;
  else
    id = IsKindOfClassName(this, "CQvGraphicFinanceView") ? IDR_INDEX_TABLE_MENU : IDR_TABLE_MENU;
  if (id == IDR_TABLE_MENU) id = MenuIdForMarket(id, GetItem()->code.wMarketType ? GetItem()->code.wMarketType : 0x1000);
  // An analysis report's item holds its command where a market would be: no class of its own, so
  // the share markets' menu.
  if (!menu.LoadMenu(id) && (id != IDR_TABLE_MENU || !menu.LoadMenu(IDR_TABLE_MENU + 1))) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return nullptr;
  FillAddToSector(popup, &popups);
  // The table's grid decides what its stocks allow: without rows, importing replaces batch adding;
  // a user sector offers removing, exporting and importing instead of the self-selected item.
  CPageTable* table = IsTablePage() ? GetPageTable(m_pTableWnd) : nullptr;
  auto* grid = dynamic_cast<CQvGridTable*>(table ? table->GetTableGrid() : nullptr);
  // A page that shows no chart page lists stocks (or would).
  if (IsTablePage() || !HasStockPage()) {
    const int batch = PositionOf(popup, 30039);
    if (!grid || grid->GetRowCount() <= grid->GetFixedRowCount()) {
      if (batch >= 0) {
        popup->InsertMenu(batch, MF_BYPOSITION | MF_STRING, 30066, "从文件导入...");
        popup->RemoveMenu(30039, MF_BYCOMMAND);
      }
    } else if (const StockItemInfo* owner = table->GetOwnerRecord(); owner && (owner->flags & 0xF00) == 0x300) {
      CString title = table->GetTabItemName();
      if (title.IsEmpty()) title = ::GetActivePageFrameWnd() ? "导出" : "自选板块";
      if (batch >= 0) {
        popup->InsertMenu(batch, MF_BYPOSITION | MF_STRING, 30044, "从板块中删除");
        popup->InsertMenu(batch + 1, MF_BYPOSITION | MF_STRING, 30064, title);
        popup->InsertMenu(batch + 2, MF_BYPOSITION | MF_STRING, 30066, "从文件导入...");
      }
      popup->RemoveMenu(ID_TOGGLE_OWN_SECTOR, MF_BYCOMMAND);
    }
  }
  if (IsKindOfClassName(this, "CViewDetail")) {
    const int batch = FindMenuItemByText(popup, "批量加入板块", FALSE, FALSE);
    if (batch >= 0) popup->RemoveMenu(batch, MF_BYPOSITION);
  }
  const AnalysisMenuEntry* analysis = AnalysisEntriesOf(grid, id == IDR_BACK_MENU);
  if (id == IDR_BACK_MENU && analysis) {
    InsertAnalysisEntries(popup, 1, analysis);
    popup->InsertMenu(1, MF_BYPOSITION | MF_SEPARATOR);
  } else if (id != IDR_BACK_MENU && (!grid || analysis)) {
    // Without a stock list there are no fields to show and nothing to add to a sector; an analysis
    // report offers its own settings in their place.
    const int fields = PositionOf(popup, 30033);
    if (fields > 0) {
      popup->RemoveMenu(fields, MF_BYPOSITION);
      popup->RemoveMenu(fields - 1, MF_BYPOSITION);
    }
    if (analysis)
      InsertAnalysisEntries(popup, 10, analysis);
    else if (popup->GetMenuItemCount() > 9)
      popup->RemoveMenu(9, MF_BYPOSITION);
  }
  if (grid) grid->AddPageMenuItems(popup, id == IDR_BACK_MENU);
  MarkOwnSectorItem(popup);
  return popup;
}

// `flags` names the menu a table asked for: the short back menu (a table without rows) or 0.
void CViewCutPage::OnTableContextMenu(UINT flags, int, int) {
  CMenu menu;
  CPtrArray popups;
  if (CMenu* popup = BuildTableMenu(menu, popups, flags == IDR_BACK_MENU ? IDR_BACK_MENU : 0)) TrackViewMenu(popup);
  DeletePopups(popups);
}

int CViewCutPage::GetMenuPageKind() {
  // A linked view (the panel beside a chart) has the page kind of the view it stands beside.
  CViewCutPage* peer = IsLinkedView() ? GetPeerView() : nullptr;
  return peer && peer != this ? peer->GetPageKind() : GetPageKind();
}

namespace {

constexpr UINT kTradeWindowId = 0x1007;

// 闪电买入, 闪电卖出, 买入 and 卖出 at the top of the panel menu, only while the main window shows
// its trading window: the orders go through it.
void AddTradeEntries(CMenu* popup) {
  CWnd* main = AfxGetMainWnd();
  HWND trade = main && ::IsWindow(main->m_hWnd) ? ::GetDlgItem(main->m_hWnd, kTradeWindowId) : nullptr;
  if (!popup || !trade || !::IsWindowVisible(trade)) return;
  popup->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, 29823, "卖出");
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, 29822, "买入");
  popup->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, 29821, "闪电卖出");
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, 29820, "闪电买入");
}

}  // namespace

CMenu* CViewCutPage::BuildChartMenu(CMenu& menu, CPtrArray& popups, UINT flags, int x, int y) {
  RegisterPageMenus();
  CChartPageOps* ops = dynamic_cast<CChartPageOps*>(GetCurrentPane());
  const int own = ops ? ops->GetContextMenuId(flags, x, y) : -1;
  // The page showed a menu of its own.
  if (own == kPageShowedOwnMenu) return nullptr;
  const int kind = GetMenuPageKind();
  const BOOL linked = IsLinkedView();
  const WORD market = GetItem()->code.wMarketType;
  int id = -1;
  if (linked && TestStyle(HOSTSTYLE_SPLIT_PART)) {
    id = IDR_BACK_ESC_MENU;
  } else {
    switch (kind) {
      case 3:
        id = own > 0 ? own : linked ? (int)IDR_RIGHT_PANEL_MENU : (int)IDR_TREND_MENU;
        break;
      case 4: case 5:
        // The period menu on the time axis is the page's own: the view shows none there.
        if (own == (int)IDR_KLINE_PERIOD_MENU) return nullptr;
        id = own > 0 ? own : linked && kind == 4 ? (int)IDR_RIGHT_PANEL_MENU : (int)IDR_KLINE_MENU;
        break;
      case 6: case 7: case 8: case 9:
        id = IDR_INDEX_MENU;
        break;
      case 15:
        id = linked ? (int)IDR_RIGHT_PANEL_MENU : own;
        break;
      case 17:
        id = own;
        break;
      default:
        return nullptr;
    }
  }
  if (id == (int)IDR_TREND_MENU || id == (int)IDR_KLINE_MENU || id == (int)IDR_KLINE_HOSTED_MENU)
    id = (int)MenuIdForMarket((UINT)id, market);
  if (id <= 0 || !menu.LoadMenu((UINT)id)) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return nullptr;
  if (id == (int)IDR_INDEX_MENU) {
    const int analysis = GetItem()->category;
    if (analysis >= 16 && analysis <= 34) popup->CheckMenuItem(28449 + analysis, MF_BYCOMMAND | MF_CHECKED);
  }
  if (kind == 4 || kind == 5) AdjustKLineMenu(popup);
  const CStockInfo* shown = GetStock();
  if (id == (int)IDR_RIGHT_PANEL_MENU && shown && MarketCategory(shown->m_code.wMarketType) == 0x2000) {
    // A Hong Kong stock's broker queues: by Chinese or English name, or by seat number.
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, 29988, "中文经纪名");
    popup->AppendMenu(MF_STRING, 29989, "English Broker Name");
    popup->AppendMenu(MF_STRING, 29990, "经纪代码");
  }
  if (id == (int)IDR_RIGHT_PANEL_MENU && ops) AddTradeEntries(popup);
  if (ops) ops->UpdateMenuChecks(popup);
  FillAddToSector(popup, &popups);
  // No company information for an index or without a stock.
  CStockInfo* stock = GetStock();
  if (!stock || kind == 5 || IsDomesticIndexType(stock->m_code.wMarketType)) popup->RemoveMenu(30014, MF_BYCOMMAND);
  MarkOwnSectorItem(popup);
  return popup;
}


void CViewCutPage::OnChartContextMenu(UINT flags, int x, int y, int) {
  CCutBase* page = GetCurrentPane();
  if (!page || page->TestStyle(0x800000)) {
    if (IsKindOfClassName(this, "CViewReport") || IsKindOfClassName(this, "CViewDetail")) OnTableContextMenu(flags, x, y);
    return;
  }
  const int kind = GetMenuPageKind();
  const BOOL known = (kind >= 3 && kind <= 9) || kind == 15 || kind == 17;
  if (!known && !(IsLinkedView() && TestStyle(HOSTSTYLE_SPLIT_PART))) {
    // Other pages show the chart menu of the page frame's page view.
    CPageFrameLink* link = GetPageFrameLink(GetPageFrame());
    auto* main = link ? dynamic_cast<CViewCutPage*>(link->GetCutPageView()) : nullptr;
    if (main && main != this && ::IsWindow(main->m_hWnd)) main->OnChartContextMenu(flags, x, y, 0);
    return;
  }
  CPoint logical(x, y);
  DPtoLP(&logical);
  CMenu menu;
  CPtrArray popups;
  if (CMenu* popup = BuildChartMenu(menu, popups, flags, logical.x, logical.y)) TrackViewMenu(popup);
  DeletePopups(popups);
}

void CViewCutPage::FigureCommand(UINT id, int update) {
  if (CCutBase* pane = GetCurrentPane()) pane->ForwardToChildren(id, update);
}

void CViewCutPage::OnFigureCommand(UINT id) {
  if (id < 28465 || id > 28483) return;
  // The kind's own index (上证领先 is the Shanghai composite's), not the stock the page showed.
  SelectReferenceIndex(16 + (int)(id - 28465));
  StockItemInfo target = *GetItem();
  target.category = 16 + (int)(id - 28465);
  SetItem(&target);
  ChangeStock(&target, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Redraw();
}

void CViewCutPage::OnTrendViewCommand(UINT id) {
  static const int kLower[] = {48, 50, 49, 51};  // 28403 分时走势, 28404 量比指标, 28405 买卖力道, 28406 总持指标
  if (id < ID_TREND_VIEW_PRICE || id > ID_TREND_VIEW_OPEN_INTEREST) return;
  // The ticks have no lower figure to switch: the page must show its minutes first.
  CViewCutPage* main = IsLinkedView() ? GetMainView() : this;
  CCutBase* shown = main && ::IsWindow(main->m_hWnd) ? main->GetCurrentPane() : nullptr;
  if (shown && shown->TestStyle(0x400000)) {
    AfxMessageBox("分笔成交图不能切换,请在分时走势下切换。", MB_OK);
    return;
  }
  StockItemInfo* target = GetItem();
  target->flags = (target->flags & 0xFFFF00FF) | ((DWORD)kLower[id - ID_TREND_VIEW_PRICE] << 8);
  // The intraday page shows the figure chosen.
  if (CCutBase* page = GetCurrentPane()) page->ForwardToChildren(id, 0);
  Invalidate();
}

void CViewCutPage::ShowMassDataDialog() { RunFigureDialog(ID_MASS_DATA_WINDOW, nullptr); }

void CViewCutPage::OnMaGroupCommand(UINT id) {
  const int index = (int)id - 29233;
  if (index < 0 || index > 9) return;
  CString key = "ma";
  if (index) key.Format("ma%d", index);
  key.MakeUpper();
  CExpression* formula = FindFormula(key, FORMULA_KIND_TECH);
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  if (formula && frame) frame->SendMessage(g_nMsgCompileDragData, 0x1002, (LPARAM)formula);
}

ContextMenuItem* CViewCutPage::GetContextMenuItems(CWnd*, int* count) {
  if (count) *count = 0;
  delete m_pMenuItems;
  m_pMenuItems = nullptr;
  CMenu menu;
  CPtrArray popups;
  if (!LoadFigureMenu(&menu, &popups)) {
    DeletePopups(popups);
    return nullptr;
  }
  UpdateMenuItemsUI(&menu, this, TRUE);
  m_pMenuItems = new CArray<ContextMenuItem, const ContextMenuItem&>;
  CollectMenuItems(&menu, *m_pMenuItems);
  DeletePopups(popups);
  if (count) *count = (int)m_pMenuItems->GetSize();
  return m_pMenuItems->GetSize() ? m_pMenuItems->GetData() : nullptr;
}

void CViewCutPage::OnUpdateKLineCommand(UINT, CCmdUI* pCmdUI) {
  CCutBase* page = GetKLinePane(4);
  CKLinePageOps* kline = page && page == GetCurrentPane() ? dynamic_cast<CKLinePageOps*>(page) : nullptr;
  const int id = (int)pCmdUI->m_nID;
  if (!kline) {
    // Another chart page may offer the command in a menu of its own (an overlay's 删除叠加).
    CChartPageOps* ops = dynamic_cast<CChartPageOps*>(GetCurrentPane());
    pCmdUI->Enable(ops && ops->TestCommand(this, id, 0));
    return;
  }
  const int line = kline->GetMainLineCommand();
  if (id == FIGURE_ACTION_EDIT_DATA) {
    // "修改数据": the editor is a dialog of the command host.
    pCmdUI->Enable(Host<CDialogHost>().HasDialogCommand(FIGURE_ACTION_EDIT_DATA));
    return;
  }
  if ((id >= 28724 && id <= 28730) || id == ID_KLINE_FLIP_AXIS) {
    pCmdUI->SetRadio(id == line);
    return;
  }
  const int kind = GetPageKind();
  switch (id) {
    case ID_KLINE_RANGE_STATISTICS:
      // The interval statistics are a dialog of the command host; without it the item is grayed.
      pCmdUI->Enable(kind >= 3 && kind <= 7 && Host<CDialogHost>().HasDialogCommand(ID_KLINE_RANGE_STATISTICS));
      break;
    case ID_KLINE_POINT_FIGURE:
      pCmdUI->Enable(line == ID_BARS_TREND_MERGED);
      break;
    case ID_BARS_ORDINARY: case ID_BARS_TREND_MERGED:
      pCmdUI->SetCheck(id == line);
      break;
    case ID_KLINE_DELETE_SIGNALS:
      pCmdUI->Enable(kline->HasIndicatorPanes());
      break;
    case ID_KLINE_TOGGLE_INDICATORS:
      pCmdUI->SetText(kline->AreIndicatorsShown() ? "隐藏指标" : "显示指标");
      pCmdUI->Enable(kline->HasIndicatorPanes());
      break;
    case ID_KLINE_INDICATOR_NOTES: case ID_KLINE_INDICATOR_PARAMS: case ID_KLINE_EDIT_FORMULA: case ID_KLINE_NEW_FORMULA:
      // The formula editor's commands are not served from a page view.
      pCmdUI->Enable(FALSE);
      break;
    default:
      break;
  }
}

void CViewCutPage::OnDropKLineData() {
  CCutBase* page = GetKLinePane(4);
  if (!page) page = GetKLinePane(5);
  CKLinePageOps* kline = dynamic_cast<CKLinePageOps*>(page);
  if (!kline || !kline->DropLocalData()) return;
  if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->RefreshRequests();
  Redraw();
}
