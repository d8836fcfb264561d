#pragma once
// External programs: the entries of the profile's section "外部程序" (and their trading-link
// copies in "外部委托设置"), the page "外部程序" that edits them, and the menu of them.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"

constexpr int kMaxExternalPrograms = 11;
constexpr UINT ID_EXTERNAL_PROGRAM_MENU_FIRST = 28902;

struct ExternalProgramEntry {
  enum : int { FLAG_PROGRAM = 0x30, FLAG_HIDDEN = 2 };
  ExternalProgramEntry() { Normalise(); }

  void Normalise();
  BOOL IsValid() const;
  BOOL IsLibrary() const;
  CString Format() const;            // the "外部程序" value
  CString FormatTradingLink() const;  // the "外部委托设置" value

  int flags = FLAG_PROGRAM;
  CString title;
  CString command;
  CString parameters;
  CString identifier;
  CString folder;
};

// The entry stored under the key; its title, or "" (the entry unchanged) for an empty or one-field
// value.
CString LoadExternalPrograms(LPCSTR key, ExternalProgramEntry& entry);
// The keys of "外部程序" in file order, at most eleven: menu item i and command 28902 + i are
// entry i.
int ReadExternalProgramKeys(CStringArray& keys);
BOOL GetExternalProgramAt(int index, ExternalProgramEntry& entry);
// Appends one item per shown entry; the count added.
int FillExternalProgramMenu(CMenu* menu);
// Rewrites both sections from the entries, in order; invalid entries are left out.
void SaveExternalPrograms(const CPtrArray& entries);

class CDlgAddExpPro : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CDlgAddExpPro)
 public:
  explicit CDlgAddExpPro(CWnd* frame);
  ~CDlgAddExpPro() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void OnSelectionChanged();
  void OnEditChanged(UINT id);
  void OnAdd();
  void OnDelete();
  void OnMove(int step);
  void OnBrowse();
  // The chosen path (a browse) taken into the edits as the browse does.
  void TakeBrowsedPath(const CString& path);

  ExternalProgramEntry* SelectedEntry(int* line = nullptr);
  CListBox m_list;

 protected:
  void LoadEdits(const ExternalProgramEntry* entry);
  void StoreEdits(ExternalProgramEntry* entry);
  CString EditText(UINT id) const;

  ExternalProgramEntry* NewEntry();
  void DeleteEntry(ExternalProgramEntry* entry);

  CPtrArray m_entries;  // every entry of the list, owned here (the list may be gone before the page)
  BOOL m_bReserveFirst = FALSE;
  BOOL m_bLoading = FALSE;
};
