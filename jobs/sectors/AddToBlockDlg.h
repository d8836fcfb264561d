#pragma once
// The sector manager: sector classes, the sectors of a class and the stocks of a sector, with
// creating, renaming, emptying and deleting sectors, moving them between classes and editing
// their stocks. Openers run it in a mode to pick a sector, which goes back to them as
// "Compile Data" 2 with the sector's name.
#include "uikit/TevBaseDialog.h"
#include "uikit/TevButton.h"
#include "uikit/TevListCtrlBase.h"

enum : UINT {
  IDD_ADD_TO_BLOCK = 1098,
  IDD_NEW_NAME = 223,
  IDC_BLOCK_CLASS_LIST = 10129,
  IDC_BLOCK_STATUS = 1309,
  IDC_BLOCK_SECTOR_LIST = 1038,
  IDC_BLOCK_MEMBER_LIST = 1037,
  IDC_BLOCK_FIELD_GROUP = 10178,
  IDC_BLOCK_NEW = 1517,
  IDC_BLOCK_RENAME = 259,
  IDC_BLOCK_EMPTY = 1291,
  IDC_BLOCK_DELETE = 1031,
  IDC_BLOCK_ADD_CODE = 1011,
  IDC_BLOCK_REMOVE_CODE = 1010,
  IDC_BLOCK_WIZARD = 1012,
  IDC_BLOCK_KEY_HINT = 10316,
  IDC_NEW_NAME_EDIT = 1177,
};

// Bits of the mode word.
enum : int {
  BLOCKDLG_PICKER = 0x02,
  BLOCKDLG_LOOK_ONLY = 0x04,
  BLOCKDLG_SETTINGS = 0x08,
  BLOCKDLG_SAVE_RESULT = 0x10,
  BLOCKDLG_CHOOSE = 0x20,
  BLOCKDLG_CHOICE_ONLY = 0x40,
  BLOCKDLG_ADD_CURRENT = 0xF300F3,
};

// Fixed names of the sector model.
extern const char kOwnPicksSector[];     // "自选板块"
extern const char kAllUserClass[];       // "全部自定板块"
extern const char kAllSystemClass[];     // "全部系统板块"
extern const char kFrequentClass[];      // "常用板块"
constexpr int kMaxSectorNameBytes = 32;

// The name of a new sector.
class CNewNameDlg : public CTevBaseDialog {
 public:
  explicit CNewNameDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
  CString m_strName;

 protected:
  CTevEdit m_edit;
};

class CAddToBlockDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CAddToBlockDlg)
 public:
  CAddToBlockDlg(int mode, CWnd* opener);
  ~CAddToBlockDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The class list anew (the first class selected and its sectors shown).
  void FillClassList();
  void ShowSectorsOfClass(LPCSTR className = nullptr);
  void ShowMembersOfSector(LPCSTR name = nullptr);
  void RefreshButtons();

  // The commands, also for the keys that lead to them.
  void OnNewSector();
  // A new sector of the name (trimmed) in the current class; FALSE when refused (a message said why).
  BOOL CreateSector(const CString& name);
  void OnRenameSector();
  void OnEmptySector();
  void OnDeleteSector();
  void OnAddCodes();
  void OnRemoveCode();
  void OnSectorWizard();
  void DeleteClass();
  // The end of an in-place rename of a sector: FALSE when refused (a message said why).
  BOOL RenameSector(int item, const CString& newName);
  // Adds stocks to the selected sector (the file and the member list); the number added to the list.
  int AddStocksToSelected(const CPtrArray& stocks);
  // A sector dropped on the class item at the screen point; whether it was taken.
  BOOL DropSectorAt(POINT screen);

  CString GetSelectedSector() const;
  CString GetCurrentClass() const { return m_strCurrentClass; }
  int GetMode() const { return m_nMode; }

  CTevListCtrlBase m_sectorList;
  CTevListCtrlBase m_memberList;
  CTevListCtrlBase m_classList;
  CComboBox m_fieldGroups;
  CString m_strStatus;

 protected:
  DECLARE_MESSAGE_MAP()
  LRESULT OnListNotice(WPARAM wParam, LPARAM lParam);
  LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  void OnFieldGroupChange();
  void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  void OnClassLabelEdit(NMHDR* header, LRESULT* result);
  void OnMemberLabelEdit(NMHDR* header, LRESULT* result);

 private:
  BOOL IsUserClass() const;
  BOOL IsSystemClass(const CString& name) const;
  void SetStatus(const CString& text);
  void SelectItem(CListCtrl& list, int item);
  void SelectFieldGroupOf(const CString& sector);
  void NotifySectorsChanged();
  int ClassItemAt(POINT screen);
  void SetEditing(BOOL on);
  void LayoutForMode();

  int m_nMode;
  CString m_strNameBeforeRename;
  CWnd* m_pOpener;
  CString m_strCurrentClass;
  CStringArray m_systemClasses;
};
