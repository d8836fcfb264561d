/*
 * Collects a feedback text and sends it as one packet. OnOK reads the edit, BuildFeedbackText puts
 * the version, kind and time in front, and SendAdvance has BuildFeedbackRequest pack the result
 * and gives it to the active page frame's link. OnOK does not call the base class, whose OnOK
 * would end the dialog, and it empties the edit only after a successful send.
 */
#include "settings/AdvanceDlg.h"

#include <cstring>

#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

constexpr DWORD kFeedbackRadio = BS_AUTORADIOBUTTON;
// WS_GROUP on the first radio button opens their group and on the edit it ends it, so checking one
// kind clears the other three.
const platform::DialogItem kAdvanceItems[] = {
    {WC_BUTTON, -1, 6, 4, 268, 40, BS_GROUPBOX, "说明(&R):"},
    {WC_STATIC, -1, 12, 15, 256, 10, SS_LEFT, "首先,非常感谢您使用行情分析系统。希望他能成为您的好助手。"},
    {WC_STATIC, -1, 12, 26, 256, 16, SS_LEFT,
     "          如果您对本软件有任何建设和意见,我们都真诚的希望得到您的反馈信息,以便我们开发更加优秀的产品。谢谢！"},
    {WC_BUTTON, -1, 6, 48, 268, 28, BS_GROUPBOX, "反馈类型(&T):"},
    {WC_BUTTON, IDC_ADVANCE_SUGGESTION, 12, 60, 50, 10, kFeedbackRadio | WS_GROUP | WS_TABSTOP, "我要建议"},
    {WC_BUTTON, IDC_ADVANCE_SUGGESTION + 1, 66, 60, 50, 10, kFeedbackRadio, "我的意见"},
    {WC_BUTTON, IDC_ADVANCE_SUGGESTION + 2, 120, 60, 50, 10, kFeedbackRadio, "报告BUG"},
    {WC_BUTTON, IDC_ADVANCE_SUGGESTION + 3, 174, 60, 96, 10, kFeedbackRadio, "报告不能连接服务器"},
    {WC_STATIC, -1, 6, 82, 80, 10, SS_LEFT, "反馈内容(&C):"},
    {WC_EDIT, IDC_ADVANCE_CONTENT, 6, 94, 268, 90,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, ""},
    {WC_BUTTON, IDC_ADVANCE_CLEAR, 6, 190, 50, 14, WS_TABSTOP, "重新输入"},
    {WC_BUTTON, IDOK, 168, 190, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "提交(&S)"},
    {WC_BUTTON, IDCANCEL, 224, 190, 50, 14, WS_TABSTOP, "取消(&C)"},
};

// The constructor calls this to get the base class's argument, so the template is registered
// before the base receives its id. Later dialogs find it there and only take the id.
UINT RegisterAdvanceTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_ADVANCE))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_ADVANCE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 280, 210,
         "用户反馈", kAdvanceItems, (int)std::size(kAdvanceItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_ADVANCE;
}

// The index is the button's distance from IDC_ADVANCE_SUGGESTION, so the order must follow the
// radio buttons in kAdvanceItems.
const char* const kFeedbackKinds[] = {"我要建议", "我的意见", "报告BUG", "报告不能连接服务器"};

}  // namespace

std::vector<BYTE> BuildFeedbackRequest(WORD type, const char* text, int length) {
  std::vector<BYTE> packet;
  // The unit count is 16 bits: a longer text has no request of this kind.
  if (!text || length <= 0 || length > 8 * 32767) return packet;
  FeedbackRequest head;
  head.type = type;
  head.textLength = length;
  // Rounds up to whole units: 9 bytes of text make 2 units and a packet of 20 + 16 = 36 bytes, the
  // last 7 of them zero. The limit above, 262136 bytes, gives exactly 32767 units.
  head.units = (int16_t)((length + 7) / 8);
  packet.assign(sizeof head + 8 * (size_t)head.units, 0);
  memcpy(packet.data(), &head, sizeof head);
  memcpy(packet.data() + sizeof head, text, (size_t)length);
  return packet;
}

CAdvance::CAdvance(CWnd* parent) : CTevBaseDialog(RegisterAdvanceTemplate(), parent) {}

BOOL CAdvance::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // One kind is checked from the start, so the text sent from the open dialog has a kind line.
  CheckRadioButton(IDC_ADVANCE_SUGGESTION, IDC_ADVANCE_SUGGESTION + 3, IDC_ADVANCE_SUGGESTION);
  // Room for the version, kind and time lines within the request's 16-bit unit count.
  SendDlgItemMessage(IDC_ADVANCE_CONTENT, EM_LIMITTEXT, 60000);
  return TRUE;
}

CString CAdvance::BuildFeedbackText(const CString& content, const SYSTEMTIME& now) const {
  CString text = m_version + "\r\n";
  // Without a window there are no buttons to ask; the kind line is then left out and the other
  // parts are still built.
  for (int i = 0; i < 4; ++i)
    if (::IsWindow(m_hWnd) && IsDlgButtonChecked(IDC_ADVANCE_SUGGESTION + i)) {
      text += kFeedbackKinds[i];
      text += "\r\n";
      break;
    }
  CString time;
  time.Format("%04d/%02d/%02d-%02d:%02d:%02d\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return text + time + content + "\r\n\r\n\r\n\r\n";
}

int CAdvance::SendAdvance(WORD type, const char* text, int length) {
  const std::vector<BYTE> packet = BuildFeedbackRequest(type, text, length);
  CQvChildFrame* frame = GetActivePageFrame();
  // A text that cannot be packed and a missing page frame both give 0, which OnOK treats as not
  // sent.
  if (packet.empty() || !frame) return 0;
  return frame->SendRequestOnLink(packet.data(), (int)packet.size(), 0, 1);
}

void CAdvance::OnOK() {
  CWnd* edit = GetDlgItem(IDC_ADVANCE_CONTENT);
  CString content;
  GetDlgItemText(IDC_ADVANCE_CONTENT, content);
  // Nothing is sent for an empty edit; blanks or line breaks alone count as content.
  if (content.IsEmpty()) {
    if (edit) edit->SetFocus();
    return;
  }
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The length passed to SendAdvance is one more than GetLength(), so that the terminating zero is
  // counted and sent.
  const CString text = BuildFeedbackText(content, now);
  // The text is cleared only once the link took it: what could not be sent stays to be sent again.
  if (SendAdvance(PACKET_FEEDBACK, text, text.GetLength() + 1) <= 0) {
    Host<CDialogHost>().Ask("反馈意见未能发送，请在连接服务器后重新提交。", "提示", MB_OK | MB_ICONWARNING);
    if (edit) edit->SetFocus();
    return;
  }
  SetDlgItemText(IDC_ADVANCE_CONTENT, "");
  if (edit) edit->SetFocus();
}

BOOL CAdvance::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Clearing is handled here without touching the chosen kind; all other commands go to the base
  // class.
  if (LOWORD(wParam) == IDC_ADVANCE_CLEAR && HIWORD(wParam) == BN_CLICKED) {
    SetDlgItemText(IDC_ADVANCE_CONTENT, "");
    if (CWnd* edit = GetDlgItem(IDC_ADVANCE_CONTENT)) edit->SetFocus();
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}
