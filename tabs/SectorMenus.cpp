/*
 * Fills and shows popup menus for the report tabs. ShowGroupMarketMenu turns a tab key into a list
 * of markets and a kind class and hands them to ShowSectorMenu, or goes to ShowRankingMenu.
 * ShowSectorMenu stacks the kinds of each market through AppendMarketKindItems and then, for a
 * sector class, adds the block menu. Rankings are read from the profile anew for each menu and go
 * either into a fresh popup or into a menu that MFC is updating at that moment. What is checked
 * comes from the frame's current item or ranking column.
 */
#include "tabs/SectorMenus.h"

#include <set>
#include <vector>

#include "app/MainFrm.h"
#include "foundation/IniAccess.h"
#include "grid/table/QvGridTable.h"
#include "market/MarketTable.h"
#include "pageframe/QvChildFrame.h"
#include "pages/BlockMenu.h"
#include "pages/ViewCutPage.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/TevButton.h"

namespace {

constexpr char kRankingSection[] = "排名菜单项目";
constexpr int kRankingRecordSize = 76;
// Keys of the section beyond this count are not read.
constexpr int kMaxRankings = 200;

// Two kinds appear in the menu under another caption than the market information gives. The 0x1140
// entries do not pass through here.
CString KindName(CString name) {
  if (name == "贵金属") name = "上海黄金";
  if (name == "LIBOR") name = "现货黄金";
  return name;
}

BOOL Excluded(const CDWordArray& excluded, DWORD value) {
  for (INT_PTR i = 0; i < excluded.GetSize(); ++i)
    if (excluded[i] == value) return TRUE;
  return FALSE;
}

// Null when the frame is no page frame or its cut page is another kind of view, so callers test
// one result instead of two casts.
CViewCutPage* PageViewOf(CWnd* frame) {
  auto* page = DYNAMIC_DOWNCAST(CQvChildFrame, frame);
  return page ? DYNAMIC_DOWNCAST(CViewCutPage, page->GetCutPageView()) : nullptr;
}

CTableBaseWnd* TableOf(CWnd* frame) {
  CViewCutPage* view = PageViewOf(frame);
  return view ? DYNAMIC_DOWNCAST(CTableBaseWnd, view->GetTableWnd()) : nullptr;
}

void Show(CWnd* frame, CMenu& menu, int x, int y) {
  // An empty menu is not tracked, and the callers are not told that nothing appeared.
  if (menu.GetMenuItemCount() > 0) TrackFrameworkPopupMenu(frame, &menu, x, y, 0x801);
}

}  // namespace

CString KindNameOfMarket(const MarketInfo* info, int index) {
  // The index is checked against the array size, not against the market's nTypeCount; staying
  // below that count is up to the caller.
  if (!info || index < 0 || index >= MAX_STOCK_TYPES) return CString();
  const char* text = info->szDisplayNames[index][0] ? info->szDisplayNames[index] : info->types[index].szName;
  // Reading stops after 20 bytes even if no terminating zero was met.
  return CString(text, (int)strnlen(text, 20)).Trim();
}

int AppendMarketKindItems(CMenu* menu, WORD market, int currentType, const CDWordArray& excluded) {
  if (!menu) return 0;
  const BOOL allOfKind = market == 0x1140;
  // Ordinary markets lose their low four bits: 0x1101 is looked up as 0x1100. The value 0x1140 has
  // no lookup of its own here and takes slots 30 to 35 of 0x1100.
  const MarketInfo* info = GetMarketInfo(allOfKind ? 0x1100 : (WORD)(market & 0xFFF0));
  if (!info) return 0;
  const int count = min<int>(info->nTypeCount, MAX_STOCK_TYPES);
  int added = 0;
  const int first = allOfKind ? 30 : 0;
  const int end = allOfKind ? 36 : count;
  for (int i = first; i < end && i < MAX_STOCK_TYPES; ++i) {
    CString name = KindNameOfMarket(info, i);
    if (!allOfKind) name = KindName(name);
    if (name.IsEmpty()) continue;
    const WORD type = info->types[i].wType;
    if (allOfKind) {
      if (Excluded(excluded, type & 0xF)) continue;
    } else {
      // The whole type is compared, so an excluded 0x1100 removes the kind of exactly that type
      // and leaves 0x1101 in the menu. Kinds with an nCount of zero are left out too.
      if (info->types[i].nCount <= 0 || Excluded(excluded, type)) continue;
    }
    const int id = info->nMenuIds[i];
    if (id <= 0) continue;
    // For 0x1140 the low byte decides, so a current type of 0x1241 checks an entry of type 0x1141.
    // The test for a negative current type comes first because -1 masked to a byte is 0xFF and
    // could match a type ending in FF.
    const BOOL checked = allOfKind ? currentType >= 0 && (type & 0xFF) == (currentType & 0xFF) : (int)type == currentType;
    menu->AppendMenu(MF_STRING | (checked ? MF_CHECKED : 0), (UINT)id, name);
    ++added;
  }
  // A flag, not the number of items; ShowSectorMenu places its separators by it.
  return added ? 1 : 0;
}

int ShowSectorMenu(DWORD kindClass, int x, int y, CWnd* frame, const CDWordArray& markets, const CDWordArray& excluded,
                   LPCSTR title) {
  if (!frame) return 0;
  const StockItemInfo* current = nullptr;
  if (CViewCutPage* view = PageViewOf(frame)) current = view->GetItem();
  CTevMenu menu;
  menu.CreatePopupMenu();
  // -1 stands for "no market shown" and leaves the kinds unchecked.
  const int currentType = current && (current->flags & 0xF00) == 0x100 ? current->code.wMarketType : -1;
  BOOL kinds = FALSE;
  // The separator goes in before it is known whether the market has items, and is taken out again
  // if it has none. With three markets of which the second is empty, one separator remains,
  // between the first and the third.
  for (INT_PTR i = 0; i < markets.GetSize(); ++i) {
    if (kinds) menu.AppendMenu(MF_SEPARATOR);
    const BOOL added = AppendMarketKindItems(&menu, (WORD)markets[i], currentType, excluded);
    // A separator only between markets that gave items.
    if (!added && kinds) menu.RemoveMenu(menu.GetMenuItemCount() - 1, MF_BYPOSITION);
    kinds = kinds || added;
  }
  // A base of zero means no sector part, which is how kind class 0 gives a menu of market kinds
  // alone.
  UINT base = 0;
  CString heading;
  if (kindClass == 0x300) {
    heading = "自定义板块";
    base = ID_TAB_SECTOR_FIRST;
  } else if (kindClass == 0x200) {
    heading = title && *title ? title : "查看系统板块";
    base = ID_SYSTEM_SECTOR_FIRST;
  }
  if (base) {
    CString currentName;
    // The whole flags word is compared, not just the class bits, so a current item with further
    // flags set marks no sector.
    if (current && (current->flags == 0x8200 || current->flags == 0x8300)) currentName = current->GetName();
    // The sectors start in a new column with a dividing line, and only when kinds stand before
    // them.
    if (kinds) menu.AppendMenu(MF_SEPARATOR | MF_MENUBARBREAK);
    const WORD blockKind = kindClass == 0x300 ? BLOCKMENU_USER : BLOCKMENU_SYSTEM;
    BuildBlockMenu(nullptr, &menu, base, nullptr, blockKind, currentName, 1, heading, "block.def");
    // The builder's leading separator is not wanted at the top of a menu of its own.
    if (!kinds && menu.GetMenuItemCount() > 1 && menu.GetMenuItemID(0) == 0) menu.RemoveMenu(0, MF_BYPOSITION);
  }
  Show(frame, menu, x, y);
  // The result is 1 even if the menu stayed empty and was not shown.
  return 1;
}

namespace {

#pragma pack(push, 1)
// One ranking of "排名菜单项目": the report column it sorts by and the commands (0 none) and menu
// texts of its two directions.
struct RankingMenuRecord {
  int32_t column;
  int32_t ids[2];
  char texts[2][32];
};
#pragma pack(pop)
// The struct is filled straight from the stored bytes, so its size is part of the data format: 4 +
// 2 * 4 + 2 * 32 = 76. A changed field or packing would misread existing profiles.
static_assert(sizeof(RankingMenuRecord) == kRankingRecordSize);

// The records of the profile in key order; a key whose value cannot be read gives none. `keys`
// is the number of keys looked at.
std::vector<RankingMenuRecord> ReadRankingRecords(int* keys) {
  std::vector<RankingMenuRecord> records;
  CWinApp* app = AfxGetApp();
  CStringArray names;
  if (app) ReadProfileSectionKeys(kRankingSection, names, app->m_pszProfileName);
  // Without an application object the name list stays empty, so the loop does not run and app is
  // not dereferenced in it.
  const int count = (int)min<INT_PTR>(names.GetSize(), kMaxRankings);
  for (int i = 0; i < count; ++i) {
    // Zeroed first, so whatever the read leaves untouched is an id of 0, which the menu builders
    // skip, or an empty text.
    RankingMenuRecord record{};
    if (ReadProfileBinary(kRankingSection, names[i], &record, sizeof record, app->m_pszProfileName) > 0) {
      records.push_back(record);
    }
  }
  if (keys) *keys = count;
  return records;
}

CString RankingText(int number, const RankingMenuRecord& record, int side) {
  CString text;
  // A text may fill its 32 bytes without a terminating zero, hence the bounded length.
  text.Format("%i、%s", number, (LPCSTR)CString(record.texts[side], (int)strnlen(record.texts[side], 32)));
  return text;
}

BOOL RankingChecked(const RankingMenuRecord& record, int side, int currentColumn, int direction) {
  // Side 0 matches direction 0 and side 1 a nonzero direction. 0xFF means the direction is unknown
  // and checks neither side, even if the column happens to match.
  return record.column == currentColumn && (side == 0 ? direction == 0 : direction != 0 && direction != 0xFF);
}

}  // namespace

int AppendRankingItems(CMenu* menu, int currentColumn, int direction) {
  if (!menu) return 0;
  // Numbers run over the items, not the records: a first record with both directions takes 1 and
  // 2, the next starts at 3. A direction without a command uses no number.
  int number = 1, added = 0, keys = 0;
  const std::vector<RankingMenuRecord> records = ReadRankingRecords(&keys);
  for (size_t i = 0; i < records.size(); ++i)
    for (int side = 0; side < 2; ++side) {
      if (records[i].ids[side] <= 0) continue;
      // New columns: a first direction every 20 records, a second one every 15.
      const BOOL breaks = i > 0 && i % (side == 0 ? 20 : 15) == 0;
      UINT flags = MF_STRING | (breaks ? (side == 0 ? MF_MENUBARBREAK | MF_MENUBREAK : MF_MENUBREAK) : 0);
      if (RankingChecked(records[i], side, currentColumn, direction)) flags |= MF_CHECKED;
      menu->AppendMenu(flags, (UINT)records[i].ids[side], RankingText(number++, records[i], side));
      ++added;
    }
  return added;
}

int InsertRankingItems(CCmdUI* ui, int currentColumn, int direction) {
  CMenu* menu = ui ? ui->m_pMenu : nullptr;
  if (!menu || !AfxGetApp()) return 0;
  int count = 0;
  // count receives the keys looked at, including those whose value could not be read, so the
  // deletion below covers at least as many ids as an earlier build could have used for the same
  // keys.
  const std::vector<RankingMenuRecord> records = ReadRankingRecords(&count);
  // The placeholder, or what an earlier build made: each record brings two commands, so the ids
  // after the item's own reach twice the records, and the records' own ids go too, so reopening
  // the menu never lists a ranking twice.
  for (int i = 0; i < max(2 * count, 1); ++i) menu->DeleteMenu(ui->m_nID + i, MF_BYCOMMAND);
  for (const RankingMenuRecord& record : records)
    for (int id : record.ids)
      if (id) menu->DeleteMenu((UINT)id, MF_BYCOMMAND);
  // The deletions may have left the menu shorter than the item's old index, so the insertion point
  // is held to the end of the menu.
  UINT at = min<UINT>(ui->m_nIndex, (UINT)menu->GetMenuItemCount());
  // The separator an earlier build put after its items now follows the place they left.
  static std::set<HMENU> separated;
  // Only a menu that got its separator here is in the set, and the entry is removed only if it
  // really is a separator. One that belongs to the menu itself therefore stays when the rankings
  // are built for the first time.
  if (separated.erase(menu->m_hMenu) && at < (UINT)menu->GetMenuItemCount() &&
      (menu->GetMenuState(at, MF_BYPOSITION) & MF_SEPARATOR))
    menu->RemoveMenu(at, MF_BYPOSITION);
  int number = 1, added = 0;
  const int read = (int)records.size();
  for (size_t i = 0; i < records.size(); ++i)
    for (int side = 0; side < 2; ++side) {
      if (records[i].ids[side] <= 0) continue;
      UINT flags = MF_BYPOSITION | MF_STRING | (i > 0 && i % 15 == 0 ? MF_MENUBREAK : 0);
      if (RankingChecked(records[i], side, currentColumn, direction)) flags |= MF_CHECKED;
      menu->InsertMenu(at++, flags, (UINT)records[i].ids[side], RankingText(number++, records[i], side));
      ++added;
    }
  if (read) {
    menu->InsertMenu(at++, MF_BYPOSITION | MF_SEPARATOR);
    // The handle is remembered so that the next update of the same menu takes this separator out
    // before adding another.
    separated.insert(menu->m_hMenu);
  }
  // The update loop goes on after what was made here.
  ui->m_nIndex = at > 0 ? at - 1 : 0;
  // MFC's update loop runs up to m_nIndexMax; with the old count it would stop before the last
  // items of the grown menu.
  ui->m_nIndexMax = menu->GetMenuItemCount();
  return added;
}

int ShowRankingMenu(int x, int y, CWnd* frame, CCmdUI* ui) {
  // A page frame without a page view has no report to rank.
  if (!frame || (DYNAMIC_DOWNCAST(CQvChildFrame, frame) && !PageViewOf(frame))) return 0;
  // These defaults check nothing and stay in force when the frame has no table or its report is
  // not a CQvGridTable.
  int column = -1, direction = 0xFF;
  if (CTableBaseWnd* table = TableOf(frame)) {
    if (auto* grid = dynamic_cast<CQvGridTable*>(table->GetReport())) {
      column = grid->GetRankColumnId();
      // Ascending is 1 and so checks the second side of a record; descending is 0 and checks the
      // first.
      direction = grid->GetSortAscending() ? 1 : 0;
    }
  }
  // With a command-UI object the position is not used, because the menu is already being opened by
  // its owner.
  if (ui) {
    InsertRankingItems(ui, column, direction);
    return 1;
  }
  CTevMenu menu;
  menu.CreatePopupMenu();
  AppendRankingItems(&menu, column, direction);
  Show(frame, menu, x, y);
  return 1;
}

int ShowGroupMarketMenu(CWnd* frame, int x, int y, int key, UINT mask, LPCSTR text) {
  CDWordArray markets, excluded;
  switch (key) {
    case 1:
      markets.Add(0x1100);
      markets.Add(0x1200);
      markets.Add(0x1140);
      // This bit of the mask takes the kinds of type 0x1100 and 0x1200 themselves out of the menu.
      if (mask & 0x100000) {
        excluded.Add(0x40);
        excluded.Add(0x1100);
        excluded.Add(0x1200);
      }
      return ShowSectorMenu(0, x, y, frame, markets, excluded, "");
    case 2:
    case 4:
    case 8:
    case 16: {
      // Indexed by the key itself: 2 gives 0x2000, 4 gives 0x4000 and 8 gives 0x5000. Key 16 lies
      // outside the nine entries and is handled apart, so a new key needs both a case and a
      // category.
      static const WORD kClasses[] = {0, 0, 0x2000, 0, 0x4000, 0, 0, 0, 0x5000};
      const WORD category = key == 16 ? 0x8000 : kClasses[key];
      if (GetMarketTypesOfClass(category, markets) <= 0) return 0;
      return ShowSectorMenu(0, x, y, frame, markets, excluded, "");
    }
    // The market list is empty for this key and the next, so those menus hold sectors alone.
    case 32: return ShowSectorMenu(0x200, x, y, frame, markets, excluded, text);
    case 64: return ShowSectorMenu(0x300, x, y, frame, markets, excluded, "");
    case 128: return ShowRankingMenu(x, y, frame);
    default: return 0;
  }
}
