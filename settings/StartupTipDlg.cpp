/*
 * Runs the two start-up dialogs. RunAgreementDialog copies its texts into a dialog object and runs
 * it modally; OnInitDialog then puts them into the rich edit. The tip dialog reads its first tip
 * in the constructor: it opens the tips file, goes to the byte position kept under "Tip" in the
 * profile ini, and ReadNextTip reads a line, stores the new position and splits the line into
 * members. ShowTip copies those members to the controls, so once the window exists it has to
 * follow each read.
 */
#include "settings/StartupTipDlg.h"

#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/HostRoles.h"
#include "win32/Dialogs.h"
#include "win32/RichEdit.h"

#ifndef EM_SETWORDWRAPMODE
#define EM_SETWORDWRAPMODE (WM_USER + 102)
#endif

namespace {

const platform::DialogItem kAgreementItems[] = {
    {RICHEDIT_CLASSA, IDC_AGREEMENT_TEXT, 6, 6, 288, 170,
     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 186, 182, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "同意"},
    {WC_BUTTON, IDCANCEL, 244, 182, 50, 14, WS_TABSTOP, "取消"},
};

const platform::DialogItem kTipItems[] = {
    {WC_STATIC, IDC_TIP_FRAME, 6, 6, 246, 124, SS_LEFT | WS_BORDER, ""},
    {WC_STATIC, IDC_TIP_BULB, 14, 14, 20, 20, SS_LEFT, ""},
    {WC_STATIC, IDC_TIP_HEADER, 48, 16, 196, 14, SS_LEFT, ""},
    {WC_STATIC, IDC_TIP_TEXT, 48, 36, 196, 70, SS_LEFT, ""},
    {WC_STATIC, IDC_TIP_FOOTER, 48, 108, 196, 18, SS_LEFT, ""},
    {WC_BUTTON, IDC_TIP_SHOW_AT_START, 6, 138, 90, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "程序启动时显示"},
    {WC_BUTTON, IDC_TIP_MORE, 98, 136, 48, 14, WS_TABSTOP | WS_DISABLED, "更多..."},
    {WC_BUTTON, IDC_TIP_NEXT, 150, 136, 48, 14, WS_TABSTOP, "下一个"},
    {WC_BUTTON, IDOK, 202, 136, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "关闭"},
};

// Both templates are registered together, so finding the tip's one shows that both are there.
void RegisterStartupTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_STARTUP_TIP))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_AGREEMENT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 300, 202, "和约",
       kAgreementItems, (int)std::size(kAgreementItems), "宋体", 9},
      {IDD_STARTUP_TIP, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 258, 156,
       "每日提示", kTipItems, (int)std::size(kTipItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// Called from the constructor's initialiser list, so the template is registered before the base
// class receives its id.
UINT AgreementTemplate() {
  RegisterStartupTemplates();
  return IDD_AGREEMENT;
}
UINT TipTemplate() {
  RegisterStartupTemplates();
  return IDD_STARTUP_TIP;
}

constexpr char kDefaultHeader[] = "您是否知道...";

CString Profile() { return GetProfileIniPath(); }
void WriteTipValue(LPCSTR key, LPCSTR value) { ::WritePrivateProfileString("Tip", key, value, Profile()); }

}  // namespace

// ---- the agreement

CDlgAgreement::CDlgAgreement(CWnd* parent) : CTevBaseDialog(AgreementTemplate(), parent) {}

// A null argument leaves the member as it was. Any DoModal result but IDOK counts as 2, a dialog
// that could not be created included.
int CDlgAgreement::ShowText(LPCSTR caption, LPCSTR body) {
  if (caption) m_caption.Format("%s", caption);
  if (body) m_body.Format("%s", body);
  return DoModal() == IDOK ? 1 : 2;
}

BOOL CDlgAgreement::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  m_text.SubclassDlgItem(IDC_AGREEMENT_TEXT, this);
  m_text.SendMessage(EM_SETWORDWRAPMODE, 0x20, 0);
  m_text.SetWindowText(m_body);
  m_text.SetFocus();
  if (m_viewOnly) {
    if (CWnd* accept = GetDlgItem(IDOK)) accept->ShowWindow(SW_HIDE);
    SetDlgItemText(IDCANCEL, "关闭");
  }
  // The focus was set by hand above; TRUE would make the dialog manager move it to the first
  // control.
  return FALSE;
}

int RunAgreementDialog(LPCSTR caption, LPCSTR body, BOOL viewOnly) {
  CDlgAgreement dialog(AfxGetMainWnd());
  dialog.m_viewOnly = viewOnly ? 1 : 0;
  const int result = dialog.ShowText(caption, body);
  return viewOnly || result == 1 ? 1 : 0;
}

// ---- the tip of the day

BEGIN_MESSAGE_MAP(CStartupTipDlg, CTevBaseDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CStartupTipDlg::CStartupTipDlg(CWnd* parent) : CTevBaseDialog(TipTemplate(), parent) {
  m_header = kDefaultHeader;
  const CString profile = Profile();
  // The key is stored the other way round: 0 or no key means show, so a fresh profile shows tips.
  m_showAtStart = ::GetPrivateProfileInt("Tip", "StartUp", 0, profile) == 0 ? 1 : 0;
  const UINT position = ::GetPrivateProfileInt("Tip", "FilePos", 0, profile);
  const CString path = GetSpecialPath(SF_SETTING) + "tips.txt";
  // If the open fails, a notice takes the place of the tip, m_fileOpen stays FALSE and
  // OnInitDialog greys the next button.
  if (!m_file.Open(path, CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeText)) {
    m_header = "Oops!";
    m_tip = "文件不存在！";
    return;
  }
  m_fileOpen = TRUE;
  // A file changed since the position was kept starts from its first tip.
  const CString stamp = ModificationStamp(path);
  char stored[64] = "";
  ::GetPrivateProfileString("Tip", "TimeStamp", "", stored, sizeof stored, profile);
  ULONGLONG start = position;
  if (stamp != stored) {
    WriteTipValue("TimeStamp", stamp);
    start = 0;
  }
  // A position beyond the end goes back to 0. One exactly at the end, as left by the last tip, is
  // kept: ReadNextTip finds nothing there and wraps to the first line.
  if (m_file.GetLength() < start) start = 0;
  m_file.Seek((LONGLONG)start, CFile::begin);
  ReadNextTip();
}

CStartupTipDlg::~CStartupTipDlg() {
  if (m_fileOpen) m_file.Close();
}

CString CStartupTipDlg::ModificationStamp(LPCSTR path) {
  CFileStatus status;
  if (!CFile::GetStatus(path, status)) return CString();
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const CTime& t = status.m_mtime;
  CString text;
  // Weekday and month count from 1, the arrays from 0. Day 5 is written with a leading blank, hour
  // 9 as "09". The fixed English names keep the stamp independent of the locale, which matters
  // because it is compared as text.
  text.Format("%s %s %2d %02d:%02d:%02d %d", kDays[t.GetDayOfWeek() - 1], kMonths[t.GetMonth() - 1], t.GetDay(),
              t.GetHour(), t.GetMinute(), t.GetSecond(), t.GetYear());
  return text;
}

// "A\tB\tC" gives tip A, header B and footer C. "A\t\tC" keeps the default header, because the
// second tab then stands at 0 in the rest. A line without a tab is all tip.
void CStartupTipDlg::SplitTipLine(const CString& line, CString& tip, CString& header, CString& footer) {
  header = kDefaultHeader;
  footer.Empty();
  const int tab = line.Find('\t');
  if (tab < 0) {
    tip = line;
    return;
  }
  tip = line.Left(tab);
  const CString rest = line.Mid(tab + 1);
  const int second = rest.Find('\t');
  if (second < 0) {
    header = rest;
    return;
  }
  if (second > 0) header = rest.Left(second);
  footer = rest.Mid(second + 1);
  footer.TrimRight();
  footer.TrimLeft('\t');
}

void CStartupTipDlg::ReadNextTip() {
  if (!m_fileOpen || m_file.GetLength() == 0) return;
  if (!m_file.ReadString(m_line)) {
    // After the last tip the first comes again.
    try {
      m_file.SeekToBegin();
    } catch (CException* error) {
      error->Delete();
      Host<CDialogHost>().Ask("读取每日一贴文件时发生错误！", "错误", MB_OK | MB_ICONEXCLAMATION);
    }
    // If this read fails too, the previous tip and the stored position stay.
    if (!m_file.ReadString(m_line)) return;
  }
  CString position;
  // This is the position behind the line just read, so the next start goes on with the following
  // line.
  position.Format("%llu", (unsigned long long)m_file.GetPosition());
  WriteTipValue("FilePos", position);
  SplitTipLine(m_line, m_tip, m_header, m_footer);
}

BOOL CStartupTipDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (CWnd* next = GetDlgItem(IDC_TIP_NEXT)) next->EnableWindow(m_fileOpen);
  if (CWnd* more = GetDlgItem(IDC_TIP_MORE)) more->EnableWindow(FALSE);
  LOGFONT font{};
  font.lfHeight = -12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  strcpy(font.lfFaceName, "宋体");
  // SetFont does not take the font over, so it is a member and lives as long as the dialog object.
  if (m_headerFont.CreateFontIndirect(&font))
    if (CWnd* header = GetDlgItem(IDC_TIP_HEADER)) header->SetFont(&m_headerFont);
  CheckDlgButton(IDC_TIP_SHOW_AT_START, m_showAtStart ? BST_CHECKED : BST_UNCHECKED);
  ShowTip();
  return TRUE;
}

void CStartupTipDlg::ShowTip() {
  SetDlgItemText(IDC_TIP_TEXT, m_tip);
  SetDlgItemText(IDC_TIP_HEADER, m_header);
  SetDlgItemText(IDC_TIP_FOOTER, m_footer);
}

void CStartupTipDlg::OnNext() {
  // Kept in the member for now; OnOK is what writes the choice to the ini.
  m_showAtStart = IsDlgButtonChecked(IDC_TIP_SHOW_AT_START) ? 1 : 0;
  ReadNextTip();
  if (CWnd* more = GetDlgItem(IDC_TIP_MORE)) more->EnableWindow(FALSE);
  ShowTip();
}

void CStartupTipDlg::OnOK() {
  m_showAtStart = IsDlgButtonChecked(IDC_TIP_SHOW_AT_START) ? 1 : 0;
  WriteTipValue("StartUp", m_showAtStart ? "0" : "1");
  CTevBaseDialog::OnOK();
}

BOOL CStartupTipDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_TIP_NEXT && HIWORD(wParam) == BN_CLICKED) {
    OnNext();
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

HBRUSH CStartupTipDlg::OnCtlColor(CDC* dc, CWnd* window, UINT type) {
  const int id = window ? window->GetDlgCtrlID() : 0;
  if (id == IDC_TIP_TEXT || id == IDC_TIP_FOOTER || id == IDC_TIP_HEADER) {
    // Transparent text over a white brush matches the panel that OnPaint fills. A stock brush
    // needs no deletion.
    dc->SetBkMode(TRANSPARENT);
    return (HBRUSH)::GetStockObject(WHITE_BRUSH);
  }
  return CTevBaseDialog::OnCtlColor(dc, window, type);
}

void CStartupTipDlg::OnPaint() {
  // Constructed before the early return because it validates the window; without it WM_PAINT would
  // come again and again.
  CPaintDC dc(this);
  CWnd* frame = GetDlgItem(IDC_TIP_FRAME);
  CWnd* bulb = GetDlgItem(IDC_TIP_BULB);
  if (!frame || !bulb) return;
  CRect panel, bulbRect;
  frame->GetWindowRect(&panel);
  ScreenToClient(&panel);
  bulb->GetWindowRect(&bulbRect);
  ScreenToClient(&bulbRect);
  panel.DeflateRect(6, 6);
  dc.FillSolidRect(&panel, RGB(255, 255, 255));
  CRect stripe = panel;
  // The stripe runs from the panel's left edge to the bulb's right edge: a bulb at 20 with width
  // 30 ends it at 50.
  stripe.right = bulbRect.left + bulbRect.Width();
  dc.FillSolidRect(&stripe, ::GetSysColor(COLOR_BTNSHADOW));
}
