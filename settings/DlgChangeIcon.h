#pragma once
// "更改图标": the program's icon exported to an ".ico" file, and another icon given to the program.
// Here the program file is not patched: the chosen icon becomes a file of the user's own
// ("ProgramIcon.ico" in the user's application-data folder), which the terminal's desktop entry
// (in the applications menu) shows.
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_CHANGE_ICON = 10156,
  IDC_CHANGE_ICON_PATH = 10036,
  IDC_CHANGE_ICON_BROWSE = 10064,
  IDC_CHANGE_ICON_EXPORT = 10070,
};

// The user's icon file, and the desktop entry that shows it.
CString GetUserIconPath();
CString GetUserDesktopEntryPath();
// Checks the icon file and makes it the user's icon: the result code of the icon table (1 done,
// -1 the user's icon file could not be written, -2 the icon file missing or unreadable, -6 no
// image in it, -9 an image whose data lies past the file's end); *named is the path the message
// names. An existing user's icon file is not replaced: -10.
int InstallUserIcon(LPCSTR iconPath, CString* named);
// The message of a result code, with the path it names.
CString ChangeIconMessage(int code, LPCSTR path);

class CDlgChangeIcon : public CTevBaseDialog {
 public:
  explicit CDlgChangeIcon(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnBrowse();
  void OnExport();
  // "更改": the chosen icon becomes the user's; the outcome is said in a message box.
  void OnChange();

  CString m_strIconPath;
};
