/*
 * Shows a small window that fetches one answer over its own connection and, for an attachment,
 * lets the user save it. OnInitDialog connects with this window as the receiver; the connection's
 * notices then arrive in OnDownloadCommData, which drives the button, the timer and the progress
 * bar and passes a finished answer to OnComplete. The request is sent on connecting or later,
 * depending on m_bSendOnConnect, and at most once per SetRequest. Endings go through
 * CloseDownloadWindow, after which the object may already be deleted. The template id decides
 * between the attachment behaviour and a title list, which just closes when its answer arrives.
 */
#include "info/service/DlgDownloadAttachFile.h"

#include <cstring>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/PacketRoutines.h"
#include "mfc/FileDialog.h"
#include "win32/Dialogs.h"

namespace {

// The class of the data server's connection; the quotes class when the settings name none.
int DataClass() {
  const int commClass = GetDataServerClass();
  return commClass >= 1 && commClass <= 6 ? commClass : 1;
}

using platform::DialogItem;
using platform::DialogTemplate;

// Equal strings give equal message numbers throughout a Windows session, so these texts must match
// those of the senders exactly.
const UINT kHtmlClickUrl = ::RegisterWindowMessage("HTML_MSG_CLICKURL");
const UINT kDownloadFile = ::RegisterWindowMessage("Inter_MSG_DownloadFile");
constexpr UINT kAnswerTimeoutMs = 30000;
// An id of its own: the base dialog runs timers of its own on the window.
constexpr UINT_PTR kAnswerTimerId = 0x5A30;

const DialogItem kItemsAttach[] = {
    {WC_STATIC, IDC_ATTACH_ICON, 7, 7, 16, 16, SS_ICON, ""},
    {WC_STATIC, IDC_ATTACH_LABEL, 28, 9, 40, 8, SS_LEFT, "文件名称"},
    {WC_STATIC, IDC_ATTACH_NAME, 70, 9, 170, 8, SS_LEFT | SS_NOTIFY, ""},
    {WC_STATIC, IDC_ATTACH_DETECTED, 7, 26, 233, 16, SS_LEFT | SS_NOTIFY, ""},
    {WC_STATIC, -1, 7, 46, 40, 8, SS_LEFT, "下载进度"},
    {"msctls_progress32", IDC_ATTACH_PROGRESS, 50, 45, 190, 10, WS_BORDER, ""},
    {WC_BUTTON, IDC_ATTACH_AUTO_OPEN, 7, 62, 100, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "自动打开文件"},
    {WC_BUTTON, IDOK, 82, 78, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "下载"},
    {WC_BUTTON, IDC_ATTACH_OPEN, 136, 78, 50, 14, WS_TABSTOP, "打开"},
    {WC_BUTTON, IDCANCEL, 190, 78, 50, 14, WS_TABSTOP, "退出"},
};
// Here IDC_ATTACH_OPEN carries the caption 取消, so its click reaches the same OnOpen handler as 打开
// in the other template. There is no IDC_ATTACH_DETECTED line.
const DialogItem kItemsTitles[] = {
    {WC_STATIC, IDC_ATTACH_LABEL, 7, 9, 40, 8, SS_LEFT, "名称"},
    {WC_STATIC, IDC_ATTACH_NAME, 50, 9, 190, 8, SS_LEFT, ""},
    {"msctls_progress32", IDC_ATTACH_PROGRESS, 7, 26, 233, 10, WS_BORDER, ""},
    {WC_BUTTON, IDC_ATTACH_AUTO_OPEN, 7, 42, 100, 10, BS_AUTOCHECKBOX, "自动打开文件"},
    {WC_BUTTON, IDOK, 82, 58, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "下载"},
    {WC_BUTTON, IDC_ATTACH_OPEN, 136, 58, 50, 14, WS_TABSTOP, "取消"},
    {WC_BUTTON, IDCANCEL, 190, 58, 50, 14, WS_TABSTOP, "退出"},
};
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
const DialogTemplate kTemplatesAttach[] = {
    {IDD_ATTACH_DOWNLOAD, kStyle, 0, 0, 247, 99, "文件下载", kItemsAttach, (int)(sizeof kItemsAttach / sizeof kItemsAttach[0]),
     "宋体", 9},
    {IDD_TITLE_DOWNLOAD, kStyle, 0, 0, 247, 79, "下载...", kItemsTitles, (int)(sizeof kItemsTitles / sizeof kItemsTitles[0]),
     "宋体", 9},
};

// The constructor calls this while preparing the base's arguments, so the templates are known
// before any Create. The static makes the registration run once.
void RegisterTemplatesAttach() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesAttach), true);
  (void)registered;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDownloadAttachFile, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnDownloadCommData)
  ON_REGISTERED_MESSAGE(kHtmlClickUrl, OnIgnoredMessage)
  ON_REGISTERED_MESSAGE(kDownloadFile, OnIgnoredMessage)
  ON_BN_CLICKED(IDC_ATTACH_OPEN, OnOpen)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgDownloadAttachFile::CDlgDownloadAttachFile(CWnd* parent, CDlgDownloadAttachFile** ownerSlot, UINT templateId)
    : CTevBaseDialog((RegisterTemplatesAttach(), templateId), parent), m_nTemplate(templateId), m_pOwnerSlot(ownerSlot) {}

// The manager was given this window's handle and goes with it; releasing the id ends the link
// between the id and this object.
CDlgDownloadAttachFile::~CDlgDownloadAttachFile() {
  delete m_pManager;
  ReleaseRequesterId(this);
}

// Keeps a copy, so the caller may free the packet. A null packet or a length of 0 or less leaves
// the request empty, and SendAttachRequest then does nothing.
void CDlgDownloadAttachFile::SetRequest(const BYTE* packet, int length) {
  m_request.assign(packet, packet + (packet && length > 0 ? length : 0));
}

BOOL CDlgDownloadAttachFile::Create(CWnd* parent) {
  if (!CTevBaseDialog::Create(m_nTemplate, parent)) return FALSE;
  CenterWindow();
  ShowWindow(SW_SHOW);
  return TRUE;
}

// With an owner slot the window owns itself: the owner's pointer is cleared before the object is
// deleted. Without a slot the creator has to delete it.
void CDlgDownloadAttachFile::PostNcDestroy() {
  if (m_pOwnerSlot) {
    *m_pOwnerSlot = nullptr;
    delete this;
  }
}

BOOL CDlgDownloadAttachFile::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The button stays off until the connected notice (event 4) arrives.
  EnableDownload(FALSE);
  if (!m_caption.IsEmpty()) SetWindowText(m_caption);
  if (!m_nameLabel.IsEmpty()) SetDlgItemText(IDC_ATTACH_LABEL, m_nameLabel);
  // Attached before connecting, because the notices that follow act on m_progress.
  m_progress.SubclassDlgItem(IDC_ATTACH_PROGRESS, this);
  SetDlgItemText(IDC_ATTACH_NAME, m_fileName);
  if (m_nTemplate == IDD_ATTACH_DOWNLOAD) {
    // Nothing from the server is opened by a program here: the user saves it and opens it
    // knowingly, so the download waits for 下载.
    SetDlgItemText(IDC_ATTACH_DETECTED, "附件将保存到您选择的位置,不会自动运行。");
    // Keeps event 4 from sending the request by itself.
    m_bSendOnConnect = FALSE;
    CheckDlgButton(IDC_ATTACH_AUTO_OPEN, BST_CHECKED);
    if (CWnd* open = GetDlgItem(IDC_ATTACH_OPEN)) open->EnableWindow(FALSE);
  }
  // Without a connection of its own the window makes no manager here, and SendAttachRequest gives
  // up while there is none.
  if (!m_bNoOwnConnection) {
    m_pManager = new CCommDataManager;
    m_pManager->SetTimersOnCreate(FALSE);
    const int dataClass = DataClass();
    // Class 1 is requested through the third argument; any other class gets its site from AddSite
    // below. Either way the site has to exist before ConnectSite names it.
    m_pManager->CreateSites(m_hWnd, 0, dataClass == 1, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr);
    if (dataClass != 1) m_pManager->AddSite(dataClass, m_hWnd, GetLoginTypeOfClass(dataClass), 0xFFFF, nullptr);
    m_pManager->ConnectSite(dataClass, TRUE, 0, nullptr, 0x1000);
  }
  return TRUE;
}

// The text is kept even while the bar has no window.
void CDlgDownloadAttachFile::SetProgressText(const CString& text) {
  m_progressText = text;
  if (m_progress.GetSafeHwnd()) m_progress.SetWindowText(text);
}

void CDlgDownloadAttachFile::EnableDownload(BOOL on) {
  if (CWnd* button = GetDlgItem(IDOK)) button->EnableWindow(on);
}

// Stopping first makes each start count a full 30 seconds again.
void CDlgDownloadAttachFile::StartAnswerTimer() {
  StopAnswerTimer();
  m_nTimer = SetTimer(kAnswerTimerId, kAnswerTimeoutMs, nullptr);
}

void CDlgDownloadAttachFile::StopAnswerTimer() {
  if (m_nTimer) KillTimer(m_nTimer);
  m_nTimer = 0;
}

// A timeout closes the window, which may delete this object, hence the immediate return. Other ids
// are left to the base dialog.
void CDlgDownloadAttachFile::OnTimer(UINT_PTR id) {
  if (m_nTimer && id == m_nTimer) return CloseDownloadWindow();
  CTevBaseDialog::OnTimer(id);
}

void CDlgDownloadAttachFile::SendAttachRequest() {
  // An empty request also means it has already been sent, since it is cleared below. If the link
  // is missing, the request is kept for a later try.
  if (m_request.empty() || !m_pManager) return;
  CCommLink* link = m_pManager->GetSiteLink(DataClass());
  if (!link) return;
  // The answer names this window, whatever the opener wrote there.
  const DWORD self = GetRequesterId(this);
  // Bytes 4 to 7 hold the requester id that OnComplete compares with the answer.
  if (m_request.size() >= 8) memcpy(&m_request[4], &self, 4);
  link->SendData(m_request.data(), (int)m_request.size());
  m_request.clear();
  StartAnswerTimer();
  EnableDownload(FALSE);
}

// Handles two kinds of message: wParam 0x90 brings a pair of total and position, anything else a
// CommNotice. In the notice, nEvent tells connection changes from data, and nStage is read for
// event 32 alone.
LRESULT CDlgDownloadAttachFile::OnDownloadCommData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0x90) {
    const int* record = reinterpret_cast<const int*>(lParam);
    if (!record) return 1;
    // The first pair sets the range, so {1000, 250} gives 0 to 1000 at 250. A later pair with both
    // numbers equal clears the flag, and the next transfer then sets a range of its own.
    if (!m_bRangeSet) {
      SetProgressText("");
      m_progress.SetRange32(0, record[0]);
      m_progress.SetPos(record[1]);
      m_bRangeSet = TRUE;
    } else {
      if (record[1] == record[0]) m_bRangeSet = FALSE;
      m_progress.SetPos(record[1]);
    }
    return 1;
  }
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice) return 0;
  switch (notice->nEvent) {
    case 1:
      SetProgressText("建立链接...");
      StartAnswerTimer();
      EnableDownload(FALSE);
      return 1;
    case 2:
      StopAnswerTimer();
      SetProgressText("链接错误...");
      EnableDownload(FALSE);
      return 1;
    case 4:
      SetProgressText("链接成功...");
      EnableDownload(TRUE);
      // Comes after the enabling because sending turns the button off again; the other order would
      // leave it on while an answer is awaited.
      if (m_bSendOnConnect) SendAttachRequest();
      return 1;
    case 8:
      StopAnswerTimer();
      SetProgressText("断开链接...");
      EnableDownload(FALSE);
      return 1;
    case 16:
    case 256:
    case 1024:
      return 1;
    // Handles one waiting message of this thread, so windows stay responsive during a transfer.
    // The result tells whether there was one.
    case 512: {
      MSG msg;
      if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        return 1;
      }
      return 0;
    }
    case 32:
      break;
    default:
      return 0;
  }
  switch ((int)notice->nStage) {
    case 16:
      SetProgressText("");
      m_progress.SetRange32(0, 100);
      m_progress.SetPos(0);
      return 1;
    // Data has begun to arrive, so the answer timer no longer applies. The bar now counts in the
    // units of nTotal, which stages 2 and 4 follow with nReceived.
    case 1:
      StopAnswerTimer();
      SetProgressText("");
      m_progress.SetRange32(0, notice->nTotal);
      return 1;
    case 2:
      m_progress.SetPos(notice->nReceived);
      return 1;
    // The timer must stop before OnComplete, whose modal file dialog keeps dispatching messages
    // and could otherwise let a timeout destroy the window underneath it. OnComplete may also
    // delete this object, so nothing here touches members afterwards.
    case 4:
      StopAnswerTimer();
      m_progress.SetPos(notice->nReceived);
      OnComplete(notice->pData, notice->nReceived);
      return 1;
    default:
      SetProgressText("接收数据(出错)...");
      return 1;
  }
}

// Needs the 16-byte head, with the type at 0 and the requester at 4. An attachment answer for
// someone else is ignored and the window stays, while one of its own with another type closes it.
void CDlgDownloadAttachFile::OnComplete(const BYTE* answer, int received) {
  if (!answer || received < 16) return;
  WORD type;
  DWORD requester;
  memcpy(&type, answer, 2);
  memcpy(&requester, answer + 4, 4);
  if (m_nTemplate == IDD_ATTACH_DOWNLOAD) {
    // Before its request went out the window has no id, and answers for nobody (0) are not its own.
    const DWORD self = FindRequesterId(this);
    if (!self || requester != self) return;
    if (type != 0x0507) return CloseDownloadWindow();
    if (CWnd* box = GetDlgItem(IDC_ATTACH_AUTO_OPEN)) box->EnableWindow(TRUE);
    DWORD length = 0;
    // The file's bytes start at 420, with their length in the four bytes before. An answer of 1000
    // bytes can thus carry at most 580.
    if (received >= 420) memcpy(&length, answer + 416, 4);
    // The length the answer gives must lie inside what came.
    if (received < 420 || length > (DWORD)(received - 420)) {
      WriteRunLog("attachment answer: length past the answer");
      SetProgressText("接收数据(出错)...");
      return;
    }
    // Copied because the bytes may be saved later, after this notice has been handled.
    m_kept.assign(answer + 420, answer + 420 + length);
    SetProgressText("下载完成");
    // The ticked box brings up the save dialog at once. If the user cancels or the file cannot be
    // created, the bytes stay in m_kept and 打开 is enabled for another try.
    if (IsDlgButtonChecked(IDC_ATTACH_AUTO_OPEN) == BST_CHECKED) {
      if (SaveAttachment(m_kept.data(), (DWORD)m_kept.size())) return CloseDownloadWindow();
    }
    if (CWnd* open = GetDlgItem(IDC_ATTACH_OPEN)) open->EnableWindow(TRUE);
    return;
  }
  // A title list for another request, or one for which no browser is at hand, only closes.
  CloseDownloadWindow();
}

// Makes a plain file name from the given one: "..\docs\.re?port.txt" loses its path, then the "?",
// then the leading dot, and ends as "report.txt". If nothing is left, 附件 is used.
CString CDlgDownloadAttachFile::SafeFileName(const CString& name) {
  CString base = name;
  const int slash = std::max(base.ReverseFind('\\'), base.ReverseFind('/'));
  if (slash >= 0) base = base.Mid(slash + 1);
  CString safe;
  for (int i = 0; i < base.GetLength(); ++i) {
    const unsigned char c = (unsigned char)base[i];
    // Control characters go first, which also keeps a zero byte from strchr, where it would match
    // the terminator.
    if (c < 0x20 || strchr(":*?\"<>|", c)) continue;
    safe += (char)c;
  }
  safe.Trim();
  safe.TrimLeft('.');
  return safe.IsEmpty() ? CString("附件") : safe;
}

// FALSE covers both a cancelled dialog and a file that cannot be created, and callers then keep
// the bytes. m_savedPath changes after the write, so it names a file that was written.
BOOL CDlgDownloadAttachFile::SaveAttachment(const BYTE* bytes, DWORD length) {
  CFileDialog dialog(FALSE, nullptr, SafeFileName(m_fileName), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     "所有文件(*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return FALSE;
  const CString path = dialog.GetPathName();
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
    MessageBox("无法创建文件,文件是否打开?", "提示", MB_ICONWARNING);
    return FALSE;
  }
  file.Write(bytes, length);
  file.Close();
  m_savedPath = path;
  return TRUE;
}

void CDlgDownloadAttachFile::OpenKeptAttachment() {
  if (m_nTemplate == IDD_ATTACH_DOWNLOAD) {
    if (CWnd* open = GetDlgItem(IDC_ATTACH_OPEN)) open->EnableWindow(FALSE);
    // With nothing kept the window simply closes. A failed or cancelled save turns the button back
    // on and leaves m_kept for the next click.
    if (!m_kept.empty() && !SaveAttachment(m_kept.data(), (DWORD)m_kept.size())) {
      if (CWnd* open = GetDlgItem(IDC_ATTACH_OPEN)) open->EnableWindow(TRUE);
      return;
    }
    m_kept.clear();
  }
  CloseDownloadWindow();
}

// Returns at once when the window is already gone, so a repeated call does nothing. DestroyWindow
// comes last because it leads to PostNcDestroy, which may delete this object; callers must return
// without using members.
void CDlgDownloadAttachFile::CloseDownloadWindow() {
  if (!GetSafeHwnd()) return;
  StopAnswerTimer();
  if (m_pManager) m_pManager->Reconnect(-1, nullptr);
  m_bRangeSet = FALSE;
  DestroyWindow();
}
