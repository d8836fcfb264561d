// The report switch: a picked market, ranking, category or sector command becomes a page target
// that the page's report shows; and the special (ranking) report of the multi-stock page.
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "pages/BlockMenu.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/Ranking.h"
#include "pages/ViewCutPage.h"

#include <cstring>

namespace {

// The market list belongs to types 0x5110 and 0x5210 alone, so a target of another type must not
// carry entries left from an earlier pick.
void ClearMarketList(StockItemInfo& target) {
  if (target.code.wMarketType != 0x5110 && target.code.wMarketType != 0x5210)
    std::memset(target.marketTypes, 0, sizeof target.marketTypes);
}

// Rebuilds the list from the type already in the target, so the type must be final before the
// call. The twelve entries step by 0x10: 0x5110 gives 0x5110, 0x5120 and so on up to 0x51C0. Other
// types end with a zeroed list.
void FillMarketList(StockItemInfo& target) {
  std::memset(target.marketTypes, 0, sizeof target.marketTypes);
  const WORD type = target.code.wMarketType;
  if (type != 0x5110 && type != 0x5210) return;
  for (int i = 0; i < 12; i++) target.marketTypes[i] = (WORD)(type + 0x10 * i);
}

// Zeroing the whole buffer first keeps the tail of a longer old name from surviving behind a
// shorter one.
void SetName(StockItemInfo& target, const CString& name) {
  std::memset(target.name, 0, sizeof target.name);
  CopyGbkPrefix(target.name, name, sizeof target.name);
}

}  // namespace

// The owner's name is written in both outcomes: a name that fails either test blanks it, so the
// old sector doesn't stay behind. FALSE makes OnBlockCommand drop the command.
int CViewCutPage::TakeTabSector(const CString& name, StockItemInfo* owner) {
  // A tab's name becomes a file name in the sector folder: one that would leave it names nothing.
  const BOOL exists = IsSafeBlockName(name) && FileExists(GetBlockFilePath(name));
  if (owner) SetName(*owner, exists ? name : CString());
  return exists;
}

// The target travels as a raw pointer inside an INT_PTR, and OnBlockCommand passes its own local
// record, so the pointer is good only until this call returns. With layout flag 0x100 the grid is
// placed in this view; otherwise a page of its own is opened for it.
void CViewCutPage::OpenSpecialReport(StockItemInfo* target) {
  if (!target) return;
  if (TestLayoutFlags(0x100)) {
    SetFigureKindWord(0x100);
    if (CRuntimeClass* grid = RankingGridClass())
      ApplyLayoutCommand(grid, 27331, (INT_PTR)target, nullptr);
    return;
  }
  CPageFrameLink* link = GetPageFrameLink(OpenTemplatePageFrame(29856, 1, 0, nullptr));
  CViewCutPage* view = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
  if (view) view = view->GetPageRootView();
  CRuntimeClass* grid = RankingGridClass();
  if (view && grid) view->ApplyLayoutCommand(grid, 27331, (INT_PTR)target, nullptr);
}

// Works on a copy of the page's record, so a branch that returns early leaves the page's target as
// it was. Branches that fall through to the end have the copy opened as a report, or set on the
// page itself when its category is 114.
void CViewCutPage::OnBlockCommand(UINT id) {
  StockItemInfo target = *GetItem();
  ClearMarketList(target);
  // Mapping comes before the range tests, which therefore see the mapped id.
  id = MapAlternativeBlockId(id);
  // While this stays -1, the flags and category set by the branch itself are kept at the end.
  int listKind = -1;  // the list kind of a sector or category row
  auto category = [&](WORD type) {
    target.code.wMarketType = type;
    target.flags = 0x8100;
    ClearMarketList(target);
  };
  auto market = [&](int first, DWORD kind, WORD type) {
    target.category = first;
    target.flags = kind;
    target.code.wMarketType = type;
    std::memset(target.code.szCode, 0, sizeof target.code.szCode);
  };
  CPageTable* table = IsTablePage() ? GetPageTable(m_pTableWnd) : nullptr;
  if (id == 27332) {
    if (CWnd* grid = table ? table->GetTableGrid() : nullptr)
      if (::IsWindow(grid->m_hWnd)) grid->SendMessage(WM_COMMAND, id, 0);
    return;
  }
  if (id >= 27281 && id <= 27291) return;
  // These commands belong to the table window; on a page without a table they are dropped.
  if (id == 26217 || id == 26234 || id == 26235 || (id >= 27221 && id <= 27280)) {
    if (table) m_pTableWnd->SendMessage(WM_COMMAND, id, 0);
    return;
  }
  // The order follows the command ids, not the type values: 26207 is index 5 and gives 0x1103,
  // while 26205 gives 0x1104.
  static const WORD kSh[] = {0x1100, 0x1101, 0x1102, 0x1104, 0x1105, 0x1103};
  static const WORD kSz[] = {0x1200, 0x1201, 0x1202, 0x1204, 0x1205, 0x1203};
  static const WORD kSpecial[] = {0x1101, 0x1102, 0x1103, 0x1201, 0x1202, 0x1203};
  if (id >= 26202 && id <= 26207) {
    market(130, 0x8100, kSh[id - 26202]);
  } else if (id >= 26211 && id <= 26216) {
    market(130, 0x8100, kSz[id - 26211]);
  } else if (id >= 26221 && id <= 26226) {
    market(130, 0x8100, 0xFFFF);
  } else if (id >= 26229 && id <= 26232) {
    // The flags follow the id: 26229 gives 0x8A00 and 26232 gives 0x8D00, all on type 0x1101.
    market(131, 0x8A00 + 0x100 * (id - 26229), 0x1101);
  } else if (id == 26233) {
    target.category = 104;
    OpenReportItem(&target, 26023, 1);
    return;
  } else if (id == 26236 || (id >= ID_TAB_SECTOR_FIRST && id <= 26256)) {
    if (id == 26236) {
      // The sector manager ended with a sector chosen in the table's tab: take its name.
      if (!table || RunSectorManager(8) != 2) return;
      if (StockItemInfo* owner = table->GetOwnerRecord()) {
        if (!TakeTabSector(table->GetTabItemName(), owner)) return;
      }
    }
    listKind = 0x8300;
    BuildBlockMenu(&target, nullptr, id, nullptr, BLOCKMENU_USER, nullptr, 0, "", "block.def");
  } else if (id == 26264 || (id >= ID_SYSTEM_SECTOR_FIRST && id <= 26564)) {
    if (id == 26264) {
      if (!table || RunSectorManager(4) != 2) return;
      if (StockItemInfo* owner = table->GetOwnerRecord())
        if (!TakeTabSector(table->GetTabItemName(), owner)) return;
    }
    listKind = 0x8200;
    BuildBlockMenu(&target, nullptr, id, nullptr, BLOCKMENU_SYSTEM, nullptr, 0, "", "block.def");
  } else if (id >= 26576 && id <= 26636) {
    const int type = FindStockTypeById((int)id);
    // An unknown type ends the command here, whereas the next range goes on with the type the
    // target already has.
    if (type == -1) return;
    category((WORD)type);
    listKind = 0x8100;
  } else if (id >= 26637 && id <= 27037) {
    const int type = FindStockTypeById((int)id);
    // On a category 114 target only the type changes; listKind stays -1, so the flags survive.
    if (target.category == 114) {
      if (type != -1) target.code.wMarketType = (WORD)type;
    } else {
      if (type != -1) target.code.wMarketType = (WORD)type;
      // These two ids have fixed types that override the lookup, so they must come after it and
      // before FillMarketList, which reads the final type.
      if (id == 26871) target.code.wMarketType = 0x5903;
      if (id == 26857) target.code.wMarketType = 0x5C00;
      FillMarketList(target);
      listKind = 0x8100;
    }
  } else if (id >= 27038 && id <= 27107) {
    CStringArray keys;
    ReadIniNames("@股票特别分类@", keys, GetUserBlockDefPath(), "");
    const INT_PTR index = (INT_PTR)id - 27037;
    listKind = 0x8200;
    // An index past the end of the names leaves the target's name alone. A name the settings know
    // as a block switches the kind from 0x8200 to 0x8300.
    if (index < keys.GetSize()) {
      SetName(target, keys[index]);
      CPublicData* settings = GetPublicData();
      if (settings && settings->BlockNameExists(keys[index])) listKind = 0x8300;
    }
  } else if (id >= 27108 && id <= 27188) {
    if (target.category != 153) target.category = 272;
    target.flags = 0x804A;
    // The offset shares the type ids of the 26637 range: 27108 looks up 26637, and 27188 looks up
    // 26717.
    const int type = FindStockTypeById((int)id - 471);
    if (type != -1) target.code.wMarketType = (WORD)type;
    OpenSpecialReport(&target);
    return;
  } else if (id >= 27209 && id <= 27219) {
    const MarketInfo* info = GetMarketInfoOfMarket(0x1400);
    const int position = (int)id - 27209;
    // The position is held below both the market's own type count and the array's capacity, since
    // the id range allows positions 0 to 10 whatever the market has.
    if (!info || position >= min<int>(info->nTypeCount, MAX_STOCK_TYPES)) return;
    market(130, 0x8100, info->types[position].wType);
  } else if (id == 27292 || id == 27296 || id == 27297) {
    // The unchanged target.
  } else if ((id >= 27293 && id <= 27295) || (id >= 27302 && id <= 27304)) {
    // Two separate id runs share one table: 27293 to 27295 take entries 0 to 2, and 27302 to 27304
    // take 3 to 5, so 27303 gives 0x1202.
    market(272, 0x140, kSpecial[id <= 27295 ? id - 27293 : id - 27302 + 3]);
  } else if (id >= 27321 && id <= 27331) {
    OpenSortReport(0x40 + (int)(id - 27321));
    return;
  } else {
    return;
  }
  // Runs after the branches, so the list kind replaces flags set earlier, such as those from the
  // category lambda. Category 153 is kept; others become 130.
  if (listKind != -1) {
    target.flags = (DWORD)listKind;
    if (target.category != 153) target.category = 130;
  }
  // Tests the page's own record because the copy's category may have just been changed to 130 or
  // 272; it is put back to 114 and the page reloads in place.
  if (GetItem()->category == 114) {
    target.category = 114;
    SetItem(&target);
    ReloadTarget();
    return;
  }
  OpenReportItem(&target, 0, 1);
}

// Translates a short code into a block command: 3 becomes 26206. The returned id says only that
// the code was in the table, not that a report opened; an unknown code gives -1.
LRESULT CViewCutPage::OnReportSwitchMessage(WPARAM wParam, LPARAM) {
  static const struct {
    WPARAM code;
    UINT command;
  } kSwitches[] = {{1, 26203}, {2, 26204}, {3, 26206}, {5, 26201}, {6, 26202}, {7, 26205}, {10, 26221}};
  for (const auto& entry : kSwitches)
    if (entry.code == wParam) {
      OnBlockCommand(entry.command);
      return entry.command;
    }
  return -1;
}

// ---- the finance chart page

BOOL CViewCutPage::HasFinanceGraphics() { return CRuntimeClass::FromName("CQvGraphicFinanceView") != nullptr; }

// Both checks come before the page is opened, so a missing stock or an unregistered chart class
// doesn't leave an empty page behind.
void CViewCutPage::ShowFinanceGraphics() {
  CodeInfo code{};
  if (!GetCurrentCode(code) || !HasFinanceGraphics()) return;
  CFrameWnd* frame = OpenTemplatePageFrame(30649, 1, 0, nullptr);
  CPageFrameLink* link = frame ? GetPageFrameLink(frame) : nullptr;
  auto* view = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr;
  // The opened frame may hold this very view, which is then left on its present stock.
  if (!view || view == this) return;
  StockItemInfo item;
  item.code = code;
  view->ChangeStock(&item, 1, 1, 0, 0);
}
