#pragma once
// Chart hotkeys: keys the user binds to a small set of chart actions (tick details, the day
// K-line / intraday switch, period steps ...). Three process-wide tables hold them: the action
// list (name, binding, keyboard-wizard text), the key map and the wizard-text map. The keyboard
// settings pages fill and save them as named template files. UI thread only.
#include "mfc/Afx.h"
#include "mfc/Collections.h"


enum : WORD { HOTKEY_CTRL = 0x08, HOTKEY_SHIFT = 0x04, HOTKEY_ALT = 0x10 };
// What a key that has no binding returns: the view then handles it itself.
constexpr int HOTKEY_NOT_HANDLED = 0x7FFFFFFF;

#pragma pack(push, 1)
// A key binding as template files store it.
struct ChartHotKey {
  WORD wModifiers;
  WORD wKey;  // 0: no key

  // 1 when key is the binding's key and every modifier it names is down.
  int Matches(UINT key) const;
  void ParseText(const CString& text);
};
#pragma pack(pop)
static_assert(sizeof(ChartHotKey) == 4);

struct HotKeyAction {
  int nCode = -1;
  CString strName;
  CString strWizardText;
  ChartHotKey key{0, 0};
};

// The keyboard settings page's list view as the tables fill and read it: column 0 the action's
// name (item data the entry), 1 its key, 2 its keyboard-wizard text.
class CHotKeyListView {
 public:
  virtual ~CHotKeyListView() = default;
  virtual BOOL HasWindow() = 0;
  virtual int GetItemCount() = 0;
  // Appends an item (text, image 0, data); its index.
  virtual int InsertItem(const CString& text, HotKeyAction* data) = 0;
  virtual void SetItemText(int item, int column, const CString& text) = 0;
  virtual HotKeyAction* GetItemData(int item) = 0;
};

// The tables own what they point to: their entries go with them.
class CHotKeyActionArray : public CTypedPtrArray<CPtrArray, HotKeyAction*> {
 public:
  ~CHotKeyActionArray();
};
// Key-state word -> heap int action code.
class CHotKeyCodeMap : public CMap<DWORD, DWORD, int*, int*> {
 public:
  ~CHotKeyCodeMap();
};
// Keyboard-wizard text -> heap int action code.
class CChartHotKeyMap : public CMapStringTo<int*, int*> {
 public:
  CChartHotKeyMap() : CMapStringTo(10) {}
  ~CChartHotKeyMap();
 public:
  static CString FormatKeyText(const ChartHotKey& binding);
};

// The key handling of a chart host: a key goes to the action bound to it.
class CHotKeyTarget {
 public:
  virtual ~CHotKeyTarget() = default;
  virtual int OnChartHotKey(UINT key, INT_PTR a, INT_PTR b, INT_PTR c);
  // Actions 0-15; page views give them meaning.
  virtual int OnHotKeyAction0(INT_PTR, INT_PTR) { return 0; }   // tick details
  virtual int OnHotKeyAction1(INT_PTR, INT_PTR) { return 0; }   // price table
  virtual int OnHotKeyAction2(INT_PTR) { return 0; }            // Shanghai leaders
  virtual int OnHotKeyAction3(INT_PTR) { return 0; }            // Shenzhen leaders
  virtual int OnHotKeyAction4(INT_PTR) { return 0; }            // day K-line / intraday
  virtual int OnHotKeyAction5(INT_PTR) { return 0; }            // own sector
  virtual int OnHotKeyAction6(INT_PTR, INT_PTR, INT_PTR) { return 0; }  // period back
  virtual int OnHotKeyAction7(INT_PTR, INT_PTR, INT_PTR) { return 0; }  // period on
  virtual int OnHotKeyAction8(INT_PTR) { return 0; }            // company information
  virtual int OnHotKeyAction9(INT_PTR) { return 0; }
  virtual int OnHotKeyAction10(INT_PTR) { return 0; }
  virtual int OnHotKeyAction11(INT_PTR) { return 0; }
  virtual int OnHotKeyAction12(INT_PTR) { return 0; }
  virtual int OnHotKeyAction13(INT_PTR) { return 0; }
  virtual int OnHotKeyAction14(INT_PTR) { return 0; }
  virtual int OnHotKeyAction15(INT_PTR) { return 0; }

 protected:
  DWORD m_dwBaseWord = 0;
};

int RunHotKeyAction(int code, CHotKeyTarget* target, DWORD word, INT_PTR a, INT_PTR b, INT_PTR c);
DWORD GetHotKeyModifierState(UINT key);
UINT KeyNameToCode(const CString& name);
CString KeyCodeToName(UINT code);
CString FunctionKeyName(UINT code);

CHotKeyActionArray& GetHotKeyActions();
CHotKeyCodeMap& GetHotKeyCodeMap();
CChartHotKeyMap& GetChartHotKeyMap();

void BuildDefaultHotKeyActions(CHotKeyListView* list);
void ApplyHotKeyList(CHotKeyListView* list);
void ApplyActionEntry(const HotKeyAction* entry);
void SetWizardText(const CString& text, int code);
void SetKeyBinding(WORD modifiers, WORD key, int code);
void ClearHotKeys();
// Mode 1 loads the file (tables emptied first), mode 0 saves them; 1 on success. A damaged file
// is refused with a run-log line and the tables it would have replaced are kept.
int ApplyHotKeyTemplate(LPCSTR path, int mode);
