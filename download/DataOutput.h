#pragma once
// "导出文件": the kind (text, Excel, picture) and the name of the file the current screen's data go
// to. The dialog only chooses: the caller writes the file itself.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_DATA_OUTPUT = 464,
  IDC_OUTPUT_TABS = 1100,
  IDC_OUTPUT_NAME = 1379,
  IDC_OUTPUT_BROWSE = 1603,
};

// Bits of the kinds mask: which tabs the dialog offers.
enum : int { OUTPUT_TEXT = 1, OUTPUT_EXCEL = 2, OUTPUT_PICTURE = 4 };
// The kinds the callers' writers take: the bit number of the chosen kind.
enum : int { OUTPUT_KIND_TEXT = 0, OUTPUT_KIND_EXCEL = 1, OUTPUT_KIND_PICTURE = 2 };

// What a typed name comes to.
enum class OutputNameCheck {
  Ok,
  Empty,     // "请输入文件名"
  Invalid,   // "请输入合法文件名"
  NoTab,     // no current tab to take the extension from (logged)
};

// Resolves a typed name against the program folder (ending with a backslash). A name with a
// drive is taken as it stands, one starting at a root goes on the program folder's drive, any
// other below the program folder. The name must not climb with "..", hold a character no file
// name may hold, or end at a folder; its extension must be one the dialog offers (the tab of
// that extension becomes the current one). A name without an extension takes the current tab's.
OutputNameCheck ResolveOutputName(const CString& typed, const CString& programFolder, const CStringArray& extensions,
                                  int* currentTab, CString* path);

class CDataOutput : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDataOutput)
 public:
  CDataOutput(CWnd* parent, int kinds);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // After OK: the full path, its extension "txt", "xls" or "bmp".
  CString m_strFileName;

  int GetKinds() const { return m_nKinds; }
  int GetCurrentTab() const { return m_nCurrentTab; }
  const CStringArray& GetExtensions() const { return m_extensions; }
  // The kind of the current tab (OUTPUT_KIND_...); -1 without one.
  int GetChosenKind() const;
  // The name proposed for a tab: the program folder, "Qv" and the tab's extension.
  static CString DefaultName(const CString& extension);

 protected:
  // The two refusals of OK, in a box titled "提示" over the dialog.
  virtual void Say(LPCSTR text);
  void OnTabChange(NMHDR* notice, LRESULT* result);
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

  CTabCtrl m_tabs;
  int m_nKinds;
  int m_nCurrentTab = 0;
  CStringArray m_extensions;  // ".txt", ".xls", ".bmp", parallel to the tabs
};
