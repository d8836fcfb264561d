/*
 * Serves three kinds of settings storage: the application profile through CWinApp, with names
 * taken from string resources; windowstyle.ini for display styles; and ini helpers that work on a
 * main and a second file. LoadCurrentStyle fills m_currentStyle, whose name is then the ini
 * section for that style's tab flag and hot-key template, so it has to succeed before those are
 * read or written. ReadIniNames, ReadIniString and WriteIniString settle their paths first, then
 * handle the second file by calling themselves with an empty second path, which ends the recursion
 * after one step.
 */
#include "chartbase/SettingsFiles.h"

#include "foundation/FileRoutines.h"

#include <cstdio>
#include <cstdlib>

#include "chartbase/PublicData.h"
#include "foundation/HelpText.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"

namespace {

const char kPageStyleSection[] = "页面风格";
const char kCurrentStyleKey[] = "当前风格";
const char kColorTemplateKey[] = "配色模板";
const char kFontTemplateKey[] = "字体模板";
const char kStyleIdKey[] = "风格ID";
const char kShowTabKey[] = "是否显示窗口tab";
const char kHotKeyTemplateKey[] = "快键模板";

// The texts of the profile names, for a resource module that does not carry its string table.
CString LoadResourceText(UINT id) {
  CString text;
  // An empty resource string counts as missing, so the built-in names below still apply. An id in
  // neither place gives empty text, which the profile functions take as a reason to do nothing.
  if (text.LoadString(id) && !text.IsEmpty()) return text;
  switch (id) {
    case IDS_PROFILE_SYSTEM: return "system";
    case IDS_PROFILE_FONT_ADD_SIZE: return "Font_Add_Size";
    case IDS_PROFILE_DEFBIGCODE: return "DefBigCode";
    case IDS_PROFILE_GRID_ROW_HEIGHT: return "表格行高度";
    case IDS_PROFILE_GRID_COL_WIDTH: return "表格列宽度";
    case IDS_PROFILE_GRID_HEAD_HEIGHT: return "表格头高度";
    default: return CString();
  }
}

bool IsEmptyText(LPCSTR text) { return text == nullptr || *text == 0; }

// The file an ini utility works on: the file, else the second file, else the application profile.
void SettleFiles(CString& file, CString& second) {
  // Moving the second path up also clears it; otherwise the same file would be handled twice, and
  // ReadIniNames would list its names double.
  if (file.IsEmpty()) {
    file = second;
    second.Empty();
  }
  if (file.IsEmpty()) file = GetProfileIniPath();
}

}  // namespace

// The file name is appended directly, so GetSpecialPath has to return a path that ends with a
// separator.
CString GetWindowStyleIniPath() { return GetSpecialPath(SF_SETTING) + "windowstyle.ini"; }
CString GetProfileIniPath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

// Mode 0 of _access tests existence only: a folder passes, and so does a file that cannot be
// written.
BOOL FileExists(LPCSTR path) { return !IsEmptyText(path) && _access(path, 0) == 0; }

int GetProfileIntByResIds(UINT sectionId, UINT keyId, int defaultValue) {
  CWinApp* app = AfxGetApp();
  const CString section = LoadResourceText(sectionId), key = LoadResourceText(keyId);
  // The default value covers only the profile lookup itself; without an application object or a
  // resolved name the result is 0.
  if (app == nullptr || section.IsEmpty() || key.IsEmpty()) return 0;
  return app->GetProfileInt(section, key, defaultValue);
}

BOOL WriteProfileIntByResIds(UINT sectionId, UINT keyId, int value) {
  CWinApp* app = AfxGetApp();
  const CString section = LoadResourceText(sectionId), key = LoadResourceText(keyId);
  if (app == nullptr || section.IsEmpty() || key.IsEmpty()) return FALSE;
  return app->WriteProfileInt(section, key, value);
}

BOOL WriteProfileStringByResId(UINT sectionId, LPCSTR key, LPCSTR value) {
  CWinApp* app = AfxGetApp();
  const CString section = LoadResourceText(sectionId);
  if (app == nullptr || section.IsEmpty()) return FALSE;
  return app->WriteProfileString(section, key, value);
}

CString GetProfileStringByResIds(UINT sectionId, UINT keyId, LPCSTR defaultValue) {
  return GetProfileStringByResId(sectionId, LoadResourceText(keyId), defaultValue);
}

CString GetProfileStringByResId(UINT sectionId, LPCSTR key, LPCSTR defaultValue) {
  CWinApp* app = AfxGetApp();
  const CString section = LoadResourceText(sectionId);
  // As with the integer reader, a name that cannot be resolved gives empty text, not the default
  // value.
  if (app == nullptr || section.IsEmpty() || IsEmptyText(key)) return CString();
  return app->GetProfileString(section, key, defaultValue);
}

// ---- window styles

BOOL CPublicData::LoadCurrentStyle() {
  const CString path = GetWindowStyleIniPath();
  CString name;
  if (!ReadProfileString(kPageStyleSection, kCurrentStyleKey, name, path) || name.IsEmpty()) return FALSE;
  // FALSE also means "no change": callers get TRUE only when a different style has been taken
  // over.
  if (name.CompareNoCase(m_currentStyle.name) == 0) return FALSE;
  int id = 0;
  // A style without an id is given id 0 in the file but is not switched to now; m_currentStyle
  // stays as it was, and a later call can find the id and accept the style.
  if (!ReadProfileInt(name, kStyleIdKey, id, path)) {
    WriteProfileInt(name, kStyleIdKey, 0, path);
    return FALSE;
  }
  m_currentStyle.id = id;
  m_currentStyle.name = name;
  int showTab = 0;
  // The tab is shown unless the file says otherwise: a failed read gives 1.
  m_currentStyle.showTab = ReadProfileInt(name, kShowTabKey, showTab, path) ? (BYTE)showTab : 1;
  return TRUE;
}

BOOL CurrentStyleRecord::SetShowTab(int value) {
  // -1 toggles bit 0 and keeps bit 1: 2 becomes 3, 3 becomes 2, and 1 becomes 0. Other values are
  // stored as given.
  if (value == -1) value = (~showTab & 1) | (showTab & 2);
  showTab = (BYTE)value;
  return WriteProfileInt(name, kShowTabKey, value, GetWindowStyleIniPath());
}

BOOL CPublicData::WriteStyleTemplates(LPCSTR colorTemplate, LPCSTR fontTemplate, LPCSTR hotKeyTemplate) {
  const CString path = GetWindowStyleIniPath();
  // Colour and font templates are shared by all styles and sit in the common section, while the
  // hot-key template belongs to the current style's own section. An empty argument leaves the
  // stored value alone, and the result is TRUE whatever was written.
  if (!IsEmptyText(colorTemplate)) WriteProfileStringValue(kPageStyleSection, kColorTemplateKey, colorTemplate, path);
  if (!IsEmptyText(hotKeyTemplate) && !m_currentStyle.name.IsEmpty())
    WriteProfileStringValue(m_currentStyle.name, kHotKeyTemplateKey, hotKeyTemplate, path);
  if (!IsEmptyText(fontTemplate)) WriteProfileStringValue(kPageStyleSection, kFontTemplateKey, fontTemplate, path);
  return TRUE;
}

BOOL CPublicData::ReadStyleTemplates(CString& colorTemplate, CString& fontTemplate, CString& hotKeyTemplate) {
  if (m_currentStyle.name.IsEmpty()) return FALSE;
  const CString path = GetWindowStyleIniPath();
  colorTemplate = ReadProfileStringCopy(kPageStyleSection, kColorTemplateKey, "", path);
  hotKeyTemplate = ReadProfileStringCopy(m_currentStyle.name, kHotKeyTemplateKey, "", path);
  fontTemplate = ReadProfileStringCopy(kPageStyleSection, kFontTemplateKey, "", path);
  // The hot-key template may be empty without failing the call. On this FALSE the three outputs
  // have already been overwritten, unlike the early return for a missing style name.
  return !colorTemplate.IsEmpty() && !fontTemplate.IsEmpty();
}

// Built once it holds a style; styles added to the file later show after the next start.
const CStringArray& CPublicData::GetStyleNames() {
  // Being static, the array keeps the returned reference valid after the call. While it is empty,
  // each call reads the file again.
  static CStringArray names;
  if (names.GetSize() == 0) {
    CStringArray sections;
    ReadProfileSectionKeys(nullptr, sections, GetWindowStyleIniPath());
    // The common section is no style, so it is left out of the names.
    for (INT_PTR i = 0; i < sections.GetSize(); i++)
      if (sections[i].CompareNoCase(kPageStyleSection) != 0) names.Add(sections[i]);
  }
  return names;
}

CString CPublicData::GetHelpID(LPCSTR name) {
  return LookupHelpId(GetSpecialPath(SF_SETTING) + "HelpID.cfg", name);
}

BOOL CPublicData::ReadIniInt(LPCSTR section, LPCSTR key, int& out, LPCSTR file) {
  const CString path = IsEmptyText(file) ? GetProfileIniPath() : CString(file);
  // Only a missing file gives FALSE and leaves out untouched. A missing key gives TRUE with 0, so
  // the caller cannot tell it from a stored 0.
  if (_access(path, 0) != 0) return FALSE;
  out = (int)GetPrivateProfileInt(section, key, 0, path);
  return TRUE;
}

BOOL WriteIniKeyModes(LPCSTR key, LPCSTR section, LPCSTR file, int mode, LPCSTR newKey, LPCSTR fallbackFile) {
  CString path = !IsEmptyText(file) ? CString(file) : !IsEmptyText(fallbackFile) ? CString(fallbackFile) : GetProfileIniPath();
  if (path.IsEmpty()) return FALSE;
  // Creation comes before the key test, so a call with an empty key can be used just to make sure
  // the file exists.
  if (!FileExists(path)) WriteFileWhole(path, "", 0);
  if (IsEmptyText(key)) return TRUE;
  switch (mode) {
    case INI_KEY_ADD_EMPTY:
      // Writing empty text also clears the value of a key that already exists.
      WritePrivateProfileString(section, key, "", path);
      break;
    case INI_KEY_DELETE:
      WritePrivateProfileString(section, key, nullptr, path);
      break;
    case INI_KEY_DELETE_ALL_SECTIONS:
    // Both modes ignore the section argument and go through every section of the file.
    case INI_KEY_RENAME: {
      CStringArray sections;
      ReadIniNames(nullptr, sections, path, "");
      for (INT_PTR i = 0; i < sections.GetSize(); i++) {
        if (mode == INI_KEY_DELETE_ALL_SECTIONS) {
          WritePrivateProfileString(sections[i], key, nullptr, path);
          continue;
        }
        // The keys are listed first so that the new key appears only in sections that held the old
        // one. It starts with an empty value, and an empty newKey turns the rename into a plain
        // removal.
        CStringArray keys;
        ReadIniNames(sections[i], keys, path, "");
        for (INT_PTR k = 0; k < keys.GetSize(); k++) {
          if (keys[k].CompareNoCase(key) != 0) continue;
          WritePrivateProfileString(sections[i], key, nullptr, path);
          if (!IsEmptyText(newKey)) WritePrivateProfileString(sections[i], newKey, "", path);
          break;
        }
      }
      break;
    }
    default:
      break;
  }
  return TRUE;
}

// ---- ini utilities

namespace {

LONG FileSize(LPCSTR path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesEx(path, GetFileExInfoStandard, &data)) return -1;
  // The cap of 0x7FFFFFF bytes keeps size + 1 well inside a LONG when the buffer is allocated; a
  // larger file is reported like a missing one, with -1.
  if (data.nFileSizeHigh != 0 || data.nFileSizeLow > 0x7FFFFFF) return -1;
  return (LONG)data.nFileSizeLow;
}

// The lines of a section read as text, for a file the profile reader cannot list.
void ReadSectionLines(LPCSTR section, CStringArray& names, LPCSTR file) {
  CStdioFile text;
  if (!text.Open(file, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) return;
  CString line, header;
  header.Format("[%s]", section ? section : "");
  bool inside = false;
  while (text.ReadString(line)) {
    if (inside) {
      // The next section header ends the listing. Lines are added whole, so "a=1" stays "a=1"
      // here, whereas the profile reader would give just "a".
      if (!line.IsEmpty() && line[0] == '[') break;
      names.Add(line);
    } else if (line.CompareNoCase(header) == 0) {
      inside = true;
    }
  }
}

}  // namespace

BOOL ReadIniNames(LPCSTR section, CStringArray& names, LPCSTR fileArg, LPCSTR secondArg) {
  CString file = fileArg, second = secondArg;
  SettleFiles(file, second);
  if (!FileExists(file)) return second.IsEmpty() ? FALSE : ReadIniNames(section, names, second, "");
  const LONG size = FileSize(file);
  if (size <= 0) {
    if (!second.IsEmpty()) ReadIniNames(section, names, second, "");
    return FALSE;
  }
  CString buffer;
  char* data = buffer.GetBufferSetLength(size + 1);
  // One byte more than the reader may fill stays zero, so the last name is terminated in any case.
  memset(data, 0, size + 1);
  GetPrivateProfileString(section, nullptr, "", data, (DWORD)size, file);
  // Two leading zeros mean the profile reader listed nothing, so the section is searched for as
  // plain text.
  if (size > 2 && data[0] == 0 && data[1] == 0) {
    ReadSectionLines(section, names, file);
  } else {
    // Names are separated by a zero and the list ends with an empty one: "a", 0, "bc", 0, 0 gives
    // "a" at 0 and "bc" at 2, then stops at 5. They are appended to whatever names already holds.
    for (const char* p = data; *p != 0 && p < data + size; p += strlen(p) + 1) names.Add(p);
  }
  buffer.ReleaseBuffer(0);
  if (!second.IsEmpty()) ReadIniNames(section, names, second, "");
  return TRUE;
}

BOOL ReadIniString(LPCSTR section, LPCSTR key, CString& text, LPCSTR fileArg, LPCSTR secondArg) {
  CString file = fileArg, second = secondArg;
  SettleFiles(file, second);
  if (!FileExists(file)) return second.IsEmpty() ? FALSE : ReadIniString(section, key, text, second, "");
  // Values are cut to 127 bytes, which also limits the lists read by ReadIniIntList.
  char value[128] = {};
  GetPrivateProfileString(section, key, "", value, sizeof(value), file);
  if (value[0] == 0) return second.IsEmpty() ? FALSE : ReadIniString(section, key, text, second, "");
  text = value;
  // Runs last so that the second file can override; when it has no value, text keeps the one just
  // read.
  if (!second.IsEmpty()) ReadIniString(section, key, text, second, "");
  return TRUE;
}

BOOL WriteIniString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileArg, LPCSTR secondArg) {
  CString file = fileArg, second = secondArg;
  SettleFiles(file, second);
  // WritePrivateProfileString would create a missing file, so existence is checked before each
  // write. TRUE says a file was there, not that the write succeeded.
  if (!FileExists(file)) return second.IsEmpty() ? FALSE : WriteIniString(section, key, value, second, "");
  WritePrivateProfileString(section, key, value, file);
  if (!second.IsEmpty() && FileExists(second)) WritePrivateProfileString(section, key, value, second);
  return TRUE;
}

BOOL ReadIniIntList(LPCSTR section, LPCSTR key, CUIntArray& values) {
  CString text;
  if (!ReadIniString(section, key, text, "", "")) return FALSE;
  int start = 0;
  // Each semicolon closes a number, and an empty piece counts as 0: "5;;7" gives 5, 0, 7. The 7
  // has no closing semicolon and is added after the loop. Values are appended, not replaced.
  for (int at = text.Find(';'); at >= 0; start = at + 1, at = text.Find(';', start))
    values.Add((UINT)atoi(text.Mid(start, at - start)));
  if (start < text.GetLength()) values.Add((UINT)atoi(text.Mid(start)));
  return TRUE;
}

void WriteErrorDat(const void* bytes, int length) {
  if (bytes == nullptr || length < 1) return;
  const CString path = GetProgramDir() + "error.dat";
  FILE* file = fopen(path, "a+t");
  if (file == nullptr) return;
  CTime now = CTime::GetCurrentTime();
  // The stamp is day, hour, minute and second without month or year: the 5th at 14:30:07 gives
  // "***05143007***".
  fprintf(file, "***%02d%02d%02d%02d***", now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
  fwrite(bytes, 1, (size_t)length, file);
  fputs("\\r\\n", file);
  fclose(file);
}

BOOL WriteFileWhole(LPCSTR path, const void* data, int length) {
  // The negative test has to come before the cast, which would turn -1 into a huge size. The cast
  // also selects the size_t overload; without it this function would call itself.
  return length >= 0 && WriteFileWhole(path, data, (size_t)length);
}

int GetTemplateNames(CStringArray& names, int kind) {
  // Cleared before the kind is checked, so an unknown kind leaves no old names behind.
  names.RemoveAll();
  LPCSTR file = kind == 1 ? "ColorTempl.cfg" : kind == 2 ? "FontTempl.cfg" : kind == 4 ? "TableColGroup.cfg" : nullptr;
  if (!file) return 0;
  const CString path = GetSpecialPath(SF_SETTING) + file;
  if (!FileExists(path)) {
    WriteFileWhole(path, "", 0);
    return 0;
  }
  ReadProfileSectionKeys(nullptr, names, path);
  return (int)names.GetSize();
}
