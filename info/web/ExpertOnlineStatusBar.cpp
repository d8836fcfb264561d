/*
 * A status bar that sends a user's stock question to an HTTP service and polls the service's
 * answer list on a timer. SendQuestion checks the input and hands a shared question record to a
 * worker thread, which posts the form and reports back with WM_EXPERT_SEND_RESULT. PollCheck
 * starts a second kind of thread that fetches the list and passes new text to OnAnswerList, and
 * HandleAnswerList shows the user's own answers in a float window. The threads reach the bar
 * through window messages alone. The state they share is reference counted, so it outlives a bar
 * that stops waiting for them. OnDestroy must stop the timer before it waits for the poll thread.
 */
#include "info/web/ExpertOnlineStatusBar.h"

#include "chartbase/MainDataObject.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoModule.h"
#include "info/web/ExportOnlineFile.h"
#include "info/web/QvFloatWnd.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "resources/Resource.h"
#include "win32/WinInet.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr char kExpertModule[] = "Corvanex";
constexpr char kExpertSource[] = "expertonlinestatusbar";
// How long the bar waits for its poll thread when it stops it; the thread ends on its own after.
constexpr DWORD kPollStopWait = 3000;

// Process-wide stop flag for the send threads: SendThreadProc tests it before each attempt and
// SleepUnlessClosing after each 50 ms slice.
std::atomic<int> g_expertClosing{0};

CFont* ExpertBarFont() {
  // One font serves the edits, the button and OnPaint. It is made on first use, and a failed
  // creation is tried again on the next call.
  static CFont font;
  if (!font.GetSafeHandle()) {
    LOGFONTA lf{};
    // A negative height asks GDI for a character height of 12 units, not a cell height.
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    font.CreateFontIndirect(&lf);
  }
  return &font;
}

void ExpertLog(LPCSTR text, int line = 0) { WriteRunLog(FormatErrorReport(kExpertModule, kExpertSource, line, text)); }

CCommLink* InfoLink() { return GetCommDataManager().GetSiteLink(COMM_CLASS_INFO); }

BOOL ExpertWarn(CWnd* owner, LPCSTR text) {
  ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, "提示", MB_OK | MB_ICONWARNING);
  return FALSE;
}

// One question on its way: the shared record stays alive while the sender holds it.
struct ExpertSendJob {
  std::shared_ptr<CExpertQuestion> question;
  // A bare handle is enough, because the thread does nothing with it but post messages.
  HWND owner = nullptr;
  ExpertServiceAddress address;
};

void SleepUnlessClosing(DWORD ms) {
  // Sleeping in slices lets a closing program end the wait early: 1000 ms is 20 slices, so the
  // flag is noticed within about 50 ms.
  for (DWORD waited = 0; waited < ms && !g_expertClosing; waited += 50) Sleep(50);
}

DWORD WINAPI SendThreadProc(LPVOID parameter) {
  // The thread owns the job from here, so every return path frees it and drops its reference to
  // the question.
  std::unique_ptr<ExpertSendJob> job(static_cast<ExpertSendJob*>(parameter));
  if (!job || !job->question || g_expertClosing) return 0;
  CExpertQuestion& q = *job->question;
  q.m_nId = -1;
  const CString body = q.FormatPostBody();
  const CString path = job->address.folder + "ques_deal.asp";
  const CString head = BuildExpertPostHead(job->address, body.GetLength());
  // The lines after the request line; the transport writes the host, length and connection itself.
  CString lines;
  CStringArray parts;
  // The head is built for a raw request, so it is cut into lines and the loop starts at 1 to skip
  // the POST line, which HttpOpenRequest supplies. Accept-Encoding is dropped as well:
  // ReadExpertReply searches the body as plain text, so no compressed reply is invited.
  SplitStringByText(head, "\r\n", parts);
  for (int i = 1; i < parts.GetSize(); ++i)
    if (parts[i].Find("Host:") != 0 && parts[i].Find("Content-Length:") != 0 && parts[i].Find("Connection:") != 0 &&
        parts[i].Find("Accept-Encoding:") != 0 && !parts[i].IsEmpty())
      lines += parts[i] + "\r\n";
  // Two separate counts, neither reset: attempts that could not be sent, and replies without a
  // known verdict. Either one ends the thread at six, with about a second between attempts.
  int failures = 0, silent = 0;
  while (!g_expertClosing) {
    HINTERNET session = InternetOpen("", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = session ? InternetConnect(session, job->address.host, (WORD)job->address.port, nullptr, nullptr,
                                                     INTERNET_SERVICE_HTTP, 0, 1)
                                   : nullptr;
    HINTERNET request = connection ? HttpOpenRequest(connection, "POST", path, "HTTP/1.1", nullptr, nullptr, 0, 1) : nullptr;
    const BOOL sent = request && HttpSendRequest(request, lines, (DWORD)lines.GetLength(), (LPVOID)(LPCSTR)body, (DWORD)body.GetLength());
    CString reply;
    if (sent) {
      char buffer[1024];
      DWORD read = 0;
      // The reply is read in blocks of 1 KB, at most 64 KB of it.
      while (reply.GetLength() < 65536 && InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) reply += CString(buffer, (int)read);
    }
    // Handles are closed from request to session on every pass, as each retry opens a new set; any
    // of them may be null when an earlier step failed.
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (session) InternetCloseHandle(session);
    if (!sent) {
      // The sixth failed attempt posts outcome 0, and OnSendResult shows the detail value as the
      // error number.
      if (++failures >= 6) {
        ::PostMessage(job->owner, WM_EXPERT_SEND_RESULT, 0, (LPARAM)10061);
        break;
      }
      SleepUnlessClosing(1000);
      continue;
    }
    // InternetReadFile delivers the body without its headers, while ReadExpertReply insists on a
    // blank line, so one is put in front.
    const int outcome = ReadExpertReply("\r\n\r\n" + reply);
    if (outcome != 0) {
      ::PostMessage(job->owner, WM_EXPERT_SEND_RESULT, 1, (LPARAM)outcome);
      break;
    }
    // Outcome -1 means the service was reached six times but gave no known verdict; OnSendResult
    // shows no message for it.
    if (++silent >= 6) {
      ::PostMessage(job->owner, WM_EXPERT_SEND_RESULT, (WPARAM)-1, 0);
      break;
    }
    SleepUnlessClosing(1000);
  }
  // Anything but -1 ends the sending state, so IsSending lets the next question through.
  q.m_nId = 0;
  return 0;
}

}  // namespace

struct CExpertOnlineBar::PollState {
  std::atomic<int> stop{0};
  HWND bar = nullptr;
  // Length of the list the bar had already taken when this poll began; a list that is not longer
  // is not downloaded.
  DWORD lastLength = 0;
  ExpertServiceAddress address;
};

namespace {

// The poll thread's own block: the state is shared, so a thread that outlives the bar's wait
// still has it.
struct ExpertPollJob {
  std::shared_ptr<CExpertOnlineBar::PollState> state;
};

}  // namespace

// The latest question of the process, empty until the first send. Being static, it makes IsSending
// hold for every bar at once. Replacing it does not free a record that a sender still holds.
std::shared_ptr<CExpertQuestion>& ExpertSharedQuestion() {
  static std::shared_ptr<CExpertQuestion> question;
  return question;
}

void SetExpertClosing(BOOL closing) { g_expertClosing = closing ? 1 : 0; }

// Starts the send thread and returns at once; TRUE means that the thread started, not that the
// question arrived. The result comes later to `owner` as WM_EXPERT_SEND_RESULT.
BOOL PostExpertQuestion(const std::shared_ptr<CExpertQuestion>& question, HWND owner, const ExpertServiceAddress& address) {
  if (!question) return FALSE;
  // Marked before the thread exists, so a second send is refused even if the thread has not run
  // yet.
  question->m_nId = -1;
  auto* job = new ExpertSendJob{question, owner, address};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, SendThreadProc, job, 0, &id);
  if (!thread) {
    // With no thread to finish the job, the mark is cleared and the job freed here; otherwise
    // IsSending would stay true and block later questions.
    question->m_nId = 0;
    delete job;
    return FALSE;
  }
  // Closing the handle does not end the thread; nobody waits for it.
  CloseHandle(thread);
  return TRUE;
}

// Read afresh for each send and each poll, so a changed ini file takes effect without a restart.
ExpertServiceAddress ReadExpertServiceAddress() {
  const CString file = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  ExpertServiceAddress address;
  address.host = ReadProfileStringCopy("ExpertOnline", "Host", "", file);
  if (address.host.IsEmpty()) {
    // The information server's host when no address is set.
    if (CCommLink* link = InfoLink()) address.host = CString(link->m_params.szAddress, (int)strnlen(link->m_params.szAddress, 128));
  }
  address.port = ReadProfileIntDefault("ExpertOnline", "Port", 80, file);
  // Values outside 1 to 65535 fall back to 80, which also keeps the later cast to WORD from
  // cutting the number.
  if (address.port <= 0 || address.port > 65535) address.port = 80;
  CString folder = ReadProfileStringCopy("ExpertOnline", "Path", "/zjjp/zarnet/", file);
  // The folder must begin and end with a slash because page names are appended directly: "a/b"
  // becomes "/a/b/", and an empty value becomes "/".
  if (folder.IsEmpty() || folder[0] != '/') folder = "/" + folder;
  if (folder.Right(1) != "/") folder += "/";
  address.folder = folder;
  return address;
}

CString BuildExpertPostHead(const ExpertServiceAddress& address, int bodyLength) {
  CString head;
  head.Format(
      "POST %s HTTP/1.1\r\nAccept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Accept-Encoding: gzip, deflate\r\nHost: %s:%d\r\nContent-Length: %d\r\nConnection: Keep-Alive\r\nCache-Control: no-cache\r\n\r\n",
      (LPCSTR)(address.folder + "ques_deal.asp"), (LPCSTR)address.host, address.port, bodyLength);
  return head;
}

// Returns 1 for accepted, -1 for refused and 0 for no verdict yet. Zero makes SendThreadProc try
// again, so a changed wording on the service's page would lead to repeated posts.
int ReadExpertReply(const CString& reply) {
  if (reply.Find("\r\n\r\n") < 0 && reply.Find("\n\n") < 0) return 0;
  if (reply.Find("问题提交成功") >= 0) return 1;
  if (reply.Find("问题提交失败") >= 0) return -1;
  return 0;
}

// ---- the edits and the button

BEGIN_MESSAGE_MAP(CExpertEdit, CTevEdit)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

void CExpertEdit::OnSetFocus(CWnd* old) {
  m_hasFocus = 1;
  CTevEdit::OnSetFocus(old);
}

void CExpertEdit::OnKillFocus(CWnd* next) {
  CTevEdit::OnKillFocus(next);
  m_hasFocus = 0;
}

BOOL CExpertEdit::PreTranslateMessage(MSG* msg) {
  // In the code edit, printable ASCII from 0x20 to 0x7E goes to the keyboard wizard; if the wizard
  // declines, the character is handled as ordinary input.
  if (m_kind == 1 && m_hasFocus && msg->message == WM_CHAR && msg->wParam >= 0x20 && msg->wParam < 0x7F) {
    if (OpenKeyboardWizardOnKey(this, msg)) return TRUE;
  }
  // Enter in the question edit sends instead of breaking the line. Returning TRUE swallows the
  // key, and SetFocus brings the caret back after a possible warning box.
  if (m_kind == 2 && msg->message == WM_CHAR && msg->wParam == 13) {
    if (auto* bar = dynamic_cast<CExpertOnlineBar*>(GetParent())) {
      bar->SendQuestion();
      SetFocus();
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(msg);
}

// Takes a stock dropped on the edit, writes it as code and name, and moves on to the question
// edit. SendQuestion later cuts the text back to its first six characters.
LRESULT CExpertEdit::OnCompileDragData(WPARAM, LPARAM lParam) {
  if (!GetActivePageFrame()) return 1;
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  CStockInfo* stock = FindStockInfo(&scope->code, 0);
  if (!stock) return 0;
  // The length is bounded because a code that fills all six characters need not end in a zero.
  CString code(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6));
  SetWindowText(code.IsEmpty() ? stock->GetName() : code + " " + stock->GetName());
  SetSel(0, -1);
  if (auto* bar = dynamic_cast<CExpertOnlineBar*>(GetParent())) bar->FocusEdit(1);
  return 0;
}

void CExpertSendButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r = dis->rcItem;
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  const COLORREF back = pressed ? GetSysColor(COLOR_WINDOW) : m_bHover ? GetSysColor(COLOR_INFOBK) : GetSysColor(COLOR_BTNFACE);
  dc->FillSolidRect(r, back);
  CBrush frame(m_frame);
  dc->FrameRect(r, &frame);
  r.DeflateRect(1, 1);
  dc->DrawEdge(r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  CString caption;
  GetWindowText(caption);
  CFont* old = dc->SelectObject(GetFont());
  dc->SetBkMode(TRANSPARENT);
  // Disabled text is drawn twice, first in the highlight colour one pixel down and right, then in
  // grey, which gives the engraved look.
  if (disabled) {
    CRect shadow = r;
    shadow.OffsetRect(1, 1);
    dc->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
    dc->DrawText(caption, shadow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  } else {
    dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
  }
  dc->DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
}

// ---- the bar

BEGIN_MESSAGE_MAP(CExpertOnlineBar, CStatusBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CTLCOLOR()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_EXPERT_SEND, OnSendCommand)
ON_MESSAGE(WM_EXPERT_ANSWER_LIST, OnAnswerList)
ON_MESSAGE(WM_EXPERT_SEND_RESULT, OnSendResult)
END_MESSAGE_MAP()

CExpertOnlineBar::CExpertOnlineBar() {
  m_editBack = GetSysColor(COLOR_BTNFACE);
  m_editText = GetSysColor(COLOR_BTNTEXT);
  m_paneFrame = GetSysColor(COLOR_BTNSHADOW);
  m_editBrush.CreateSolidBrush(m_editBack);
  // Shown by default; OnDestroy writes the value back under the same key.
  if (CWinApp* app = AfxGetApp()) m_show = app->GetProfileInt("UserData", "ShowExpertOnlineBar", 1);
}

CExpertOnlineBar::~CExpertOnlineBar() {
  if (m_answers) {
    // The float window may already be gone while its object still exists, so the window is tested
    // before it is destroyed and the object is deleted in either case.
    if (::IsWindow(m_answers->m_hWnd)) m_answers->DestroyWindow();
    delete m_answers;
  }
  if (m_pollThread) CloseHandle(m_pollThread);
}

BOOL CExpertOnlineBar::Create(CWnd* parent, DWORD style, UINT id) { return CStatusBar::Create(parent, style & ~SBARS_SIZEGRIP, id); }

CSize CExpertOnlineBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  CSize size = CStatusBar::CalcFixedLayout(stretch, horizontal);
  // A horizontal bar is kept at least 21 units high, leaving room for the edits inside their
  // panes.
  if (horizontal) size.cy = std::max<LONG>(size.cy, 21);
  return size;
}

int CExpertOnlineBar::OnCreate(LPCREATESTRUCT cs) {
  if (CStatusBar::OnCreate(cs) == -1) return -1;
  // Four panes: the label, the code edit, the question edit that takes the spare width, and the
  // send button. OnSize places the child windows by these indexes.
  static const UINT kPanes[] = {0, 0, 0, 0};
  SetIndicators(kPanes, 4);
  SetPaneInfo(0, 0, SBPS_NOBORDERS, 76);
  SetPaneText(0, "专家在线");
  SetPaneInfo(1, 0, SBPS_NOBORDERS, 119);
  SetPaneInfo(2, 0, SBPS_STRETCH, 0);
  SetPaneInfo(3, 0, SBPS_NOBORDERS, 57);
  ModifyStyle(SBARS_SIZEGRIP, 0);
  CFont* font = ExpertBarFont();
  if (!m_code.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 10, 10), this, IDC_EXPERT_CODE)) return -1;
  if (!m_question.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL, CRect(0, 0, 10, 10), this, IDC_EXPERT_QUESTION)) return -1;
  if (!m_send.Create("发送", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | BS_VCENTER, CRect(0, 0, 10, 10), this, IDC_EXPERT_SEND)) return -1;
  // The button type is a value within BS_TYPEMASK, not a separate bit, so the default-button type
  // has to be removed before owner draw is set. Without this DrawItem would not be called.
  m_send.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  m_code.SetMargins(1, 1);
  m_question.SetMargins(1, 1);
  if (font) {
    m_code.SetFont(font);
    m_question.SetFont(font);
    m_send.SetFont(font);
  }
  StartTimer();
  return 0;
}

void CExpertOnlineBar::OnSize(UINT type, int cx, int cy) {
  CStatusBar::OnSize(type, cx, cy);
  // Size messages can arrive before OnCreate has made the children. The button is made last, so
  // its window shows that both edits exist too.
  if (!::IsWindow(m_send.m_hWnd)) return;
  CRect r;
  GetItemRect(1, r);
  r.DeflateRect(1, 1);
  m_code.MoveWindow(r);
  GetItemRect(2, r);
  r.DeflateRect(1, 1, 0, 1);
  m_question.MoveWindow(r);
  GetItemRect(3, r);
  m_send.MoveWindow(r);
}

HBRUSH CExpertOnlineBar::OnCtlColor(CDC* dc, CWnd* window, UINT kind) {
  if (kind == CTLCOLOR_EDIT) {
    dc->SetTextColor(m_editText);
    dc->SetBkColor(m_editBack);
    // The brush is a member because Windows uses it after this handler returns; a local one would
    // already be deleted.
    return (HBRUSH)m_editBrush.GetSafeHandle();
  }
  return CStatusBar::OnCtlColor(dc, window, kind);
}

void CExpertOnlineBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  if (client.IsRectEmpty()) return;
  // Everything is composed in a memory bitmap and copied once, which avoids flicker.
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
  CBitmap* old = memory.SelectObject(&bitmap);
  memory.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  CRect pane;
  GetItemRect(0, pane);
  pane.DeflateRect(1, 1);
  if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(10159)))
    DrawIconEx(memory.GetSafeHdc(), pane.left, pane.top + (pane.Height() - 15) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
  CFont* font = ExpertBarFont();
  CFont* oldFont = font ? memory.SelectObject(font) : nullptr;
  memory.SetBkMode(TRANSPARENT);
  memory.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  CRect text = pane;
  text.left += 18;
  memory.DrawText("专家在线", text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (oldFont) memory.SelectObject(oldFont);
  CBrush frame(m_paneFrame);
  // The fourth pane gets no frame here, since the button covers it and draws its own.
  for (int i = 0; i < 3; ++i) {
    CRect r;
    GetItemRect(i, r);
    r.right += 1;
    memory.FrameRect(r, &frame);
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before the destructors run, as GDI does not delete a selected
  // bitmap.
  memory.SelectObject(old);
}

void CExpertOnlineBar::OnTimer(UINT_PTR id) {
  if (id == kPollTimer) PollCheck();
  else CStatusBar::OnTimer(id);
}

void CExpertOnlineBar::OnDestroy() {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileInt("UserData", "ShowExpertOnlineBar", m_show);
  // The timer goes first so that no new poll can start; the wait follows while the window can
  // still receive the thread's message.
  StopTimer();
  WaitAnswerPoll();
  CStatusBar::OnDestroy();
}

void CExpertOnlineBar::OnSendCommand() { SendQuestion(); }

int CExpertOnlineBar::SetStock(const CStockInfo* stock) {
  if (!::IsWindow(m_code.m_hWnd) || !stock) return 1;
  const CString code(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, 6));
  m_code.SetWindowText(code.IsEmpty() ? stock->GetName() : code + " " + stock->GetName());
  return 1;
}

void CExpertOnlineBar::StartTimer() {
  // -1 stands for no timer, so repeated calls do not set it again.
  if (m_pollTimer == -1 && ::IsWindow(m_hWnd)) {
    SetTimer(kPollTimer, (UINT)m_pollInterval, nullptr);
    m_pollTimer = (int)kPollTimer;
  }
}

void CExpertOnlineBar::StopTimer() {
  if (m_pollTimer != -1 && ::IsWindow(m_hWnd)) KillTimer(kPollTimer);
  m_pollTimer = -1;
}

void CExpertOnlineBar::FocusEdit(int which) {
  CExpertEdit& edit = which ? m_question : m_code;
  if (!::IsWindow(edit.m_hWnd)) return;
  edit.SetFocus();
  edit.SetSel(0, -1);
}

CString CExpertOnlineBar::RefreshUserName() {
  CCommLink* link = InfoLink();
  m_userName = link ? CString(link->m_params.szUserId, (int)strnlen(link->m_params.szUserId, 64)) : CString();
  return m_userName;
}

BOOL CExpertOnlineBar::IsSending() const {
  const auto& shared = ExpertSharedQuestion();
  return shared && shared->m_nId == -1;
}

void CExpertOnlineBar::SendQuestion() {
  if (IsSending()) {
    ExpertLog("线程运行中...");
    return;
  }
  CCommLink* link = InfoLink();
  if (!link || !link->HasHandle()) {
    ExpertWarn(this, "您没有登录到资讯服务器！");
    return;
  }
  CString code, question;
  m_code.GetWindowText(code);
  code.Trim();
  // The edit may hold code and name together: "600000 NAME" yields "600000". Shorter input is used
  // as it stands.
  if (code.GetLength() >= 6) code = code.Left(6);
  m_question.GetWindowText(question);
  RefreshUserName();
  m_expertName = "全部专家";
  if (code.IsEmpty()) {
    ExpertWarn(this, "您必须指定一个股票代码！");
    return;
  }
  if (question.IsEmpty()) {
    ExpertWarn(this, "您必须输入提问内容！");
    return;
  }
  if (m_userName.IsEmpty()) {
    ExpertWarn(this, "您没有以有效的用户名登录到资讯服务器！");
    return;
  }
  if (m_proxyMode) {
    ExpertWarn(this, "Sorry, unimplemented by proxy mode! pls update your system...");
    return;
  }
  // The question reaches the service's form and the day's file as typed, within a bound.
  question = question.Left(EXPERT_MAX_TEXT);
  // Kept because OnSendResult builds the record to save from these members, by which time the
  // edits may hold other text.
  m_lastCode = code;
  m_lastQuestion = question;
  auto& shared = ExpertSharedQuestion();
  // A fresh record for every send: a sender still holding the old one keeps it alive.
  auto record = std::make_shared<CExpertQuestion>();
  if (!record->SetQuestion(m_userName, code, question)) {
    ExpertWarn(this, "您试图发送相同问题失败!");
    return;
  }
  record->m_hOwner = m_hWnd;
  record->m_nId = -1;
  shared = record;
  m_send.EnableWindow(FALSE);
  if (!PostExpertQuestion(record, m_hWnd, ReadExpertServiceAddress())) ExpertLog("ExpertOnline CreateThread Failed!", (int)GetLastError());
  m_send.EnableWindow(TRUE);
}

// Outcome 0 carries an error number in `detail`; outcome 1 carries the service's verdict, where a
// negative value is a refusal. An accepted question is saved and the expert page is told its date,
// provided m_saveAnswers is set.
LRESULT CExpertOnlineBar::OnSendResult(WPARAM outcome, LPARAM detail) {
  if (!m_send.IsWindowEnabled()) m_send.EnableWindow(TRUE);
  const int result = (int)(INT_PTR)outcome;
  if (result == 0) {
    CString text;
    text.Format("问题发送失败！ 错误号: (%u)，请检查您的网络设置...", (unsigned)detail);
    ExpertWarn(this, text);
  } else if (result == 1 && m_saveAnswers) {
    if ((int)detail < 0) {
      ExpertWarn(this, "问题提交失败");
    } else {
      CExpertQuestion saved;
      if (saved.SetQuestion(m_userName, m_lastCode, m_lastQuestion)) saved.Save();
      TellExpertPage(PAGE_EXPERT, MODULE_ACTIVATE, 3, saved.m_nDate);
    }
  }
  return 0;
}

void CExpertOnlineBar::TellExpertPage(int pageId, int flags, WPARAM command, LPARAM argument) {
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return;
  InfoModuleOperation op;
  // The operation can live on the stack because SendMessage returns only after the frame has
  // handled it. The same holds for a buffer passed in `argument`.
  op.sender = m_hWnd;
  op.pageId = pageId;
  op.flags = flags;
  op.message = g_nMsgInfoModuleOperate;
  op.wParam = command;
  op.lParam = argument;
  frame->SendMessage(g_nMsgInfoModuleOperate, 0, (LPARAM)&op);
}

void CExpertOnlineBar::PollCheck() {
  if (!IsWindowVisible()) return;
  CQvChildFrame* frame = GetActivePageFrame();
  // Polling goes on when there is no active page frame or when it is an information frame; any
  // other frame suspends it.
  if (frame && !frame->IsKindOf(RUNTIME_CLASS(CInfoAdvanceFrame))) return;
  CCommLink* link = InfoLink();
  if (!link || !link->HasHandle()) return;
  StartAnswerPoll();
}

namespace {

DWORD WINAPI PollThreadProc(LPVOID parameter) {
  std::unique_ptr<ExpertPollJob> job(static_cast<ExpertPollJob*>(parameter));
  if (!job->state->stop) CExpertOnlineBar::FetchAnswerList(*job->state);
  return 0;
}

}  // namespace

// Runs on the poll thread. The stop flag is tested between the blocking calls, and a step that
// fails or is skipped leaves a null handle that makes the following steps fall through to the
// cleanup.
void CExpertOnlineBar::FetchAnswerList(PollState& state) {
  const CString path = state.address.folder + "ques_list.asp";
  HINTERNET session = InternetOpen("", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET connection = session && !state.stop ? InternetConnect(session, state.address.host, (WORD)state.address.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1) : nullptr;
  HINTERNET request = connection && !state.stop ? HttpOpenRequest(connection, "GET", path, nullptr, nullptr, nullptr, 0, 1) : nullptr;
  if (request && !state.stop && HttpSendRequest(request, "Content-Type: */*", (DWORD)-1, nullptr, 0) && !state.stop) {
    DWORD status = 0, length = 0, size = sizeof status;
    HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    // HttpQueryInfo overwrites the size with what it returned, so it is set again before the
    // second query.
    size = sizeof length;
    const BOOL known = HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr);
    // The list is taken only when it has grown, and never beyond its bound.
    if (status == 200 && known && length > state.lastLength && length <= EXPERT_MAX_LIST_BYTES) {
      // The extra zeroed byte keeps the text terminated even when the read fills the whole length.
      // The buffer survives the handler because SendMessage waits for it.
      std::unique_ptr<char[]> buffer(new char[length + 1]());
      DWORD read = 0;
      if (InternetReadFile(request, buffer.get(), length, &read) && read > 0 && !state.stop && ::IsWindow(state.bar))
        ::SendMessage(state.bar, WM_EXPERT_ANSWER_LIST, read, (LPARAM)buffer.get());
    }
  }
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  if (session) InternetCloseHandle(session);
}

void CExpertOnlineBar::WaitAnswerPoll() {
  if (!m_pollThread) return;
  if (m_poll) m_poll->stop = 1;
  // The thread may be inside its SendMessage to this bar: the wait serves sent messages, and it
  // is bounded, so a stuck connection cannot hang the window.
  const DWORD start = GetTickCount();
  // Unsigned subtraction gives the right elapsed time even when the tick count wraps to zero.
  while (WaitForSingleObject(m_pollThread, 0) == WAIT_TIMEOUT && GetTickCount() - start < kPollStopWait) {
    MSG msg;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    // Wakes when the thread ends, when another thread sends a message, or after 20 ms; the
    // PeekMessage above then delivers sent messages and leaves posted ones queued.
    MsgWaitForMultipleObjects(1, &m_pollThread, FALSE, 20, QS_SENDMESSAGE);
  }
  CloseHandle(m_pollThread);
  m_pollThread = nullptr;
  // This drops only the bar's reference; a thread that is still running keeps the state, with its
  // stop flag set, through its own job.
  m_poll.reset();
}

void CExpertOnlineBar::StartAnswerPoll() {
  // An earlier poll is stopped first, since m_pollThread and m_poll can track only one. This can
  // hold up the caller for as long as kPollStopWait.
  WaitAnswerPoll();
  m_poll = std::make_shared<PollState>();
  m_poll->bar = m_hWnd;
  m_poll->lastLength = m_lastListLength;
  m_poll->address = ReadExpertServiceAddress();
  auto* job = new ExpertPollJob{m_poll};
  DWORD id = 0;
  m_pollThread = CreateThread(nullptr, 0, PollThreadProc, job, 0, &id);
  // The thread never took the job over, so it is freed here.
  if (!m_pollThread) delete job;
}

LRESULT CExpertOnlineBar::OnAnswerList(WPARAM length, LPARAM text) {
  const DWORD n = (DWORD)length;
  if (text && n > m_lastListLength) {
    // After the first list, only the growth is handled, and it is taken from the front: with 1000
    // bytes known and 1300 received, the first 300 are parsed. This relies on the service putting
    // new entries at the top.
    const DWORD take = m_lastListLength > 0 ? n - m_lastListLength : n;
    HandleAnswerList(reinterpret_cast<const char*>(text), (int)take);
  }
  m_lastListLength = n;
  return 0;
}

void CExpertOnlineBar::HandleAnswerList(const char* text, int length) {
  CStringArray entries;
  SplitStringByText(CString(text, length), "<br>", entries);
  if (entries.GetSize() == 0) return;
  // Entries beyond the bound are cut from the end, so the front of the list is kept.
  if (entries.GetSize() > EXPERT_MAX_LIST_ENTRIES) entries.SetSize(EXPERT_MAX_LIST_ENTRIES);
  // The float window is made on first need and reused for later answers; on failure the pointer is
  // cleared so that the next list tries again.
  if (!m_answers) {
    m_answers = new CQvFloatWnd(IDD_FLOAT_WND, this, nullptr);
    if (!m_answers->Create(IDD_FLOAT_WND, GetParent())) {
      delete m_answers;
      m_answers = nullptr;
      return;
    }
  }
  RefreshUserName();
  int added = 0;
  int lastDate = 0;
  CExpertQuestion entry;
  for (int i = 0; i < entries.GetSize(); ++i) {
    entry.ParseAnswerLine(entries[i]);
    if (entry.IsValid()) lastDate = entry.m_nDate;
    // Only answered entries under the logged-in user's name, compared without regard to case, are
    // shown, while lastDate follows every valid entry.
    if (entry.m_strName.CompareNoCase(m_userName) == 0 && entry.GetAnswerState() == 1) {
      m_answers->AddAnswer(entry.m_strName, entry.m_strQuestion, entry.m_strExpert, entry.m_strAnswer, nullptr);
      ++added;
    }
  }
  // The window comes up only if something was added, so polls that bring other users' answers do
  // not disturb the user.
  if (added) m_answers->ShowWindow(m_answers->IsIconic() ? SW_RESTORE : SW_SHOW);
  // ExportAnswers gets this block to fill; it stays valid through the TellExpertPage calls below,
  // which return after the message is handled.
  BYTE record[520] = {};
  const int result = CExpertQuestion::ExportAnswers(&entries, record, m_userName);
  TellExpertPage(PAGE_EXPERT, MODULE_ACTIVATE, 3, lastDate);
  // A favourites item file made now: the trees of the information module take its first record.
  if (result == 1)
    for (int page : {0x7824, 0x7825, 0x7826}) TellExpertPage(page, MODULE_NO_CREATE, 1, (LPARAM)record);
}
