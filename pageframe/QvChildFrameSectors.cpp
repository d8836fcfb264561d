// Frame-level sector commands and the market stock-type sub-menus of the page menus.
#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "formula/StockItemInfo.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "mfc/Afx.h"
#include "chartbase/RequestBatch.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "companions/RecvSend/PacketTypes.h"
#include "resources/Resource.h"

namespace {

// Offset of a stock type's special-category command from its category command.
constexpr int kSpecialCategoryOffset = 471;

// What a menu leaves out and how its ids are shifted; AppendStockTypes applies the same filter to
// the whole block, so menus that mix markets pass one filter per market.
struct TypeFilter {
  bool skipIndex;     // leave out domestic index types
  // Tested on the raw type word, separately from the domestic index test above.
  bool skipBit40;     // leave out types whose type word has bit 0x40
  // Added to the block's own menu id of a type, so one type can answer to two commands: with an
  // offset of 471, id 26600 becomes 27071.
  int idOffset;
};

// The trimmed name of a stock type that has a name and stocks; empty otherwise.
CString ListedTypeName(const StockTypeInfo& type) {
  // One byte longer than the field and zero-filled, so a name that fills the whole field still
  // ends in a null.
  char raw[sizeof type.szName + 1] = {};
  memcpy(raw, type.szName, sizeof type.szName);
  CString name(raw);
  name.Trim();
  // A type without stocks gives the same empty string as a nameless one, so callers need just one
  // test.
  return type.nCount > 0 ? name : CString();
}

// Appends the listable stock types of a market block; the number appended.
int AppendStockTypes(CMenu* menu, const MarketInfo* info, const TypeFilter& filter) {
  int added = 0;
  // The count comes from the market's data; the clamp keeps the loop inside the types array, and a
  // negative count runs no pass.
  const int count = std::min<int>(info->nTypeCount, MAX_STOCK_TYPES);
  for (int i = 0; i < count; ++i) {
    const StockTypeInfo& type = info->types[i];
    const CString name = ListedTypeName(type);
    if (name.IsEmpty()) continue;
    if (filter.skipIndex && IsDomesticIndexType(type.wType)) continue;
    if (filter.skipBit40 && (type.wType & 0x40)) continue;
    // The id is taken by the type's own index i, not by the number of entries added, so skipped
    // types do not shift the ids of those after them.
    menu->AppendMenu(MF_STRING, info->nMenuIds[i] + filter.idOffset, name);
    ++added;
  }
  return added;
}

// Deletes at position 0 until nothing is left, since the items behind move up after each deletion.
void ClearMenu(CMenu* menu) {
  while (menu->GetMenuItemCount() > 0) menu->DeleteMenu(0, MF_BYPOSITION);
}

// The framework walks a popup by raising m_nIndex up to m_nIndexMax. After a rebuild both must fit
// the new menu: with 12 items the index becomes 11, so the walk ends there instead of running
// update handlers over the fresh entries. An empty menu gives 0 for both.
void ResyncToEnd(CCmdUI* ui, CMenu* menu) {
  ui->m_nIndexMax = menu->GetMenuItemCount();
  ui->m_nIndex = ui->m_nIndexMax > 0 ? ui->m_nIndexMax - 1 : 0;
}

// Sector menus the page view's builder appends behind the placeholder item of the CCmdUI, which
// then goes; nothing changes when the builder is missing or appended nothing.
void BuildSectorMenuInPlace(CCmdUI* ui, UINT firstId, LPCSTR file) {
  CMenu* menu = ui->m_pMenu;
  BlockMenuBuilder build = GetBlockMenuBuilder();
  if (!menu || ui->m_pSubMenu || !build) return;
  // Must run before the deletion below: the builder appends at the end, so the placeholder keeps
  // its position m_nIndex, and a result of 0 or less leaves it in the menu.
  if (build(nullptr, menu, firstId, nullptr, BLOCK_NAMES_USER, nullptr, 1, "", file) <= 0) return;
  // By position: the first appended entry may carry the placeholder's own id.
  menu->DeleteMenu(ui->m_nIndex, MF_BYPOSITION);
  ResyncToEnd(ui, menu);
}

// Null until SetBlockMenuBuilder is called; whoever fetches it has to test for that.
BlockMenuBuilder g_blockMenuBuilder = nullptr;

}  // namespace

// While no builder is set, the sector menus keep their placeholders and the system-sector commands
// of OnBlockCommand do nothing.
void SetBlockMenuBuilder(BlockMenuBuilder builder) { g_blockMenuBuilder = builder; }
BlockMenuBuilder GetBlockMenuBuilder() { return g_blockMenuBuilder; }

// Turns one of three placeholders into the sectors of its own file. The placeholder's id picks the
// file and is also the first id given to the entries: 41224 reads block.2 and numbers from 41224.
void CQvChildFrame::OnUpdateBlockFileMenu(UINT, CCmdUI* ui) {
  static const char* const kFiles[] = {"block.1", "block.2", "block.3"};
  const UINT id = ui->m_nID;
  // Guards the index into kFiles, which has exactly one name for each of the three ids.
  if (id < 41223 || id > 41225) return;
  BuildSectorMenuInPlace(ui, id, kFiles[id - 41223]);
}

// Appends to what the menu already holds, without clearing or separating. The result 1 says that
// both market tables were found, not that entries were added; with 0 the menu is unchanged.
int FillHkTypePopup(CMenu* menu) {
  const MarketInfo* main = GetMarketInfoOfMarket(0x2100);
  const MarketInfo* growth = GetMarketInfoOfMarket(0x2200);
  if (!menu || !main || !growth) return 0;
  // Index types are left out for 0x2100 but kept for 0x2200 below; BuildHkTypeMenu filters the
  // same way, so change both together.
  AppendStockTypes(menu, main, {true, false, kSpecialCategoryOffset});
  AppendStockTypes(menu, growth, {false, false, kSpecialCategoryOffset});
  return 1;
}

// Replaces the whole popup, so it can run again at each opening without doubling entries. When a
// table is missing or neither market has types, the menu stays empty.
void CQvChildFrame::BuildHkTypeMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  ClearMenu(menu);
  const MarketInfo* main = GetMarketInfoOfMarket(0x2100);
  const MarketInfo* growth = GetMarketInfoOfMarket(0x2200);
  if (main && growth && (main->nTypeCount > 0 || growth->nTypeCount > 0)) {
    AppendStockTypes(menu, main, {true, false, kSpecialCategoryOffset});
    menu->AppendMenu(MF_SEPARATOR);
    AppendStockTypes(menu, growth, {false, false, kSpecialCategoryOffset});
  }
  ResyncToEnd(ui, menu);
}

// Rebuilds the popup from 0x1100 and 0x1200; either table may be missing and the other is still
// listed.
void CQvChildFrame::BuildShSzTypeMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  ClearMenu(menu);
  int added = 0;
  if (const MarketInfo* sh = GetMarketInfoOfMarket(0x1100)) {
    // The bit 0x40 types are left out of this market alone; the 0x1200 call below keeps them.
    added += AppendStockTypes(menu, sh, {true, true, kSpecialCategoryOffset});
    // Depends on the entries really appended, not on the table's type count, so a market whose
    // types are all filtered out leaves no separator at the top.
    if (added) menu->AppendMenu(MF_SEPARATOR);
  }
  if (const MarketInfo* sz = GetMarketInfoOfMarket(0x1200))
    added += AppendStockTypes(menu, sz, {true, false, kSpecialCategoryOffset});
  if (!added) {
    ClearMenu(menu);
    // A single entry with command id 0 keeps the popup from being empty.
    menu->AppendMenu(MF_STRING, 0, "无");
  }
  ResyncToEnd(ui, menu);
}

// Dispatches in three stages: user sectors picked by number, then the commands the frame handles
// itself, then whatever is left to a page view's own OnBlockCommand. The first two stages return,
// so an id handled there does not reach a view.
void CQvChildFrame::OnBlockCommand(UINT id) {
  // Stored before any branch, since OnUpdateBlockCommand compares it with the ids 27818 to 27868
  // to place the check mark.
  m_nLastBlockCommand = (int)id;
  if (IsAddToSectorCommand(id)) {
    // The same list the page view's builder numbered the picks by.
    CStringArray names;
    GetPublicData()->GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
    const int index = (int)id - ADD_TO_SECTOR_FIRST;
    // The sector takes the page's stock itself, not merely the sector's name.
    CStockInfo* stock = GetCurrentStock();
    // The names are read afresh, so the list may be shorter than when the menu was built; an index
    // past its end is ignored.
    if (index < names.GetSize() && stock) AddStockToSector(names[index], stock);
    return;
  }
  switch (id) {
    case ID_SECTOR_NOTHING:
    case ID_SECTOR_ADD_FIRST:
      return;
    case ID_CHOOSE_STOCKS: {
      CString text;
      text.Format("%i;%i", 272, 74);
      Host<CPageRegistryHost>().RunMenuPageCommand(text);
      return;
    }
    case ID_SERVER_SCREENING:
    case ID_SCREEN_CAPTURE:
    case ID_REPORT_FIELD_GROUPS:
      Host<CDialogHost>().RunDialogCommand(id, this);
      return;
    case ID_DEFAULT_PAGE:
      Host<CPageRegistryHost>().OpenPageCommand(id, this);
      return;
    case ID_ADD_SYSTEM_SECTOR_FIRST: case ID_ADD_SYSTEM_SECTOR_FIRST + 1: case ID_ADD_SYSTEM_SECTOR_FIRST + 2:
    case ID_ADD_SYSTEM_SECTOR_FIRST + 3: case ID_ADD_SYSTEM_SECTOR_FIRST + 4: case ID_ADD_SYSTEM_SECTOR_FIRST + 5:
    case ID_ADD_SYSTEM_SECTOR_FIRST + 6: case ID_ADD_SYSTEM_SECTOR_FIRST + 7: case ID_ADD_SYSTEM_SECTOR_FIRST + 8:
    case ID_ADD_SYSTEM_SECTOR_FIRST + 9: case ID_ADD_SYSTEM_SECTOR_LAST: {
      // A system sector of the add-to-sector menu takes the page's stock, as the user sectors do.
      BlockMenuBuilder build = GetBlockMenuBuilder();
      StockItemInfo target;
      target.Clear();
      CStockInfo* stock = GetCurrentStock();
      // Here the builder gets a target and no menu, the reverse of BuildSectorMenuInPlace: it
      // resolves the id to a sector, and the name is then read from the target.
      if (stock && build && build(&target, nullptr, id, nullptr, BLOCK_NAMES_SYSTEM, nullptr, 0, "", "block.def") > 0) {
        const CString name = target.GetName();
        if (!name.IsEmpty()) AddStockToSector(name, stock);
      }
      return;
    }
    case ID_SYSTEM_STOCK_POOL: {
      // The server's system stock pool, then the pool's sector on the report page.
      BYTE request[64] = {};
      // The fields are copied to fixed offsets of the zeroed block: type at 0, serial at 2,
      // command at 4, size at 16, name at 24. The name may take 32 bytes, so it ends by offset 56
      // of 64.
      const WORD type = PACKET_STOCK_POOL;
      memcpy(request, &type, 2);
      request[2] = (BYTE)NextRequestSerial(1);
      const DWORD command = id;
      memcpy(request + 4, &command, 4);
      // Has to equal the size of the request array, which is also what SendRequest is given.
      const SHORT size = 64;
      memcpy(request + 16, &size, 2);
      CopyGbkPrefix((char*)request + 24, "系统股票池", 32);
      CQvChildFrame* active = GetActivePageFrame();
      (active ? active : this)->SendRequest(request, sizeof request, 0, 0);
      StockScope scope;
      scope.SetName("系统股票池");
      // Sent, not posted: scope lives on the stack, so the receiver must be done with it before
      // this call returns.
      SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
      return;
    }
    default:
      break;
  }
  // The rest belongs to a page view's sector commands; the report page serves ids without one.
  CView* view = GetCutPageView();
  // Ids 27221 to 27280 go to the report page even when a page view is present. Other ids from
  // 26576 up go there only when there is no view or it is of the Info kind; lower ids stay with
  // the current view.
  const bool needsReport = (id >= 27221 && id <= 27280) ||
                           (id >= 26576 && (!view || IsViewKind(view, PageViewKind::Info)));
  if (needsReport) {
    CWnd* report = Host<CPageTemplateHost>().OpenTemplatePage(26201, TRUE);
    // If the page did not open or is another kind of frame, view becomes null and the cast below
    // drops the command.
    view = report && report->IsKindOf(RUNTIME_CLASS(CQvChildFrame)) ? static_cast<CQvChildFrame*>(report)->GetCutPageView()
                                                                      : nullptr;
  }
  if (CPageCommandView* commands = dynamic_cast<CPageCommandView*>(view)) commands->OnBlockCommand(id);
}

void CQvChildFrame::OnUpdateBlockCommand(CCmdUI* ui) {
  CView* view = GetCutPageView();
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(view);
  // Without a command view the entry keeps the state it came with.
  if (!commands) return;
  const UINT id = ui->m_nID;
  if (id >= 27818 && id <= 27868 && commands->GetPageKind() == 15) ui->SetCheck((int)id == m_nLastBlockCommand);
  if (id == 26233) ui->Enable(commands->GetPageType() != 144);
  // The placeholder is 26263, but the entries that replace it are numbered from 26265.
  if (id == 26263) BuildSectorMenuInPlace(ui, 26265, "block.def");
  // The view's flags hold the chosen id with bit 0x100 added: 27321 is marked when they equal
  // 27577.
  if (id >= 27321 && id <= 27331 && commands->GetPageType() == 272) ui->SetRadio(commands->GetTargetFlags() == (id | 0x100));
  if (id == 27332) ui->SetCheck((commands->GetGridStyle() & 0x100000) != 0);
}

// Reads one stock per line as "type code", with the type in decimal and anything after a second
// blank ignored: "4353 600000 x" looks up code 600000 in market type 0x1101. Bad lines and unknown
// stocks are skipped without stopping the rest. The result is the array's size, so it includes
// stocks the caller had already put in.
int ParseBlockText(const CString& text, CPtrArray& stocks) {
  int start = 0;
  while (start < text.GetLength()) {
    int end = text.Find("\r\n", start);
    if (end < 0) end = text.GetLength();
    CString line = text.Mid(start, end - start);
    // Steps over the two line-end characters; after a last line without them, start lies past the
    // end and the loop stops.
    start = end + 2;
    int blank = line.Find(' ');
    // Drops lines with no blank or with a leading one, as neither has a type before the code.
    if (blank <= 0) continue;
    CString type = line.Left(blank), rest = line.Mid(blank + 1);
    int next = rest.Find(' ');
    CString code = next >= 0 ? rest.Left(next) : rest;
    if (code.IsEmpty()) continue;
    char* stop = nullptr;
    unsigned long value = strtoul(type, &stop, 10);
    // The type must be a number to its last character and fit a WORD; otherwise the cast below
    // would cut it down to some other market.
    if (stop == (LPCSTR)type || *stop || value > 0xFFFF) continue;
    CodeInfo info{};
    info.wMarketType = (WORD)value;
    // Codes shorter than the field are padded with blanks, not nulls, and at most 6 characters are
    // copied.
    memset(info.szCode, ' ', sizeof info.szCode);
    memcpy(info.szCode, (LPCSTR)code, std::min<int>(code.GetLength(), 6));
    if (CStockInfo* stock = FindStockInfo(&info, 0)) stocks.Add(stock);
  }
  return (int)stocks.GetSize();
}

// Reads the whole file in one go, resolves its lines through ParseBlockText and saves the stocks
// found under blockName. Only a failed open shows a message; an empty or oversized file returns 0
// silently.
int CQvChildFrame::ImportBlockFile(LPCSTR path, LPCSTR blockName) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) {
    AfxMessageBox("导入板块失败, 请重试!");
    return 0;
  }
  // A text file of codes; anything beyond a few megabytes is not one.
  const ULONGLONG length = file.GetLength();
  if (length == 0 || length > 16 * 1024 * 1024) return 0;
  CString text;
  char* buffer = text.GetBuffer((int)length);
  UINT got = file.Read(buffer, (UINT)length);
  // Sets the string's length to the bytes really read, which may be fewer than the file length.
  text.ReleaseBuffer((int)got);
  if (text.IsEmpty()) return 0;
  CPtrArray stocks;
  ParseBlockText(text, stocks);
  return GetPublicData()->SaveBlockFile(blockName, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
}

int AddStockToSector(LPCSTR name, CStockInfo* stock) {
  if (!stock) return 0;
  // Appends without duplicates and creates the sector's file when it has none yet.
  CPtrArray stocks;
  stocks.Add(stock);
  return GetPublicData()->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE);
}

// Lists the types of every market of a class and returns how many. The "无" entry of an empty class
// is not counted, so BuildMarketMenus can use the result to decide on column breaks.
int AppendMarketMenus(CMenu* menu, int category, BOOL columnBreak, BOOL separators, BOOL leadingSeparator) {
  if (!menu) return 0;
  CPtrArray markets;
  GetMarketsOfClass(category, markets);
  int added = 0;
  for (INT_PTR m = 0; m < markets.GetSize(); ++m) {
    const MarketInfo* info = static_cast<const MarketInfo*>(markets[m]);
    const int types = std::min<int>(info->nTypeCount, MAX_STOCK_TYPES);
    int ofMarket = 0;
    for (int i = 0; i < types; ++i) {
      const CString name = ListedTypeName(info->types[i]);
      if (name.IsEmpty()) continue;
      UINT flags = MF_STRING;
      // Decided at the first entry of the call, not before the loop, so a class without listed
      // types adds no break or separator. A column break takes precedence over a leading
      // separator.
      if (added == 0) {
        if (columnBreak) flags |= MF_MENUBREAK;
        else if (leadingSeparator) menu->AppendMenu(MF_SEPARATOR);
      } else if (ofMarket == 0 && separators) {
        // Put in when a later market yields its first listed type, so markets without any do not
        // leave two separators in a row.
        menu->AppendMenu(MF_SEPARATOR);
      }
      menu->AppendMenu(flags, info->nMenuIds[i], name);
      ++added;
      ++ofMarket;
    }
  }
  if (added == 0) menu->AppendMenu(MF_STRING, 0, "无");
  return added;
}

// Keeps the first three items and rebuilds all behind them, so repeated openings do not pile up
// entries.
void CQvChildFrame::BuildMarketMenus(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  while (menu->GetMenuItemCount() > 3) menu->DeleteMenu(3, MF_BYPOSITION);
  const int domestic = AppendMarketMenus(menu, 0x1000, FALSE, TRUE, TRUE);
  // A new column starts only if the class before it listed something.
  const int hongKong = AppendMarketMenus(menu, 0x2000, domestic > 0, TRUE, TRUE);
  const int futures = AppendMarketMenus(menu, 0x4000, hongKong > 0, TRUE, TRUE);
  const int outer = AppendMarketMenus(menu, 0x5000, futures == 0, FALSE, TRUE);
  const int forex = AppendMarketMenus(menu, 0x8000, FALSE, TRUE, TRUE);
  const int total = domestic + hongKong + futures + outer + forex;
  ui->m_nIndex += total > 0 ? total - 1 : 0;
  ui->m_nIndexMax = menu->GetMenuItemCount();
}

void CQvChildFrame::BuildFuturesSectorMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  if (!menu || ui->m_pSubMenu) return;
  CPtrArray markets;
  if (GetMarketsOfClass(0x4000, markets) <= 0) return;
  // Only the first market of the class supplies types.
  const MarketInfo* info = static_cast<const MarketInfo*>(markets[0]);
  CStringArray names;
  ReadIniNames("@期货特别分类@", names, GetUserBlockDefPath(), "");
  const int types = std::max(0, std::min<int>(info->nTypeCount, MAX_STOCK_TYPES));
  // The deletion runs over consecutive command ids from the item's own: with 3 types, 2 names and
  // at least 2 items in the menu, that is 5 ids. DeleteMenu simply fails for an id the menu does
  // not have.
  const int drop = (int)std::min<INT_PTR>(names.GetSize(), menu->GetMenuItemCount()) + types;
  for (int i = 0; i < drop; ++i) menu->DeleteMenu(ui->m_nID + i, MF_BYCOMMAND);
  UINT at = 0;
  if (types == 0) {
    menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, 0, "服务端不支持期货数据源");
    ui->m_nIndexMax = menu->GetMenuItemCount();
    return;
  }
  // Copies through a longer zeroed buffer for the missing null, like ListedTypeName, but neither
  // trims nor tests the stock count, so types without stocks are listed here too.
  auto nameOf = [&](int i) {
    char raw[sizeof info->types[i].szName + 1] = {};
    memcpy(raw, info->types[i].szName, sizeof info->types[i].szName);
    return CString(raw);
  };
  bool later = false;
  // Starts at 1 because type 0 gets a place of its own below, under the fixed id 26576.
  for (int t = 1; t < types; ++t) {
    const CString name = nameOf(t);
    if (name.IsEmpty()) continue;
    menu->InsertMenu(at++, MF_BYPOSITION | MF_STRING, info->nMenuIds[t], name);
    later = true;
  }
  if (later) menu->InsertMenu(at++, MF_BYPOSITION | MF_SEPARATOR);
  menu->InsertMenu(at++, MF_BYPOSITION | MF_STRING, 26576, nameOf(0));
  if (later) menu->InsertMenu(at++, MF_BYPOSITION | MF_SEPARATOR);
  // The names are numbered after the types: with 5 types the first name gets 26581.
  for (int i = 0; i < names.GetSize(); ++i) menu->InsertMenu(at++, MF_BYPOSITION | MF_STRING, types + i + 26576, names[i]);
  if (names.GetSize() > 0) menu->InsertMenu(at++, MF_BYPOSITION | MF_SEPARATOR);
  // Rests on the last inserted item, so the walk goes on with the older items that were pushed
  // down behind it.
  ui->m_nIndex = at > 0 ? at - 1 : 0;
  ui->m_nIndexMax = menu->GetMenuItemCount();
}
