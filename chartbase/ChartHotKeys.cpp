/*
 * Keeps the hot keys in three process-wide tables: the list of actions, a map from text to action
 * code and a map from key word to action code. The tables own their heap entries. Bindings enter
 * through ApplyActionEntry or a loaded template, and a template file is written from the same
 * tables. When a key is pressed, OnChartHotKey joins it with the modifiers held down, looks up the
 * code and lets RunHotKeyAction call the matching method of the target.
 */
#include "chartbase/ChartHotKeys.h"

#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/RunLog.h"
#include "localdata/StoreFile.h"
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

struct DefaultAction {
  int code;
  const char* name;
};
const DefaultAction kDefaultActions[] = {
    {0, "成交明细"}, {1, "分价表"}, {2, "上证领先"}, {3, "深证领先"}, {4, "日线/分时走势切换"},
    {5, "自选板块"}, {6, "日线周期-操作"}, {7, "日线周期+操作"}, {8, "个股资料"},
};

DWORD CurrentModifiers() {
  DWORD bits = 0;
  if (GetKeyState(VK_SHIFT) < 0) bits |= HOTKEY_SHIFT;
  if (GetKeyState(VK_MENU) < 0) bits |= HOTKEY_ALT;
  if (GetKeyState(VK_CONTROL) < 0) bits |= HOTKEY_CTRL;
  return bits;
}

// Stores or overwrites an int value of a map in place.
template <class Map, class Key>
void SetCode(Map& map, Key key, int code) {
  // An existing value is overwritten in its own allocation; putting a new pointer over it would
  // leak the old int.
  int* value = nullptr;
  if (map.Lookup(key, value) && value) {
    *value = code;
    return;
  }
  map.SetAt(key, new int(code));
}

// A template as read, before it replaces the tables.
struct LoadedTemplate {
  std::vector<HotKeyAction> actions;
  std::vector<std::pair<CString, int>> texts;
  std::vector<std::pair<DWORD, int>> keys;
};

// Smallest stored size of each entry: code, two empty strings and a binding; text and code; two ints.
constexpr ULONGLONG kMinAction = 4 + 1 + 1 + 4, kMinText = 1 + 4, kMinKey = 8;

// Reads an entry count and rejects a negative or impossible one before anything is read by it.
// With 10 bytes as the least an action takes, a 1000-byte file may claim at most 100 actions.
BOOL ReadCount(CArchive& ar, CFile& file, ULONGLONG minEntry, int& count) {
  ar >> count;
  // No count can promise more entries than the whole file could hold.
  return count >= 0 && (ULONGLONG)count * minEntry <= file.GetLength();
}

// Reads the fields in exactly the order and widths SaveHotKeyTemplate writes them, so the two must
// change together. The four header numbers are read past and not checked. A file that ends too
// early makes the archive throw, which LoadHotKeyTemplate catches.
BOOL ReadTemplate(CFile& file, LoadedTemplate& out) {
  CArchive ar(&file, CArchive::load, 4096);
  int header[4];
  for (int& h : header) ar >> h;
  int n;
  if (!ReadCount(ar, file, kMinAction, n)) return FALSE;
  for (int i = 0; i < n; ++i) {
    HotKeyAction a;
    ar >> a.nCode >> a.strName >> a.strWizardText >> a.key.wModifiers >> a.key.wKey;
    out.actions.push_back(a);
  }
  int m;
  if (!ReadCount(ar, file, kMinText, m)) return FALSE;
  for (int i = 0; i < m; ++i) {
    CString text;
    int code;
    ar >> text >> code;
    out.texts.emplace_back(text, code);
  }
  int k;
  if (!ReadCount(ar, file, kMinKey, k)) return FALSE;
  for (int i = 0; i < k; ++i) {
    int word, code;
    ar >> word >> code;
    out.keys.emplace_back((DWORD)word, code);
  }
  return TRUE;
}

// Parses the whole template into a LoadedTemplate before touching the tables, so a damaged file
// leaves the current keys in force. Returns 1 when the tables were replaced, else 0.
int LoadHotKeyTemplate(LPCSTR path) {
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) return 0;
  LoadedTemplate loaded;
  BOOL ok = FALSE;
  try {
    CMemFile file(bytes.data(), (UINT)bytes.size());
    ok = ReadTemplate(file, loaded);
  } catch (CException* e) {
    e->Delete();
  }
  if (!ok) {
    // The file is left alone for the user to look at; the keys stay as they were.
    CString line;
    line.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "DrawBaseLib", ".\\ChartHotKeys", __LINE__,
                (LPCSTR)(CString("快捷键模板已损坏: ") + path));
    WriteRunLog(line);
    return 0;
  }
  // Past this point nothing is parsed any more, so the old entries can go.
  ClearHotKeys();
  for (const HotKeyAction& a : loaded.actions) GetHotKeyActions().Add(new HotKeyAction(a));
  // A text or key listed twice keeps its first code.
  int* existing = nullptr;
  for (auto& [text, code] : loaded.texts)
    if (!GetChartHotKeyMap().Lookup(text, existing)) GetChartHotKeyMap().SetAt(text, new int(code));
  for (auto& [word, code] : loaded.keys)
    if (!GetHotKeyCodeMap().Lookup(word, existing)) GetHotKeyCodeMap().SetAt(word, new int(code));
  return 1;
}

// Builds the file in memory and writes it in one go. A file that does not exist yet passes the
// attribute test; a read-only one is refused with 0.
int SaveHotKeyTemplate(LPCSTR path) {
  DWORD attributes = GetFileAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, 4096);
    ar << 0 << 1 << 0 << 0;
    CHotKeyActionArray& actions = GetHotKeyActions();
    ar << (int)actions.GetSize();
    for (INT_PTR i = 0; i < actions.GetSize(); ++i) {
      const HotKeyAction* a = actions[i];
      ar << a->nCode << a->strName << a->strWizardText << a->key.wModifiers << a->key.wKey;
    }
    ar << (int)GetChartHotKeyMap().GetCount();
    POSITION pos = GetChartHotKeyMap().GetStartPosition();
    while (pos) {
      CString text;
      int* code;
      GetChartHotKeyMap().GetNextAssoc(pos, text, code);
      // A null value is stored as -1, a code that RunHotKeyAction turns away.
      ar << text << (code ? *code : -1);
    }
    ar << (int)GetHotKeyCodeMap().GetCount();
    pos = GetHotKeyCodeMap().GetStartPosition();
    while (pos) {
      DWORD word;
      int* code;
      GetHotKeyCodeMap().GetNextAssoc(pos, word, code);
      ar << (int)word << (code ? *code : -1);
    }
    // Flushes what the archive still buffers into the memory file; the length taken below would
    // otherwise fall short.
    ar.Close();
  }
  ULONGLONG size = file.GetLength();
  // Detach hands the buffer over to this function. CMemFile allocates it with malloc, hence free
  // below.
  BYTE* data = file.Detach();
  BOOL ok = WriteFileWhole(path, data, (size_t)size);
  free(data);
  return ok ? 1 : 0;
}

}  // namespace

CHotKeyActionArray::~CHotKeyActionArray() {
  for (INT_PTR i = 0; i < GetSize(); ++i) delete GetAt(i);
}

CHotKeyCodeMap::~CHotKeyCodeMap() {
  for (POSITION pos = GetStartPosition(); pos;) {
    DWORD word;
    int* code;
    GetNextAssoc(pos, word, code);
    delete code;
  }
}

CChartHotKeyMap::~CChartHotKeyMap() {
  for (POSITION pos = GetStartPosition(); pos;) {
    CString text;
    int* code;
    GetNextAssoc(pos, text, code);
    delete code;
  }
}

CHotKeyActionArray& GetHotKeyActions() {
  static CHotKeyActionArray actions;
  return actions;
}
CHotKeyCodeMap& GetHotKeyCodeMap() {
  static CHotKeyCodeMap map;
  return map;
}
CChartHotKeyMap& GetChartHotKeyMap() {
  static CChartHotKeyMap map;
  return map;
}

// Checks the key and that each modifier of the binding is held. Additional modifiers do not
// prevent a match: a binding with Ctrl alone also matches while Ctrl and Shift are down.
int ChartHotKey::Matches(UINT key) const {
  if (key != wKey) return 0;
  if ((wModifiers & HOTKEY_CTRL) && GetKeyState(VK_CONTROL) >= 0) return 0;
  if ((wModifiers & HOTKEY_SHIFT) && GetKeyState(VK_SHIFT) >= 0) return 0;
  if ((wModifiers & HOTKEY_ALT) && GetKeyState(VK_MENU) >= 0) return 0;
  return 1;
}

// Splits the text at each plus sign, collects the modifiers and takes the last part as the key.
// "Ctrl+Shift+F5" sets two modifiers and the key 0x74; an empty text leaves both fields 0.
void ChartHotKey::ParseText(const CString& text) {
  wModifiers = 0;
  wKey = 0;
  if (text.IsEmpty()) return;
  CString last;
  int start = 0;
  for (;;) {
    int plus = text.Find('+', start);
    CString part = plus < 0 ? text.Mid(start) : text.Mid(start, plus - start);
    if (part.CompareNoCase("Ctrl") == 0) wModifiers |= HOTKEY_CTRL;
    else if (part.CompareNoCase("Shift") == 0) wModifiers |= HOTKEY_SHIFT;
    else if (part.CompareNoCase("Alt") == 0) wModifiers |= HOTKEY_ALT;
    last = part;
    if (plus < 0) break;
    start = plus + 1;
  }
  wKey = (WORD)KeyNameToCode(last);
}

CString CChartHotKeyMap::FormatKeyText(const ChartHotKey& binding) {
  CString text;
  if (binding.wModifiers & HOTKEY_CTRL) text += "Ctrl+";
  if (binding.wModifiers & HOTKEY_SHIFT) text += "Shift+";
  if (binding.wModifiers & HOTKEY_ALT) text += "Alt+";
  return text + KeyCodeToName(binding.wKey);
}

// Tries F1 to F12 first, which are 0x70 to 0x7B, so F5 is 0x6F + 5 = 0x74. Any other name gives
// its first character's code, and an empty name gives 0.
UINT KeyNameToCode(const CString& name) {
  for (UINT i = 1; i <= 12; ++i) {
    CString f;
    f.Format("F%u", i);
    if (name.CompareNoCase(f) == 0) return 0x6F + i;
  }
  return name.IsEmpty() ? 0 : (BYTE)name[0];
}

CString FunctionKeyName(UINT code) {
  CString text;
  if (code >= 0x70 && code <= 0x7B) text.Format("F%u", code - 0x6F);
  return text;
}

CString KeyCodeToName(UINT code) {
  CString text;
  // The virtual-key codes of digits and capital letters equal their ASCII codes, so they convert
  // directly. In the next range 0x30 is taken off: 0x61, the numeric pad's 1, becomes "1".
  if ((code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A))
    text = (char)code;
  else if (code >= 0x61 && code <= 0x6F)
    text = (char)(code - 0x30);
  else if (code >= 0x70 && code <= 0x7B)
    text = FunctionKeyName(code);
  return text;
}

// Key in the high word, modifiers in the low word. SetKeyBinding builds its map keys the same way,
// and lookups depend on the two agreeing.
DWORD GetHotKeyModifierState(UINT key) { return ((DWORD)key << 16) | CurrentModifiers(); }

int CHotKeyTarget::OnChartHotKey(UINT key, INT_PTR a, INT_PTR b, INT_PTR c) {
  DWORD word = GetHotKeyModifierState(key & 0xFFFF);
  int* code = nullptr;
  // The whole word must be equal, so here an extra modifier held down does keep a binding from
  // being found, unlike in ChartHotKey::Matches.
  if (GetHotKeyCodeMap().Lookup(word, code) && code) return RunHotKeyAction(*code, this, word, a, b, c);
  return HOTKEY_NOT_HANDLED;
}

int RunHotKeyAction(int code, CHotKeyTarget* target, DWORD, INT_PTR a, INT_PTR b, INT_PTR c) {
  // With codes outside 0 to 15 turned away here, the default branch below is reached by 15 alone.
  if (!target || code > 15 || code < 0) return HOTKEY_NOT_HANDLED;
  switch (code) {
    case 0: return target->OnHotKeyAction0(c, 0);
    case 1: return target->OnHotKeyAction1(c, 0);
    case 2: return target->OnHotKeyAction2(c);
    case 3: return target->OnHotKeyAction3(c);
    case 4: return target->OnHotKeyAction4(c);
    case 5: return target->OnHotKeyAction5(c);
    case 6: return target->OnHotKeyAction6(c, a, b);
    case 7: return target->OnHotKeyAction7(c, a, b);
    case 8: return target->OnHotKeyAction8(c);
    case 9: return target->OnHotKeyAction9(c);
    case 10: return target->OnHotKeyAction10(c);
    case 11: return target->OnHotKeyAction11(c);
    case 12: return target->OnHotKeyAction12(c);
    case 13: return target->OnHotKeyAction13(c);
    case 14: return target->OnHotKeyAction14(c);
    default: return target->OnHotKeyAction15(c);
  }
}

void BuildDefaultHotKeyActions(CHotKeyListView* list) {
  if (!list || !list->HasWindow()) return;
  CHotKeyActionArray& actions = GetHotKeyActions();
  // The default actions, which have no keys yet, are added only to an empty table, so a loaded
  // template is not mixed with them.
  if (actions.GetSize() == 0) {
    for (const DefaultAction& d : kDefaultActions) {
      HotKeyAction* a = new HotKeyAction;
      a->nCode = d.code;
      a->strName = d.name;
      actions.Add(a);
    }
  }
  for (INT_PTR i = 0; i < actions.GetSize(); ++i) {
    HotKeyAction* a = actions[i];
    // The list row carries the pointer to the action, which the table still owns. After
    // ClearHotKeys such rows point to freed actions, so the list must be refilled before
    // ApplyHotKeyList uses it.
    int item = list->InsertItem(a->strName, a);
    list->SetItemText(item, 1, CChartHotKeyMap::FormatKeyText(a->key));
    list->SetItemText(item, 2, a->strWizardText);
  }
}

void ApplyHotKeyList(CHotKeyListView* list) {
  if (!list) return;
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (HotKeyAction* a = list->GetItemData(i)) ApplyActionEntry(a);
}

// Enters the action's text and key where they are set. It adds or overwrites but removes nothing,
// so a binding the action had before stays in the map until ClearHotKeys.
void ApplyActionEntry(const HotKeyAction* entry) {
  if (!entry) return;
  if (!entry->strWizardText.IsEmpty()) SetWizardText(entry->strWizardText, entry->nCode);
  if (entry->key.wModifiers || entry->key.wKey) SetKeyBinding(entry->key.wModifiers, entry->key.wKey, entry->nCode);
}

void SetWizardText(const CString& text, int code) { SetCode(GetChartHotKeyMap(), (LPCSTR)text, code); }

void SetKeyBinding(WORD modifiers, WORD key, int code) {
  SetCode(GetHotKeyCodeMap(), ((DWORD)key << 16) | modifiers, code);
}

// Empties all three tables. The maps and the array hold plain pointers, so each entry is deleted
// before RemoveAll drops the pointers.
void ClearHotKeys() {
  POSITION pos = GetChartHotKeyMap().GetStartPosition();
  while (pos) {
    CString text;
    int* code;
    GetChartHotKeyMap().GetNextAssoc(pos, text, code);
    delete code;
  }
  GetChartHotKeyMap().RemoveAll();
  pos = GetHotKeyCodeMap().GetStartPosition();
  while (pos) {
    DWORD word;
    int* code;
    GetHotKeyCodeMap().GetNextAssoc(pos, word, code);
    delete code;
  }
  GetHotKeyCodeMap().RemoveAll();
  CHotKeyActionArray& actions = GetHotKeyActions();
  for (INT_PTR i = actions.GetSize() - 1; i >= 0; --i) delete actions[i];
  actions.RemoveAll();
}

// Mode 1 loads the template and any other mode saves it. A null or empty path returns 0 without
// doing either.
int ApplyHotKeyTemplate(LPCSTR path, int mode) {
  if (!path || !*path) return 0;
  return mode == 1 ? LoadHotKeyTemplate(path) : SaveHotKeyTemplate(path);
}
