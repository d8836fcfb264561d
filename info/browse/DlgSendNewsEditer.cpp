/*
 * Collects ticker entries from three edits and hands each to a CNewsTextOwner as a numbered text
 * block. An entry is accepted when title and content are both filled; then the number moves on and
 * the edits are emptied for the next one. The slot given to the constructor decides the window's
 * life: with one it is created at once and closed by destroying it, without one creation is left
 * to the caller.
 */
#include "info/browse/DlgSendNewsEditer.h"

#include "win32/Resources.h"

namespace {

const platform::DialogItem kNewsItems[] = {
    {WC_STATIC, -1, 7, 9, 24, 8, SS_LEFT, "标题"},
    {WC_EDIT, IDC_NEWS_TITLE, 34, 7, 220, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 25, 24, 8, SS_LEFT, "内容"},
    {WC_EDIT, IDC_NEWS_CONTENT, 34, 23, 220, 40, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 70, 24, 8, SS_LEFT, "URL"},
    {WC_EDIT, IDC_NEWS_URL, 34, 68, 220, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_NEWS_STATUS, 7, 88, 150, 10, SS_LEFT, ""},
    {WC_BUTTON, IDOK, 160, 86, 44, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "添加"},
    {WC_BUTTON, IDCANCEL, 210, 86, 44, 14, WS_TABSTOP, "关闭"},
};

// Called while the constructor initialises its base, so the template is registered before the base
// receives its id.
UINT RegisterNewsTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SEND_NEWS_EDITOR))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_SEND_NEWS_EDITOR, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 262, 106,
         "编辑滚动新闻(跑马灯)", kNewsItems, (int)std::size(kNewsItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_SEND_NEWS_EDITOR;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDlgSendNewsEditer, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgSendNewsEditer, CTevBaseDialog)
END_MESSAGE_MAP()

CDlgSendNewsEditer::CDlgSendNewsEditer(CWnd* ownerWindow, CNewsTextOwner* owner, CTevBaseDialog** slot)
    : CTevBaseDialog(RegisterNewsTemplate(), ownerWindow), m_status("滚动新闻序号从1开始, 目前序号1"), m_owner(owner) {
  m_ppOwnerSlot = slot;
  if (!slot) return;
  *slot = this;
  // The slot already holds the dialog while Create runs OnInitDialog; a failed Create empties it
  // again, so that it does not name a dialog without a window.
  if (!Create(IDD_SEND_NEWS_EDITOR, ownerWindow)) *slot = nullptr;
}

BOOL CDlgSendNewsEditer::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_NEWS_STATUS, m_status);
  return TRUE;
}

// Number 2 with title A, content B and no address gives the lines "[2]", "title=A", "content=B"
// and "url=", each ended by CR LF.
CString CDlgSendNewsEditer::BuildBlock(int number, const CString& title, const CString& content, const CString& url) {
  CString block;
  block.Format("[%d]", number);
  return block + "\r\ntitle=" + title + "\r\ncontent=" + content + "\r\nurl=" + url + "\r\n";
}

void CDlgSendNewsEditer::OnAdd() {
  GetDlgItemText(IDC_NEWS_TITLE, m_title);
  GetDlgItemText(IDC_NEWS_CONTENT, m_content);
  GetDlgItemText(IDC_NEWS_URL, m_url);
  // A refused entry keeps its number and leaves the edits as they are.
  if (m_title.IsEmpty() || m_content.IsEmpty()) {
    m_status = "标题和内容不能为空!";
    SetDlgItemText(IDC_NEWS_STATUS, m_status);
    return;
  }
  // The status names the entry to come, the block below uses the present number: after the first
  // entry it shows 2 while the block is "[1]".
  m_status.Format("滚动新闻序号从1开始, 目前序号%d", m_next + 1);
  SetDlgItemText(IDC_NEWS_STATUS, m_status);
  const CString block = BuildBlock(m_next++, m_title, m_content, m_url);
  if (m_owner) m_owner->AppendNewsBlock(block);
  for (UINT id : {IDC_NEWS_TITLE, IDC_NEWS_CONTENT, IDC_NEWS_URL}) SetDlgItemText(id, "");
}

// A modeless dialog has to be destroyed, as ending it like a modal one would just hide it.
void CDlgSendNewsEditer::OnCancel() {
  if (m_ppOwnerSlot) DestroyWindow();
  else CTevBaseDialog::OnCancel();
}

// Escape closes when the close button has the focus; Enter adds on the add button and then, as
// from the other controls, moves to the next tab stop. Returning TRUE keeps both keys from the
// dialog's default handling and from the multiline edit, which therefore gets no line break from
// Enter.
BOOL CDlgSendNewsEditer::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN)) {
    CWnd* focus = GetFocus();
    const int id = focus ? focus->GetDlgCtrlID() : 0;
    if (msg->wParam == VK_ESCAPE && id == IDCANCEL) OnCancel();
    if (msg->wParam == VK_RETURN) {
      if (id == IDOK) OnAdd();
      if (CWnd* next = GetNextDlgTabItem(focus)) next->SetFocus();
    }
    return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}
