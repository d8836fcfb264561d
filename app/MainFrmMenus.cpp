// The main menu: loaded by the market class of the current page, pruned of markets the market
// table lacks and of what "FilterMenu.cfg" names, with entries generated from "InfoTree.ini" in
// place of the placeholders the first time their popup opens.
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "app/MainFrmMenus.h"
#include "app/PageFrameLink.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoMenuIds.h"
#include "foundation/ProgramPaths.h"
#include "foundation/ScreenUtils.h"
#include "foundation/TextCodec.h"
#include "market/MarketTable.h"
#include "market/StockList.h"

namespace {

constexpr char kSeparatorKey[] = "菜单分割条";
constexpr char kMainMenuPrefix[] = "添加主菜单";
// Generated ids step over the reserved block 28573-28586, so additions start after it.
constexpr UINT kFirstAdditionId = kLastReservedInfoMenuId + 1;
constexpr UINT kLastAdditionId = kLastInfoMenuId;
constexpr UINT kFirstSystemInfoId = 28514;
// With the reserved block starting at 28573 this range is 28514 to 28572, 59 ids. It stays apart
// from the additions' range, so each builder can clear its own records without touching the
// other's.
constexpr UINT kLastSystemInfoId = kFirstReservedInfoMenuId - 1;
// The colour and font template entries of the template menus.
constexpr UINT kFirstColourTemplateId = 28880, kFirstFontTemplateId = 28890;
constexpr int kTemplateMenuLimit = 10;

// Entries of the first popup that only make sense when the market table has the class.
const struct {
  WORD marketClass;
  // Matched by text against the first popup; a class with a single entry leaves the second pointer
  // null, and the loop in BuildMarketMenus steps over it.
  LPCSTR entries[2];
} kMarketEntries[] = {
    {0x4000, {"国内期货", "股指期货"}}, {0x1000, {"沪深排名", nullptr}}, {0x5000, {"国际市场", nullptr}},
    {0x8000, {"外汇市场", nullptr}},    {0x2000, {"香港股市", "港股综合排名"}},
};

// The buffer starts zeroed, so an entry without text, such as a separator, reads as an empty
// string. Text beyond 255 bytes is cut. The result is trimmed, so a caller comparing with it has
// to trim its own side too.
CString MenuText(HMENU menu, int position) {
  char text[256] = {};
  ::GetMenuString(menu, position, text, sizeof text, MF_BYPOSITION);
  CString s(text);
  s.Trim();
  return s;
}

// The position of the entry with this text among the menu's own entries, -1 when none.
int FindOwnEntry(HMENU menu, const CString& text) {
  // Submenus are not searched, case is ignored, and of several entries with the same text the
  // topmost wins. BuildSystemInfoMenus relies on that when it inserts a popup above a plain entry
  // of the same name.
  for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
    if (MenuText(menu, i).CompareNoCase(text) == 0) return i;
  return -1;
}

BOOL IsSeparatorKey(const CString& key) { return key.CompareNoCase(kSeparatorKey) == 0; }

// Appends the keys of a section to the menu with ids up to lastId, skipping the reserved ids, and
// records each id with its section and key for the page frame; keys past the range are left out.
// The number of lines appended.
int AppendSectionKeys(HMENU target, const CString& section, const CStringArray& keys, UINT& nextId, UINT lastId) {
  // nextId belongs to the caller and runs on from section to section, so ids stay unique within
  // one build. Separators count as lines but use up no id.
  int lines = 0;
  for (int i = 0; i < keys.GetSize(); ++i) {
    if (IsSeparatorKey(keys[i])) {
      ::AppendMenu(target, MF_SEPARATOR, 0, nullptr);
      ++lines;
      continue;
    }
    // Reserved ids and ids of profile links listed in the same menus are stepped over.
    const UINT id = nextId <= lastId ? NextFreeInfoMenuId(nextId, lastId) : 0;
    // Once the range is used up nextId is parked at lastId + 1, so each later key gets 0 here as
    // well. The loop still runs to the end, because separators further down are appended all the
    // same.
    if (!id) {
      nextId = lastId + 1;
      continue;
    }
    nextId = id;
    // Recorded under the id the entry is about to get; nextId moves on only in the append below,
    // so swapping the two steps would file the key under the wrong id.
    RecordInfoMenuEntry(nextId, section, keys[i]);
    ::AppendMenu(target, MF_STRING, nextId++, keys[i]);
    ++lines;
  }
  return lines;
}

CString InfoTreePath() { return GetSpecialPath(4) + "InfoTree.ini"; }

}  // namespace

CString GetFilterMenuCfgPath() { return GetSpecialPath(4) + "FilterMenu.cfg"; }

int MainMenuVariantId(int baseId, int marketClass) {
  // -1 has to be resolved before the mask, since -1 & 0xF000 is 0xF000 and would end in the
  // default case. Without a page frame callback the class falls back to 0x1000.
  if (marketClass == -1)
    marketClass = GetOpenPageLink().getPageMarketClass ? GetOpenPageLink().getPageMarketClass() : 0x1000;
  // Only the top digit counts: 0x1234 is treated as 0x1000 and gives baseId + 1.
  switch (marketClass & 0xF000) {
    case 0x1000: return baseId + 1;
    case 0x2000: return baseId + 2;
    case 0x4000:
    case 0x5000: return baseId + 3;
    case 0x8000: return baseId + 5;
    default: return -1;
  }
}

// Deletes at most one entry, the first match in the popup at topIndex. Without a menu argument it
// works on the current main menu bar. A missing bar, an index out of range, a top entry without a
// popup and an unknown text all return 0 and change nothing.
int CMainFrame::RemoveMenuItemByText(CString text, int topIndex, CMenu* menu) {
  HMENU bar = menu ? AfxHmenuOf(menu) : nullptr;
  if (!bar) {
    CMenu* current = GetMainMenuBarMenu(this);
    bar = current ? AfxHmenuOf(current) : nullptr;
  }
  if (!bar || topIndex < 0 || topIndex >= ::GetMenuItemCount(bar)) return 0;
  HMENU popup = ::GetSubMenu(bar, topIndex);
  if (!popup) return 0;
  // MenuText trims the menu's side, so an untrimmed key from a settings file would not match.
  text.Trim();
  const int at = FindOwnEntry(popup, text);
  if (at < 0) return 0;
  ::DeleteMenu(popup, at, MF_BYPOSITION);
  return 1;
}

// The order matters: the removals and the filter act on the menu loaded here, so loading after
// them would discard their work, and the redraw comes last to show the result. A class without a
// menu variant returns before anything is touched.
int CMainFrame::BuildMarketMenus(int) {
  const int id = MainMenuVariantId(IDR_MAIN_MENU_BASE, -1);
  if (id == -1) return 0;
  LoadMainMenuBar(this, id);
  for (const auto& row : kMarketEntries) {
    CPtrArray markets;
    // One market of the class is enough to keep its entries.
    if (GetMarketsOfClass(row.marketClass, markets) > 0) continue;
    for (LPCSTR entry : row.entries)
      if (entry) RemoveMenuItemByText(entry, 0, nullptr);
  }
  ApplyMainMenuFilter(this);
  RedrawMainMenuBar(this);
  return 1;
}

// Each key of the section is an entry text and its value the zero-based index of the popup holding
// it, so a value of 2 removes the entry from the third popup. A value that does not start with a
// number counts as 0, the first popup. The market and tool bar filters run from here too, even
// when the menu section is empty.
int ApplyMainMenuFilter(CMainFrame* frame) {
  const CString file = GetFilterMenuCfgPath();
  if (!frame || ::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return 0;
  CStringArray keys;
  ReadProfileSectionKeys("主菜单", keys, file);
  for (int i = 0; i < keys.GetSize(); ++i) {
    const CString value = ReadProfileStringCopy("主菜单", keys[i], "", file);
    frame->RemoveMenuItemByText(keys[i], atoi(value), nullptr);
  }
  ApplyMarketMenuFilter();
  ApplyToolBarFilter(frame);
  return 1;
}

// Changes the market table itself, not a menu. A key is a hexadecimal market or type code and its
// value a comma list of type codes to keep. Key 1100 drops the types of market 0x1100 that are not
// listed; key 1101 drops type 0x1101 alone, unless its own list names it.
int ApplyMarketMenuFilter() {
  const CString file = GetFilterMenuCfgPath();
  if (::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return 0;
  CStringArray keys;
  ReadProfileSectionKeys("市场菜单", keys, file);
  for (int i = 0; i < keys.GetSize(); ++i) {
    // Text that is not hexadecimal converts to 0 and is skipped by the next line.
    const DWORD key = strtoul(keys[i], nullptr, 16);
    if ((key & 0xFFFF) == 0) continue;
    CStringArray keep;
    SplitStringByText(ReadProfileStringCopy("市场菜单", keys[i], "", file), ",", keep);
    // The lowest digit selects the type, so it is masked off to find the market: 0x1101 looks up
    // 0x1100.
    MarketInfo* market = GetMarketInfoOfMarket((WORD)(key & 0xFFF0));
    if (!market) continue;
    const BOOL wholeMarket = (key & 0xF) == 0;
    // The stored count is forced into 0 to MAX_STOCK_TYPES, so the loop cannot index past the
    // types and display name arrays.
    const int count = market->nTypeCount < 0 ? 0 : market->nTypeCount > MAX_STOCK_TYPES ? MAX_STOCK_TYPES : market->nTypeCount;
    for (int t = 0; t < count; ++t) {
      StockTypeInfo& type = market->types[t];
      if (IsCodeInHexList(keep, type.wType)) continue;
      if (!wholeMarket && type.wType != (WORD)key) continue;
      memset(market->szDisplayNames[t], 0, sizeof market->szDisplayNames[t]);
      type.nCount = 0;
      if (wholeMarket) {
        if (CStockList* list = GetMarketList(market->wType)) list->ClearKeys();
      }
    }
  }
  return 1;
}

// The keys are command ids and their values are not read. The position is looked up anew for each
// key, because removing a button shifts those behind it.
int ApplyToolBarFilter(CMainFrame* frame) {
  const CString file = GetFilterMenuCfgPath();
  if (!frame || !GetMainToolBarWindow() || ::GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return 0;
  CStringArray keys;
  ReadProfileSectionKeys("工具条", keys, file);
  for (int i = 0; i < keys.GetSize(); ++i) {
    const int command = atoi(keys[i]);
    if (command <= 0) continue;
    const int index = MainToolBarCommandToIndex((UINT)command);
    if (index >= 0) MainToolBarRemoveButton(index);
  }
  return 1;
}

// ---- generated entries

int BuildMainMenuAdditions(HMENU popup, UINT* itemIndex, const CString& infoTreeFile) {
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, infoTreeFile);
  CStringArray kept;
  for (int i = 0; i < sections.GetSize(); ++i) {
    CString name = sections[i];
    name.TrimLeft();
    // The trimmed copy serves only the test; the name is kept as the file has it, because it is
    // used again to read the section.
    if (name.Find(kMainMenuPrefix) == 0) kept.Add(sections[i]);
  }
  // Comes before the early return, so records of an earlier build go even when the file no longer
  // has any additions.
  ClearInfoMenuEntries(kFirstAdditionId, kLastAdditionId);
  if (kept.IsEmpty()) return 0;
  ::DeleteMenu(popup, ID_MAIN_MENU_ADDITIONS, MF_BYCOMMAND);
  // The placeholder is gone, so the index steps back and then advances by each line added to this
  // popup. With a last placeholder at 3 and four lines, it goes to 2 and then to 6, the new last
  // entry.
  --*itemIndex;
  UINT nextId = kFirstAdditionId;
  for (int s = 0; s < kept.GetSize(); ++s) {
    CStringArray keys;
    if (!ReadProfileSectionKeys(kept[s], keys, infoTreeFile) || keys.IsEmpty()) continue;
    CString name = kept[s];
    name.TrimLeft();
    CStringArray parts;
    SplitStringByText(name, "-", parts);
    HMENU current = popup;
    HMENU newMenu = nullptr;
    CString newName;
    // Part 0 is the prefix, so the path starts at 1. Existing submenus are followed; the first
    // part without one gets a new popup and ends the walk. A name with no further parts adds its
    // keys directly to the opened popup.
    for (int p = 1; p < parts.GetSize(); ++p) {
      const int at = FindOwnEntry(current, parts[p]);
      HMENU sub = at >= 0 ? ::GetSubMenu(current, at) : nullptr;
      if (!sub) {
        newMenu = ::CreatePopupMenu();
        newName = parts[p];
        break;
      }
      current = sub;
    }
    HMENU target = newMenu ? newMenu : current;
    const int lines = AppendSectionKeys(target, kept[s], keys, nextId, kLastAdditionId);
    // Lines that land in a submenu do not move the opened popup's own entries, so they are not
    // counted.
    if (target == popup) *itemIndex += lines;
    // Attached only after it is filled. It goes in at position 0 and pushes the other entries down
    // by one, which the index follows only if that happened in the opened popup.
    if (newMenu) {
      ::InsertMenu(current, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)newMenu, newName);
      if (current == popup) ++*itemIndex;
    }
  }
  return 1;
}

int BuildSystemInfoMenus(HMENU popup, UINT* itemIndex, const CString& infoTreeFile) {
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, infoTreeFile);
  ::DeleteMenu(popup, ID_SYSTEM_INFO_MENU, MF_BYCOMMAND);
  // Cuts the popup from the index on when more than one entry is left there, so whatever follows
  // the placeholder in this popup does not survive the rebuild.
  if (::GetMenuItemCount(popup) > (int)*itemIndex + 1) DeleteMenuItemsFrom(popup, (int)*itemIndex);
  ClearInfoMenuEntries(kFirstSystemInfoId, kLastSystemInfoId);
  UINT nextId = kFirstSystemInfoId;
  if (!sections.IsEmpty()) {
    ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
    ++*itemIndex;
  }
  for (int s = 0; s < sections.GetSize(); ++s) {
    const CString& name = sections[s];
    // Sections with the first prefix belong to BuildMainMenuAdditions; sections with the other two
    // get no menu here.
    if (name.Find(kMainMenuPrefix) == 0 || name.Find("_系统信息_") == 0 || name.Find("$$$$$$") == 0) continue;
    CStringArray keys;
    if (!ReadProfileSectionKeys(name, keys, infoTreeFile)) continue;
    // This one section puts its keys straight into the opened popup; other names are read as a
    // path of submenus separated by "-".
    const BOOL direct = name.CompareNoCase("添加资料子菜单") == 0;
    HMENU target = popup;
    if (!direct) {
      CStringArray parts;
      SplitStringByText(name, "-", parts);
      HMENU current = popup;
      for (int p = 0; p < parts.GetSize(); ++p) {
        const int at = FindOwnEntry(current, parts[p]);
        HMENU sub = at >= 0 ? ::GetSubMenu(current, at) : nullptr;
        // Unlike the additions, each missing level of the path is created, so a three-part name
        // can produce three nested popups.
        if (!sub) {
          sub = ::CreatePopupMenu();
          // The text exists but as a plain entry. The new popup goes above it, so the next section
          // with the same path finds the popup first and reuses it.
          if (at >= 0) {
            ::InsertMenu(current, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)sub, parts[p]);
            if (current == popup) ++*itemIndex;
          } else {
            ::AppendMenu(current, MF_POPUP, (UINT_PTR)sub, parts[p]);
          }
        }
        current = sub;
      }
      target = current;
    }
    const int lines = AppendSectionKeys(target, name, keys, nextId, kLastSystemInfoId);
    if (direct) *itemIndex += lines;
  }
  --*itemIndex;
  return 1;
}

void CMainFrame::OnUpdateMainMenuFromInfoTree(CCmdUI* pCmdUI) {
  // The framework's own popups ask for the placeholder's state only when no addition replaced it.
  if (!pCmdUI->m_pMenu) return pCmdUI->Enable(FALSE);
  HMENU popup = AfxHmenuOf(pCmdUI->m_pMenu);
  // Without additions the placeholder "无定义" stays, and says so by being grayed.
  if (!BuildMainMenuAdditions(popup, &pCmdUI->m_nIndex, InfoTreePath())) pCmdUI->Enable(FALSE);
  // The framework walks the popup up to this count, so it is taken again after the rebuild; the
  // old one would stop short of the new entries or run past the end.
  pCmdUI->m_nIndexMax = ::GetMenuItemCount(popup);
}

void CMainFrame::OnUpdateSystemInfoMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu) return;
  HMENU popup = AfxHmenuOf(pCmdUI->m_pMenu);
  BuildSystemInfoMenus(popup, &pCmdUI->m_nIndex, InfoTreePath());
  pCmdUI->m_nIndexMax = ::GetMenuItemCount(popup);
}

void CMainFrame::OnUpdateServiceTreeMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu) return pCmdUI->Enable(FALSE);
  // The hint carries the placeholder's id, so this delete removes either one, and repeated opening
  // does not pile up hints.
  HMENU popup = AfxHmenuOf(pCmdUI->m_pMenu);
  ::DeleteMenu(popup, ID_SERVICE_TREE_MENU, MF_BYCOMMAND);
  // A hint, not a command: no one holds the service right here.
  ::InsertMenu(popup, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_SERVICE_TREE_MENU, "请登陆!用户功能限制");
  pCmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateTemplateColorMenu(CCmdUI*) {
  // The page frame's update fills the template lists through OnUpdateTemplateMenu.
}

void CMainFrame::OnUpdateTemplateMenu(CCmdUI* pCmdUI, UINT nID) {
  if (!pCmdUI || !pCmdUI->m_pMenu || (nID != ID_TEMPLATE_MENU_COLOR && nID != ID_TEMPLATE_MENU_FONT)) return;
  HMENU menu = AfxHmenuOf(pCmdUI->m_pMenu);
  // The cut starts at the placeholder itself and takes everything below it, so the template list
  // has to be the last part of its popup.
  DeleteMenuItemsFrom(menu, (int)pCmdUI->m_nIndex);
  CString colours, fonts, hotKeys;
  GetPublicData()->ReadStyleTemplates(colours, fonts, hotKeys);
  const BOOL colourList = nID == ID_TEMPLATE_MENU_COLOR;
  CStringArray names;
  const int count = GetTemplateNames(names, colourList ? 1 : 2);
  const CString& current = colourList ? colours : fonts;
  // Ten ids each: the colour list's run up to the font list's first.
  const UINT first = colourList ? kFirstColourTemplateId : kFirstFontTemplateId;
  if (colourList && count > 0) ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // Templates past the tenth are left out; an eleventh colour would get 28890, the first font id.
  for (int i = 0; i < count && i < kTemplateMenuLimit; ++i) {
    const UINT check = names[i].CompareNoCase(current) == 0 ? MF_CHECKED : MF_UNCHECKED;
    ::AppendMenu(menu, MF_STRING | check, first + i, names[i]);
  }
  pCmdUI->m_nIndexMax = ::GetMenuItemCount(menu);
  // Placed at the end, so the framework's update loop stops here and does not go through the
  // entries just added.
  pCmdUI->m_nIndex = pCmdUI->m_nIndexMax;
}

void CMainFrame::OnUpdateExternalPrograms(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu) return;
  HMENU menu = AfxHmenuOf(pCmdUI->m_pMenu);
  // Ids not in the menu are no problem: DeleteMenu fails for them and changes nothing.
  for (UINT id = 28902; id <= 28911; ++id) ::DeleteMenu(menu, id, MF_BYCOMMAND);
  // No external programs are configured until the settings dialogs fill them: the entry goes.
  const int count = ::GetMenuItemCount(menu);
  if (count > 0) ::DeleteMenu(menu, count - 1, MF_BYPOSITION);
  pCmdUI->m_nIndex -= 2;
  pCmdUI->m_nIndexMax = ::GetMenuItemCount(menu);
}

void CMainFrame::OnUpdateWindowMenu57649(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu) return;
  // Both calls below name position 0: after the first deletion the second entry has moved up, so
  // the top two entries go.
  HMENU menu = AfxHmenuOf(pCmdUI->m_pMenu);
  ::DeleteMenu(menu, 0, MF_BYPOSITION);
  ::DeleteMenu(menu, 0, MF_BYPOSITION);
}
