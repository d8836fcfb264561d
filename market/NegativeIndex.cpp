/*
 * Keeps a map of display texts for each market, read from ini files on demand and dropped on
 * request. LoadNegativeIndexSettings has to run first, since it fills the marks and file names,
 * and loads and lookups return at once while the marks are empty. A load builds one market's list
 * and sets its mark to "0"; an unload or a newly received file sets it back to "1", so that the
 * next load reads the file again.
 */
#include "market/NegativeIndex.h"

#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "market/MarketFiles.h"

namespace {

struct NegativeIndexState {
  CMapStringToString marks{10};  // "1" listed, "0" loaded
  CMapStringToString files{10};
  // Owns the lists it points to: Unload and LoadNegativeIndexSettings delete a list before its
  // entry goes.
  CMapStringToPtr lists{10};     // CMapStringToString*
};

NegativeIndexState& State() {
  static NegativeIndexState* state = new NegativeIndexState;
  return *state;
}

CString SettingFile(LPCSTR name) { return GetMarketFileFolder(MARKET_FOLDER_SETTING) + name; }

bool Unload(const CString& key) {
  void* list;
  if (!State().lists.Lookup(key, list)) return false;
  delete static_cast<CMapStringToString*>(list);
  State().lists.RemoveKey(key);
  State().marks.SetAt(key, "1");
  return true;
}

}  // namespace

CString GetNegativeIndexKey(WORD marketType) {
  CString key;
  // The low nibble is dropped, so 0x1101 and 0x1102 share the key "1100". Map lookups are
  // case-sensitive, so hex letters in the settings must be upper case to match.
  key.Format("%0x", marketType & 0xFFF0);
  key = key.Right(4);
  return key.MakeUpper();
}

void LoadNegativeIndexSettings() {
  NegativeIndexState& state = State();
  CString key;
  void* list;
  for (POSITION pos = state.lists.GetStartPosition(); pos;) {
    state.lists.GetNextAssoc(pos, key, list);
    delete static_cast<CMapStringToString*>(list);
  }
  state.lists.RemoveAll();
  state.marks.RemoveAll();
  state.files.RemoveAll();
  const CString file = SettingFile("NegativeIndex.ini");
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return;
  CStringArray keys;
  ReadProfileSectionKeys("SHOWVALUE", keys, file);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    ReadProfileString("SHOWVALUE", keys[i], value, file);
    state.marks.SetAt(keys[i], "1");
    // A key without a value names its own file: "1100" then reads "1100.ini".
    state.files.SetAt(keys[i], value.IsEmpty() ? keys[i] + ".ini" : value);
  }
}

int LoadNegativeIndexList(WORD marketType, BOOL load) {
  NegativeIndexState& state = State();
  const CString key = GetNegativeIndexKey(marketType);
  CString mark;
  if (load) {
    // Mark "0" means the list is current, so a repeated load returns 0 without reading the file.
    if (!state.marks.Lookup(key, mark) || mark == "0") return 0;
    // After a received file the old list is still held under a "1" mark; it must be freed before
    // SetAt overwrites its pointer.
    Unload(key);
    CString name;
    state.files.Lookup(key, name);
    const CString file = SettingFile(name);
    CStringArray keys;
    ReadProfileSectionKeys("INFO", keys, file);
    if (keys.GetSize() > 0) {
      auto* list = new CMapStringToString(10);
      list->InitHashTable((UINT)keys.GetSize());
      for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
        CString value;
        ReadProfileString("INFO", keys[i], value, file);
        CStringArray entries;
        SplitString(value, "\x02", entries);
        for (INT_PTR e = 0; e < entries.GetSize(); ++e) {
          const int equals = entries[e].Find('=');
          if (equals < 0) continue;
          // Key "5" with the entry "600000=abc" is stored as "5-600000" -> "abc". Only the first
          // '=' splits, so the text may contain more of them.
          list->SetAt(keys[i] + "-" + entries[e].Left(equals), entries[e].Mid(equals + 1));
        }
      }
      state.lists.SetAt(key, list);
    }
    // Set even when the file gave no keys, so an empty list is not read again until its mark
    // returns to "1".
    state.marks.SetAt(key, "0");
    return (int)state.lists.GetCount();
  }
  if (state.marks.IsEmpty() || !Unload(key)) return 0;
  return (int)state.lists.GetCount();
}

void GetNegativeIndexText(LPCSTR key, WORD marketType, CString& text) {
  text.Empty();
  NegativeIndexState& state = State();
  void* list;
  if (state.marks.IsEmpty() || !state.lists.Lookup(GetNegativeIndexKey(marketType), list)) return;
  static_cast<CMapStringToString*>(list)->Lookup(key, text);
}

void MarkNegativeIndexFileReceived(LPCSTR name) {
  NegativeIndexState& state = State();
  CString mark;
  // Only markets already listed are marked; an unrelated file name adds no entry.
  if (state.marks.Lookup(name, mark)) state.marks.SetAt(name, "1");
  const CString listFile = CString(name) + ".ini";
  CString key, file;
  for (POSITION pos = state.files.GetStartPosition(); pos;) {
    state.files.GetNextAssoc(pos, key, file);
    if (file.CompareNoCase(listFile) == 0) state.marks.SetAt(key, "1");
  }
}

int LoadInfoSources(WORD marketType, BOOL load) {
  if (State().marks.IsEmpty()) return 0;
  return LoadNegativeIndexList(marketType, load);
}

void GetInfoSourceText(LPCSTR key, WORD marketType, CString& text) { GetNegativeIndexText(key, marketType, text); }

bool HasInfoSourceLists() { return !State().lists.IsEmpty(); }
