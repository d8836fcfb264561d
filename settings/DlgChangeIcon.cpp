/*
 * Copies a chosen icon file into the user's application-data folder, once its directory and image
 * bounds hold, and writes a desktop entry that shows it. OnChange hands the path to
 * InstallUserIcon and reports the resulting code, mostly through ChangeIconMessage. Export goes
 * the other way and writes the icon in use to the user's documents folder, where it can be edited
 * and then chosen here. An icon already installed is never overwritten by a change.
 */
#include "settings/DlgChangeIcon.h"

#include <string>
#include <vector>

#include "foundation/FileRoutines.h"
#include "foundation/ProgramIcon.h"
#include "foundation/ProgramPaths.h"
#include "mfc/FileDialog.h"
#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"
#include "win32/Paths.h"
#include "win32/ShellApi.h"

namespace change_icon_detail {

// Has no case in ChangeIconMessage, which would call it an unknown result; OnChange handles it
// first.
constexpr int kTargetExists = -10;

const platform::DialogItem kChangeIconItems[] = {
    {WC_STATIC, -1, 8, 10, 40, 9, SS_LEFT, "图标文件:"},
    {WC_EDIT, IDC_CHANGE_ICON_PATH, 50, 8, 170, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_CHANGE_ICON_BROWSE, 224, 7, 20, 14, WS_TABSTOP, "..."},
    {WC_STATIC, -1, 8, 28, 236, 28, SS_LEFT,
     "更改后的图标保存为用户自己的图标文件，应用程序菜单中的程序项显示它；图标应由导出的组图标改出。"},
    {WC_BUTTON, IDC_CHANGE_ICON_EXPORT, 8, 62, 50, 14, WS_TABSTOP, "导出"},
    {WC_BUTTON, IDOK, 140, 62, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "更改"},
    {WC_BUTTON, IDCANCEL, 194, 62, 50, 14, WS_TABSTOP, "关闭"},
};

// Registers the template on first use only, and returns its id so that the constructor can call it
// while passing arguments to the base class.
UINT RegisterChangeIconTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_CHANGE_ICON))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_CHANGE_ICON, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 252, 82,
         "更改图标", kChangeIconItems, (int)std::size(kChangeIconItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_CHANGE_ICON;
}

// The folder is created when missing and comes back with a closing backslash, so callers just
// append a file name. Empty on failure, which callers must test before appending.
CString UserShellFolder(int csidl) {
  char folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPath(nullptr, folder, csidl | CSIDL_FLAG_CREATE, TRUE)) return CString();
  CString path = folder;
  if (!path.IsEmpty() && path.Right(1) != "\\") path += "\\";
  return path;
}

// Icon files are little-endian: bytes 20 01 read as 0x0120. Neither reader checks bounds, so the
// caller makes sure that at + 1 or at + 3 lies inside the data.
WORD IconWord(const std::vector<BYTE>& b, size_t at) { return (WORD)(b[at] | (b[at + 1] << 8)); }
DWORD IconDword(const std::vector<BYTE>& b, size_t at) {
  return (DWORD)b[at] | ((DWORD)b[at + 1] << 8) | ((DWORD)b[at + 2] << 16) | ((DWORD)b[at + 3] << 24);
}

// 0 for a whole icon file, else its result code.
int CheckIconFile(const std::vector<BYTE>& icon) {
  // The size test comes first, so that the header reads stay in range. The header is a zero word,
  // the type (1 for icons, 2 for cursors) and the image count.
  if (icon.size() < 6 || IconWord(icon, 0) != 0 || IconWord(icon, 2) != 1) return ICON_NO_ICON_TYPE;
  const size_t count = IconWord(icon, 4);
  // Each image has a 16-byte directory entry after the 6-byte header: two images need at least 38
  // bytes.
  if (count == 0 || 6 + 16 * count > icon.size()) return ICON_NO_ICON_TYPE;
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = 6 + 16 * i;
    // 64-bit values keep the sum below from wrapping: offset 0xFFFFFFFF plus size 0x10 would be
    // 0x0F in 32 bits and pass the test.
    const unsigned long long size = IconDword(icon, entry + 8), offset = IconDword(icon, entry + 12);
    // Image data must start after the directory and end within the file. With one image in a file
    // of 1000 bytes, offset 22 with size 978 passes and size 979 does not.
    if (size == 0 || offset < 6 + 16 * count || offset + size > icon.size()) return ICON_IMAGE_TOO_LARGE;
  }
  return 0;
}

// Empty when the path cannot be resolved; WriteUserDesktopEntry then writes no entry at all.
std::string LinuxPathOfFile(const CString& path) {
  platform::ResolvedPath resolved;
  DWORD error = 0;
  return platform::ResolvePath((LPCSTR)path, resolved, error) ? resolved.linuxPath : std::string();
}

// One argument of an entry's Exec line: quoted, then escaped as entry values are.
std::string DesktopExecArgument(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    // Two backslashes are written because the value is unescaped twice: a$b is stored as "a\\$b",
    // read as "a\$b", and the quoting rule then yields a$b.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += "\\\\";
    // A single percent sign would start a field code in an Exec line, so "50%" is written as
    // "50%%".
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

// The program's entry in the applications menu, written whole, showing the user's icon: it starts
// the running program (its file on disk, not the program folder's name) in a window on this data tree.
BOOL WriteUserDesktopEntry(const CString& iconPath) {
  const std::string program = platform::RunningProgramLinuxPath();
  const std::string tree = LinuxPathOfFile(GetProgramDir()), icon = LinuxPathOfFile(iconPath);
  if (program.empty() || tree.empty() || icon.empty()) return FALSE;
  // The assignment is quoted as a whole, so env receives QV_HOME and its path as one argument even
  // when the path holds spaces.
  const std::string entry = "[Desktop Entry]\nVersion=1.0\nType=Application\nName=QvCorvanex\nExec=env QV_DISPLAY=sdl " +
                            DesktopExecArgument("QV_HOME=" + tree) + " " + DesktopExecArgument(program) +
                            "\nIcon=" + icon + "\nTerminal=false\n";
  const CString path = GetUserDesktopEntryPath();
  return !path.IsEmpty() && WriteFileWhole(path, entry.data(), entry.size());
}

}  // namespace change_icon_detail
using namespace change_icon_detail;

CString GetUserIconPath() {
  const CString folder = UserShellFolder(CSIDL_APPDATA);
  return folder.IsEmpty() ? CString() : folder + "QvCorvanex\\ProgramIcon.ico";
}

CString GetUserDesktopEntryPath() {
  const CString folder = UserShellFolder(CSIDL_PROGRAMS);
  return folder.IsEmpty() ? CString() : folder + "qvcorvanex.desktop";
}

int InstallUserIcon(LPCSTR iconPath, CString* named) {
  const CString target = GetUserIconPath();
  // Until the file has passed its checks, a failure concerns the chosen file, so that is the path
  // named; later results name the target.
  if (named) *named = iconPath ? iconPath : "";
  if (target.IsEmpty()) return ICON_MISSING_ARGUMENT;
  std::vector<BYTE> icon;
  if (!iconPath || !*iconPath || !ReadWholeFile(iconPath, icon)) return ICON_ICO_UNOPENED;
  // Checked before the target is looked at, so a bad file is reported as such even when an icon is
  // already installed.
  if (const int fault = CheckIconFile(icon)) return fault;
  if (::GetFileAttributes(target) != INVALID_FILE_ATTRIBUTES) {
    if (named) *named = target;
    return kTargetExists;
  }
  if (named) *named = target;
  // The program's own folder below the application data may not exist before the first change.
  CreateFolderPath(target);
  if (!WriteFileWhole(target, icon.data(), icon.size())) return ICON_EXE_UNOPENED;
  // The result is not passed on: ICON_DONE says that the icon file was written, not that the entry
  // was.
  WriteUserDesktopEntry(target);
  return ICON_DONE;
}

// Codes whose text names no file return at once; the others share one Format call, so each of
// their texts must hold exactly one %s. A null path prints as empty.
CString ChangeIconMessage(int code, LPCSTR path) {
  const char* format = nullptr;
  switch (code) {
    case ICON_DONE: format = "更改成功，更改后的文件是：%s!"; break;
    case ICON_MISSING_ARGUMENT: return "更改失败：参数不合法！";
    case ICON_EXE_UNOPENED:
    case ICON_ICO_UNOPENED: format = "更改失败：%s文件不存在或不能打开!"; break;
    case ICON_NO_RSRC: format = "更改失败：%s文件不合法(无资源段)!"; break;
    case ICON_NO_GROUP_TYPE: format = "更改失败：%s文件不合法(无组图标)!"; break;
    case ICON_NO_MEMORY: return "更改失败：内存不足!";
    case ICON_NO_ICON_TYPE: format = "更改失败：%s文件不合法(无图标)!"; break;
    case ICON_NO_MAIN_GROUP: format = "更改失败：%s文件不合法(无主图标)!"; break;
    case ICON_SHAPE_DIFFERS: format = "更改失败：%s文件不合法(与要求的组图标分类数不一对)!"; break;
    case ICON_IMAGE_TOO_LARGE: format = "更改失败：%s文件不合法(图标数据长度不一至)!"; break;
    default: return "未知的返回";
  }
  CString text;
  text.Format(format, path ? path : "");
  return text;
}

CDlgChangeIcon::CDlgChangeIcon(CWnd* parent) : CTevBaseDialog(RegisterChangeIconTemplate(), parent) {}

BOOL CDlgChangeIcon::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_CHANGE_ICON_PATH, m_strIconPath);
  return TRUE;
}

BOOL CDlgChangeIcon::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_CHANGE_ICON_BROWSE: return OnBrowse(), TRUE;
      case IDC_CHANGE_ICON_EXPORT: return OnExport(), TRUE;
      // Handled here without the base class, so a change does not close the dialog; the close
      // button's IDCANCEL still goes to the base.
      case IDOK: return OnChange(), TRUE;
      default: break;
    }
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CDlgChangeIcon::OnBrowse() {
  CFileDialog dialog(TRUE, "*.ico", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "图标文件(*.ico)|*.ico|全部文件|*.*||",
                     this);
  if (dialog.DoModal() != IDOK) return;
  m_strIconPath = dialog.GetPathName();
  SetDlgItemText(IDC_CHANGE_ICON_PATH, m_strIconPath);
}

void CDlgChangeIcon::OnExport() {
  // The icon in use: the user's own when there is one, else the program's.
  const CString folder = UserShellFolder(CSIDL_PERSONAL);
  const CString target = folder.IsEmpty() ? CString() : folder + "hqicon.ico";
  const CString own = GetUserIconPath();
  std::vector<BYTE> icon;
  BOOL done = FALSE;
  if (!target.IsEmpty()) {
    // The user's own file is exported only if it reads and passes the check; otherwise the
    // program's icon is used. Without a documents folder nothing is written and the failure
    // message appears.
    if (!own.IsEmpty() && ReadWholeFile(own, icon) && CheckIconFile(icon) == 0)
      done = WriteFileWhole(target, icon.data(), icon.size());
    else
      done = ExportProgramIcon(target);
  }
  if (done)
    Host<CDialogHost>().Ask("成功导出图标到文件：" + target + "!", "导出成功", MB_OK | MB_ICONEXCLAMATION);
  else
    Host<CDialogHost>().Ask("导出失败", "失败", MB_OK | MB_ICONERROR);
}

void CDlgChangeIcon::OnChange() {
  // Read back from the edit, since the path can be typed as well as browsed. Trimming keeps stray
  // blanks from making the file unfindable.
  GetDlgItemText(IDC_CHANGE_ICON_PATH, m_strIconPath);
  m_strIconPath.Trim();
  CString named;
  const int code = InstallUserIcon(m_strIconPath, &named);
  // This outcome needs both paths in its text, which ChangeIconMessage cannot give.
  if (code == kTargetExists) {
    CString text;
    text.Format("不能将文件%s复制到%s", (LPCSTR)m_strIconPath, (LPCSTR)named);
    Host<CDialogHost>().Ask(text, "失败", MB_OK | MB_ICONERROR);
    return;
  }
  Host<CDialogHost>().Ask(ChangeIconMessage(code, named), "更改提示", MB_OK | MB_ICONEXCLAMATION);
}
