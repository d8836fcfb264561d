/*
 * Fills sector menus and later turns a picked command id back into its sector name and report
 * market type. Both directions walk the same name lists in the same order and count ids alike, so
 * a change to what one loop skips or counts must be made in the other. No table of ids is kept: a
 * pick resolves rightly only while the user names and the definition file are as they were at fill
 * time.
 */
#include "pages/BlockMenu.h"

#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "chartbase/SettingsFiles.h"
#include "formula/StockItemInfo.h"
#include "foundation/ProgramPaths.h"
#include "uikit/TevButton.h"

namespace {

constexpr char kUserSection[] = "自定义板块";
constexpr int kUserSectors = 20;
// The page frame takes only 26258-26262 as add-to-sector picks (26263 is its system-sector item).
constexpr int kAddToSectorPicks = 5;
constexpr int kColumnLength = 20;

// The definition file inside the sector folder; a name that would leave it gives none.
CString DefinitionPath(LPCSTR file) {
  if (!file || !*file || !IsSafeBlockName(file)) return CString();
  return GetSpecialPath(SF_BLOCK) + file;
}

void AppendSeparator(CMenu* menu) {
  if (DYNAMIC_DOWNCAST(CTevMenu, menu))
    menu->AppendMenu(MF_SEPARATOR, 0, "无");
  else
    menu->AppendMenu(MF_SEPARATOR);
}

UINT KeyFlags(int position, const CString& key, LPCSTR checkName) {
  UINT flags = MF_STRING;
  // Positions 20, 40 and so on open a new column; position 0 is left out so the menu does not
  // start with a break.
  if (position > 0 && position % kColumnLength == 0) flags |= MF_MENUBREAK | MF_MENUBARBREAK;
  if (checkName && key.CompareNoCase(checkName) == 0) flags |= MF_CHECKED;
  return flags;
}

// The report-tab section and file: the section of the target's market class, in
// "ReportTabUsr.ini" when that has keys there, else "ReportTab.ini".
void ReportTabFile(const StockItemInfo* target, CString& section, CString& file) {
  // Only the top four bits of the market type name the section, as unpadded lower-case hex: 0x1101
  // gives "1000", and a null target gives "0".
  section.Format("%hx", (WORD)(target ? target->code.wMarketType & 0xF000 : 0));
  const CString folder = GetSpecialPath(SF_SETTING);
  CStringArray keys;
  ReadIniNames(section, keys, folder + "ReportTabUsr.ini", "");
  file = folder + (keys.GetSize() ? "ReportTabUsr.ini" : "ReportTab.ini");
}

void ApplyReportTab(StockItemInfo* target, LPCSTR name, LPCSTR fallbackKey) {
  CString section, file, value;
  // The section comes from the market type the target has now, so it must be worked out before the
  // last line overwrites that type. A value that does not parse leaves the type as it was.
  ReportTabFile(target, section, file);
  ReadIniString(section, name, value, file, "");
  if (value.IsEmpty()) ReadIniString(section, fallbackKey, value, file, "");
  const int market = ParseReportTabMarket(value);
  if (market >= 0) target->code.wMarketType = (WORD)market;
}

void SetTargetName(StockItemInfo* target, const CString& name) {
  memset(target->name, 0, sizeof target->name);
  CopyGbkPrefix(target->name, name, sizeof target->name);
}

int FillUser(CMenu* menu, UINT first, LPCSTR checkName) {
  CStringArray names;
  if (CPublicData* settings = GetPublicData()) settings->GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
  if (names.GetSize() == 0) return 0;
  AppendSeparator(menu);
  const int limit = first == ID_ADD_TO_SECTOR_FIRST ? kAddToSectorPicks : kUserSectors;
  const int count = (int)min<INT_PTR>(names.GetSize(), limit);
  for (int i = 0; i < count; i++)
    menu->AppendMenu(MF_STRING | (checkName && names[i] == checkName ? MF_CHECKED : 0), first + i, names[i]);
  return count;
}

int FillSystem(CMenu* menu, UINT first, CPtrArray* popups, LPCSTR checkName, int numbering, LPCSTR section,
               const CString& path) {
  CStringArray sections;
  ReadIniNames(nullptr, sections, path, "");
  int added = 0;
  if (section && *section) {
    CStringArray keys;
    ReadIniNames(section, keys, path, "");
    if (keys.GetSize()) {
      UINT id = first;
      // Steps over the keys of the sections in front, so an item gets the same id here as in the
      // popup form: after sections of 3 and 4 keys, the third section starts at first + 7.
      for (INT_PTR s = 0; s < sections.GetSize() && sections[s].CompareNoCase(section) != 0; s++) {
        if (sections[s] == kUserSection) continue;
        CStringArray before;
        ReadIniNames(sections[s], before, path, "");
        id += (UINT)before.GetSize();
      }
      AppendSeparator(menu);
      for (INT_PTR k = 0; k < keys.GetSize(); k++, added++) menu->AppendMenu(KeyFlags((int)k, keys[k], checkName), id + (UINT)k, keys[k]);
      return added;
    }
  }
  if (sections.GetSize() == 0) return 0;
  const BOOL tev = DYNAMIC_DOWNCAST(CTevMenu, menu) != nullptr;
  if (tev) {
    AppendSeparator(menu);
    menu->AppendMenu(MF_STRING, ID_SYSTEM_SECTORS_MENU, "系统板块...");
    AppendSeparator(menu);
  } else if (numbering == 1) {
    AppendSeparator(menu);
  }
  UINT id = first;
  for (INT_PTR s = 0; s < sections.GetSize(); s++) {
    if (sections[s] == kUserSection) continue;
    CStringArray keys;
    ReadIniNames(sections[s], keys, path, "");
    CTevMenu* popup = new CTevMenu;
    popup->CreatePopupMenu();
    if (!tev && popups) popups->Add(popup);
    for (INT_PTR k = 0; k < keys.GetSize(); k++) popup->AppendMenu(KeyFlags((int)k, keys[k], checkName), id++, keys[k]);
    UINT flags = MF_POPUP | MF_STRING;
    // An empty section is shown greyed and counted in the result, but uses up no id.
    if (keys.GetSize() == 0) flags |= MF_GRAYED | MF_DISABLED;
    menu->AppendMenu(flags, (UINT_PTR)AfxHmenuOf(popup), sections[s]);
    // The parent menu holds the handle by now; without Detach the wrapper's destructor would
    // destroy that submenu. When the popups list took the wrapper instead, it must live until the
    // caller deletes it.
    if (tev || !popups) popup->Detach(), delete popup;
    added++;
  }
  return added;
}

}  // namespace

int ParseReportTabMarket(const CString& value) {
  if (value.IsEmpty()) return -1;
  CStringArray fields;
  int start = 0;
  for (;;) {
    const int semi = value.Find(';', start);
    fields.Add(semi < 0 ? value.Mid(start) : value.Mid(start, semi - start));
    if (semi < 0) break;
    start = semi + 1;
  }
  if (fields.GetSize() < 3 || fields[2].Find(',') >= 0) return -1;
  // The field "1101" gives 0x1101; text without hex digits gives 0, not -1. The mask keeps the
  // result within 16 bits, so it cannot be mistaken for -1.
  return (int)(strtoul(fields[2].Trim(), nullptr, 16) & 0xFFFF);
}

UINT MapAlternativeBlockId(UINT id) {
  // Resolving counts from 26237 and 26265, so ids filled from 27476 or 27497 have to pass through
  // here first: 27476 - 1239 = 26237 and 27497 - 1232 = 26265.
  if (id >= 27475 && id <= 27495) return id - 1239;
  if (id >= 27496 && id <= 27796) return id - 1232;
  if (id >= 27797 && id <= 27817) return id - 1221;
  if (id >= 27818 && id <= 27868) return id - 1181;
  return id;
}

int BuildBlockMenu(StockItemInfo* target, CMenu* menu, UINT id, CPtrArray* popups, WORD kind, LPCSTR checkName,
                   int numbering, LPCSTR section, LPCSTR definitionFile) {
  const CString path = DefinitionPath(definitionFile);
  if (menu) {
    switch (id) {
      case ID_TAB_SECTOR_FIRST:
      case ID_ADD_TO_SECTOR_FIRST:
        return FillUser(menu, numbering == 1 && id == ID_TAB_SECTOR_FIRST ? 27476 : id, checkName);
      case ID_SYSTEM_SECTOR_FIRST:
      case 26566:
      case 41223:
      case 41224:
      case 41225: {
        if (path.IsEmpty()) return 0;
        UINT first = id;
        if (numbering == 1 && id == ID_SYSTEM_SECTOR_FIRST) first = 27497;
        if (id >= 41223) first = 41237;
        return FillSystem(menu, first, popups, checkName, numbering, section, path);
      }
      default:
        return 0;
    }
  }
  if (!target) return 0;
  if (kind == BLOCKMENU_USER) {
    CStringArray names;
    if (CPublicData* settings = GetPublicData()) settings->GetBlockNames(BLOCK_NAMES_USER, &names, nullptr, nullptr);
    // The signed cast lets an id below the first give a negative index, which the next line
    // refuses; 26239 gives index 2, the third name.
    const INT_PTR index = (INT_PTR)id - ID_TAB_SECTOR_FIRST;
    if (index < 0 || index >= names.GetSize()) return 0;
    SetTargetName(target, names[index]);
    ApplyReportTab(target, names[index], "自选板块");
    return 1;
  }
  if (kind == BLOCKMENU_SYSTEM && !path.IsEmpty()) {
    CStringArray sections;
    ReadIniNames(nullptr, sections, path, "");
    // Counts through the file as FillSystem does from the same first id: with sections of 3 and 4
    // keys, 26269 is the second key of the second section.
    UINT running = ID_SYSTEM_SECTOR_FIRST;
    for (INT_PTR s = 0; s < sections.GetSize(); s++) {
      if (sections[s] == kUserSection) continue;
      CStringArray keys;
      ReadIniNames(sections[s], keys, path, "");
      for (INT_PTR k = 0; k < keys.GetSize(); k++, running++)
        if (running == id) {
          SetTargetName(target, keys[k]);
          ApplyReportTab(target, keys[k], sections[s]);
          return 1;
        }
    }
  }
  return 0;
}
