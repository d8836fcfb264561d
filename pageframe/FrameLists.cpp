// Lists the page frames read from settings files: the indicator drop-downs and the saved
// stock-screening conditions.
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "formula/ConditionRecords.h"
#include "mfc/Afx.h"
#include "pageframe/QvChildFrame.h"

// Returns 1 even when the section holds no usable entry, so a caller cannot take 1 to mean that
// items were added. Id 30049 is filled by a builder of its own and returns that builder's result.
int CQvChildFrame::BuildIndicatorMenu(CMenu* menu, UINT id) {
  if (!menu) return 0;
  if (id == 30049) return FillHkTypePopup(menu);
  LPCSTR section = id == 28775 ? "趋势指标" : id == 28776 ? "摆动指标" : "量仓指标";
  const CString file = GetSpecialPath(SF_SETTING) + "TechList.ini";
  CStringArray keys;
  ReadIniNames(section, keys, file, "");
  UINT next = 1;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadIniString(section, keys[i], value, file, "") || value.IsEmpty()) continue;
    // Command ids count only the appended items, so a skipped key leaves no gap. The tab puts the
    // value in the menu's right-hand column.
    menu->AppendMenu(MF_STRING, next++, keys[i] + "\t" + value);
  }
  return 1;
}

// Appends the groups to the caller's array, and the caller owns them. A failure midway returns 0
// but leaves the groups read so far in the array, so they must be freed then too.
int LoadConditionFile(CPtrArray& groups) {
  CFile file;
  if (!file.Open(GetSpecialPath(SF_SETTING) + "condition.ini", CFile::modeRead | CFile::shareDenyNone)) return 0;
  BOOL complete = FALSE;
  try {
    CArchive ar(&file, CArchive::load, 4096);
    ConditionFileHeader header;
    header.Serialize(ar);
    if (header.IsCurrent()) {
      // Every entry takes at least its flag byte: the file bounds the count.
      for (int i = 0; i < header.count; ++i) {
        BYTE present = 0;
        ar >> present;
        if (!present) continue;
        auto* group = new ConditionGroup;
        try {
          group->Serialize(ar);
        } catch (...) {
          // The group is not in the array yet, so nobody else would free it; the rethrow then ends
          // the whole load.
          delete group;
          throw;
        }
        groups.Add(group);
      }
    }
    ar.Close();
    complete = header.IsCurrent();
  } catch (CException* e) {
    e->Delete();
  }
  file.Close();
  return complete;
}
