// The page view's right-button menus: the table menu, the chart menu by page kind, the flat menu
// of a figure page, and the index-analysis and trend-view commands that come back from them.
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "formula/Expression.h"
#include "globals/Messages.h"
#include "market/MarketType.h"
#include "pages/BlockMenu.h"
#include "pages/ChartPageOps.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/PageSettings.h"
#include "pages/SuperTitle.h"
#include "pages/ViewCutPage.h"
#include "uikit/TevButton.h"

namespace {

// Fills the "加入到板块" popup of a menu with the add-to-sector targets.
void FillAddToSector(CMenu* menu, CPtrArray* popups) {
  if (!menu) return;
  for (int i = 0; i < menu->GetMenuItemCount(); i++) {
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
  for (int i = 0; i < menu->GetMenuItemCount(); i++)
    if (menu->GetMenuItemID(i) == id) return i;
  return -1;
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
  BuildIndicatorMenu(FindSubMenuByText(menu, "常用指标"));
  auto* kline = dynamic_cast<CKLinePageOps*>(GetKLinePane(4));
  BuildMaGroupMenu(FindSubMenuByText(menu, "均线组切换"), kline ? kline->GetMaGroupIndex() : -1);
  BuildIndicatorComboMenu(FindSubMenuByText(menu, "指标图选择"));
}

BOOL CViewCutPage::TrackViewMenu(CMenu* popup) {
  if (!popup) return FALSE;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CWnd* owner = ::GetActivePageFrameWnd();
  if (!owner) owner = this;
  return popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, owner);
}

CMenu* CViewCutPage::BuildTableMenu(CMenu& menu, CPtrArray& popups, UINT requested) {
  RegisterPageMenus();
  UINT id = requested == IDR_BACK_MENU && !TestStyle(HOSTSTYLE_SPLIT_PART) ? IDR_BACK_MENU : IDR_TABLE_MENU;
  if (IsKindOfClassName(this, "CQvGraphicFinanceView")) id = IDR_INDEX_TABLE_MENU;
  if (id == IDR_TABLE_MENU) id = MenuIdForMarket(id, GetItem()->code.wMarketType ? GetItem()->code.wMarketType : 0x1000);
  if (!menu.LoadMenu(id)) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return nullptr;
  FillAddToSector(popup, &popups);
  if (id != IDR_BACK_MENU && id != IDR_INDEX_TABLE_MENU) {
    // Without a grid the page lists no stocks: import instead of batch adding, no display fields.
    const int batch = PositionOf(popup, 30039);
    if (batch >= 0) {
      popup->InsertMenu(batch, MF_BYPOSITION | MF_STRING, 30066, "从文件导入...");
      popup->RemoveMenu(30039, MF_BYCOMMAND);
    }
    const int fields = PositionOf(popup, 30033);
    if (fields > 0) {
      popup->RemoveMenu(fields, MF_BYPOSITION);
      popup->RemoveMenu(fields - 1, MF_BYPOSITION);
    }
  }
  if (IsKindOfClassName(this, "CViewDetail")) {
    const int batch = FindMenuItemByText(popup, "批量加入板块", FALSE, FALSE);
    if (batch >= 0) popup->RemoveMenu(batch, MF_BYPOSITION);
  }
  return popup;
}

void CViewCutPage::OnTableContextMenu(UINT, int, int) {
  CMenu menu;
  CPtrArray popups;
  if (CMenu* popup = BuildTableMenu(menu, popups, 0)) TrackViewMenu(popup);
  DeletePopups(popups);
}

CMenu* CViewCutPage::BuildChartMenu(CMenu& menu, CPtrArray& popups) {
  RegisterPageMenus();
  UINT id = 0;
  const int kind = GetPageKind();
  if (TestStyle(HOSTSTYLE_SPLIT_PART) && IsKindOfClassName(this, "CViewRight")) {
    id = IDR_BACK_ESC_MENU;
  } else if (kind >= 6 && kind <= 9) {
    id = IDR_INDEX_MENU;
  } else if (kind == 3 || kind == 4 || kind == 5 || kind == 15) {
    // A linked right-hand view shows the panel menu; chart pages their own resource by market.
    if (IsKindOfClassName(this, "CViewRight"))
      id = IDR_RIGHT_PANEL_MENU;
    else if (kind != 15)
      id = MenuIdForMarket(kind == 3 ? IDR_TREND_MENU : IDR_KLINE_MENU, GetItem()->code.wMarketType);
  }
  if (!id || !menu.LoadMenu(id)) return nullptr;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return nullptr;
  if (id == IDR_INDEX_MENU) {
    const int analysis = GetItem()->category;
    if (analysis >= 16 && analysis <= 34) popup->CheckMenuItem(28449 + analysis, MF_BYCOMMAND | MF_CHECKED);
  }
  if ((kind == 4 || kind == 5) && id != IDR_RIGHT_PANEL_MENU) AdjustKLineMenu(popup);
  FillAddToSector(popup, &popups);
  // No company information for an index or without a stock.
  CStockInfo* stock = GetStock();
  if (!stock || kind == 5 || IsDomesticIndexType(stock->m_code.wMarketType)) popup->RemoveMenu(30014, MF_BYCOMMAND);
  return popup;
}

void CViewCutPage::OnChartContextMenu(UINT flags, int x, int y, int handled) {
  CMenu menu;
  CPtrArray popups;
  CMenu* popup = BuildChartMenu(menu, popups);
  if (!popup && (IsKindOfClassName(this, "CViewReport") || IsKindOfClassName(this, "CViewDetail"))) {
    OnTableContextMenu(flags, x, y);
    return;
  }
  if (popup) TrackViewMenu(popup);
  DeletePopups(popups);
  (void)handled;
}

void CViewCutPage::OnFigureCommand(UINT id) {
  if (id < 28465 || id > 28483) return;
  StockItemInfo target = *GetItem();
  target.category = 16 + (int)(id - 28465);
  SetItem(&target);
  ChangeStock(&target, 1, 1, 0, 0);
  RecalcLayout(CRect(0, 0, 0, 0), -1);
  Redraw();
}

void CViewCutPage::OnTrendViewCommand(UINT id) {
  static const int kLower[] = {48, 50, 49, 51};  // 28403 分时走势, 28404 量比指标, 28405 买卖力道, 28406 总持指标
  if (id < 28403 || id > 28406) return;
  StockItemInfo* target = GetItem();
  target->flags = (target->flags & 0xFFFF00FF) | ((DWORD)kLower[id - 28403] << 8);
  Invalidate();
}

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
    pCmdUI->Enable(FALSE);
    return;
  }
  const int line = kline->GetMainLineCommand();
  if ((id >= 28724 && id <= 28730) || id == 28736) {
    pCmdUI->SetRadio(id == line);
    return;
  }
  const int kind = GetPageKind();
  switch (id) {
    case 28716:
      // The interval statistics are a dialog of the command host; without it the item is grayed.
      pCmdUI->Enable(kind >= 3 && kind <= 7 && GetPageCommandHost().HasDialogCommand(28716));
      break;
    case 28731:
      pCmdUI->Enable(line == 28749);
      break;
    case 28748: case 28749:
      pCmdUI->SetCheck(id == line);
      break;
    case 28750:
      pCmdUI->Enable(kline->HasIndicatorPanes());
      break;
    case 28751:
      pCmdUI->SetText(kline->AreIndicatorsShown() ? "隐藏指标" : "显示指标");
      pCmdUI->Enable(kline->HasIndicatorPanes());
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
