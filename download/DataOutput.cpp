#include "download/DataOutput.h"

#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "mfc/FileDialog.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

struct OutputKind {
  int bit;
  const char* tab;
  const char* extension;
};
const OutputKind kOutputKinds[] = {
    {OUTPUT_TEXT, "文本文件", ".txt"},
    {OUTPUT_EXCEL, "Excel文件", ".xls"},
    {OUTPUT_PICTURE, "图形文件", ".bmp"},
};

const DialogItem kOutputItems[] = {
    {"SysTabControl32", IDC_OUTPUT_TABS, 7, 6, 236, 14, WS_TABSTOP, ""},
    {WC_STATIC, -1, 10, 28, 80, 9, SS_LEFT, "输入文件名:"},
    {WC_EDIT, IDC_OUTPUT_NAME, 10, 39, 176, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_OUTPUT_BROWSE, 192, 38, 50, 14, WS_TABSTOP, "浏览..."},
    {WC_STATIC, -1, 10, 59, 232, 19, SS_LEFT,
     "将当前屏幕数据导出到一个格式化文本文件中，可以在其它排版软件或统计软件(如Excel)中进行处理。"},
    {WC_BUTTON, IDOK, 136, 84, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 192, 84, 50, 14, WS_TABSTOP, "取消"},
};

UINT RegisterOutputTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_DATA_OUTPUT))) {
    static const DialogTemplate templates[] = {
        {IDD_DATA_OUTPUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 250, 104,
         "导出文件", kOutputItems, (int)std::size(kOutputItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_DATA_OUTPUT;
}

void LogTabFault(int line) { WriteErrorReport("Corvanex", ".\\DataOutput.cpp", line, "文件输出TAB选择出错"); }

// The filter of the file dialog for an extension.
LPCSTR FilterOf(const CString& extension) {
  if (extension.CompareNoCase(".txt") == 0) return "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||";
  if (extension.CompareNoCase(".xls") == 0) return "Excel Files(*.xls)|*.xls|All Files(*.*)|*.*||";
  return "Bitmap Files(*.bmp)|*.bmp|All Files(*.*)|*.*||";
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The name cut into its folders and file part at the separators, with the forward ones turned
// back. A GBK trail byte can be a backslash or a bar, so double-byte characters are stepped over
// whole. FALSE for a character no file name holds (control characters, wildcards, quotes, angle
// brackets, bars) and for a colon anywhere but after a leading drive letter.
BOOL SplitTypedName(const CString& name, CString& cleaned, CStringArray& parts) {
  const int length = name.GetLength();
  const BYTE* bytes = reinterpret_cast<const BYTE*>((LPCSTR)name);
  CString part;
  for (int i = 0; i < length; ++i) {
    const BYTE c = bytes[i];
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 >= length || bytes[i + 1] < 0x40) return FALSE;  // a lead byte without its trail
      part += (char)c;
      part += (char)bytes[++i];
      cleaned += (char)c;
      cleaned += (char)bytes[i];
      continue;
    }
    if (c < 0x20 || c == 0x7F || strchr("*?\"<>|", c)) return FALSE;
    if (c == ':') {
      const bool drive = i == 1 && ((bytes[0] | 0x20) >= 'a' && (bytes[0] | 0x20) <= 'z');
      if (!drive) return FALSE;
    }
    if (IsSeparator((char)c)) {
      parts.Add(part);
      part.Empty();
      cleaned += '\\';
      continue;
    }
    part += (char)c;
    cleaned += (char)c;
  }
  parts.Add(part);
  return TRUE;
}

}  // namespace

OutputNameCheck ResolveOutputName(const CString& typed, const CString& programFolder, const CStringArray& extensions,
                                  int* currentTab, CString* path) {
  CString name = typed;
  name.Trim();
  if (name.IsEmpty()) return OutputNameCheck::Empty;
  CString cleaned;
  CStringArray parts;
  if (!SplitTypedName(name, cleaned, parts)) return OutputNameCheck::Invalid;
  for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
    CString part = parts[i];
    part.TrimRight(" .");
    // ".." would take a name below the program folder out of it; "a\..\b" says less than it seems.
    if (parts[i] == ".." || (part.IsEmpty() && i == parts.GetSize() - 1)) return OutputNameCheck::Invalid;
  }
  const CString file = parts[parts.GetSize() - 1];
  const int dot = file.ReverseFind('.');
  if (dot >= 0) {
    // The extension names the kind: it must be one of the tabs, and that tab is the kind written.
    const CString extension = file.Mid(dot);
    if (dot == 0) return OutputNameCheck::Invalid;
    int tab = -1;
    for (INT_PTR i = 0; i < extensions.GetSize() && tab < 0; ++i)
      if (extension.CompareNoCase(extensions[i]) == 0) tab = (int)i;
    if (tab < 0) return OutputNameCheck::Invalid;
    *currentTab = tab;
  } else {
    if (*currentTab < 0 || *currentTab >= extensions.GetSize()) return OutputNameCheck::NoTab;
    cleaned += extensions[*currentTab];
  }
  if (cleaned.GetLength() >= 2 && cleaned[1] == ':') {
    // "C:name" would be relative to whatever folder the drive was last in.
    if (cleaned.GetLength() < 3 || cleaned[2] != '\\') return OutputNameCheck::Invalid;
    *path = cleaned;
  }
  else if (cleaned[0] == '\\')
    *path = programFolder.Left(2) + cleaned;  // the program folder's drive
  else
    *path = programFolder + cleaned;
  if (path->GetLength() >= MAX_PATH) return OutputNameCheck::Invalid;
  return OutputNameCheck::Ok;
}

IMPLEMENT_DYNAMIC(CDataOutput, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDataOutput, CTevBaseDialog)
  ON_NOTIFY(TCN_SELCHANGE, IDC_OUTPUT_TABS, OnTabChange)
  ON_BN_CLICKED(IDC_OUTPUT_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CDataOutput::CDataOutput(CWnd* parent, int kinds) : CTevBaseDialog(RegisterOutputTemplate(), parent), m_nKinds(kinds) {}

CString CDataOutput::DefaultName(const CString& extension) { return GetProgramDir() + "Qv" + extension; }

int CDataOutput::GetChosenKind() const {
  if (m_nCurrentTab < 0 || m_nCurrentTab >= m_extensions.GetSize()) return -1;
  for (int k = 0; k < (int)std::size(kOutputKinds); ++k)
    if (m_extensions[m_nCurrentTab] == kOutputKinds[k].extension) return k;
  return -1;
}

BOOL CDataOutput::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_tabs.SubclassDlgItem(IDC_OUTPUT_TABS, this);
  m_extensions.RemoveAll();
  for (const OutputKind& kind : kOutputKinds) {
    if (!(m_nKinds & kind.bit)) continue;
    m_tabs.InsertItem(m_tabs.GetItemCount(), kind.tab);
    m_extensions.Add(kind.extension);
  }
  m_nCurrentTab = 0;
  if (CWnd* edit = GetDlgItem(IDC_OUTPUT_NAME)) edit->SendMessage(EM_LIMITTEXT, MAX_PATH - 1, 0);
  // The lowest kind of the mask is proposed first.
  const char* first = (m_nKinds & OUTPUT_TEXT) ? ".txt" : (m_nKinds & OUTPUT_EXCEL) ? ".xls" : ".bmp";
  SetDlgItemText(IDC_OUTPUT_NAME, DefaultName(first));
  return TRUE;
}

void CDataOutput::OnTabChange(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  m_nCurrentTab = m_tabs.GetCurSel();
  if (m_nCurrentTab >= 0 && m_nCurrentTab < m_extensions.GetSize())
    SetDlgItemText(IDC_OUTPUT_NAME, DefaultName(m_extensions[m_nCurrentTab]));
  else
    LogTabFault(215);
}

void CDataOutput::OnBrowse() {
  if (m_nCurrentTab < 0 || m_nCurrentTab >= m_extensions.GetSize()) {
    LogTabFault(248);
    return;
  }
  const CString extension = m_extensions[m_nCurrentTab];
  CTevFileDialogBase dialog(FALSE, extension, "Qv", OFN_HIDEREADONLY, FilterOf(extension), this);
  if (dialog.DoModal() == IDOK) SetDlgItemText(IDC_OUTPUT_NAME, dialog.GetPathName());
}

void CDataOutput::Say(LPCSTR text) { ::MessageBox(m_hWnd, text, "提示", MB_OK | MB_ICONWARNING); }

void CDataOutput::OnOK() {
  CString typed;
  GetDlgItemText(IDC_OUTPUT_NAME, typed);
  int tab = m_nCurrentTab;
  CString path;
  switch (ResolveOutputName(typed, GetProgramDir(), m_extensions, &tab, &path)) {
    case OutputNameCheck::Empty:
      Say("请输入文件名");
      return;
    case OutputNameCheck::Invalid:
      Say("请输入合法文件名");
      return;
    case OutputNameCheck::NoTab:
      LogTabFault(63);
      return;
    case OutputNameCheck::Ok:
      break;
  }
  // A typed extension of another tab chooses that tab: the kind written follows the name.
  if (tab != m_nCurrentTab && ::IsWindow(m_tabs.m_hWnd)) m_tabs.SetCurSel(tab);
  m_nCurrentTab = tab;
  m_strFileName = path;
  CTevBaseDialog::OnOK();
}
