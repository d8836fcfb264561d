#pragma once
// The "专家在线" bar: a stock code and a question sent to the experts' question service on a worker
// thread, and the service's answer list fetched every five minutes on a second one; answered
// questions show in a private commentary window, go into the day's question file and into the
// information favourites.
#include "mfc/Afx.h"
#include "uikit/TevButton.h"
#include "uikit/TevShadeButton.h"

#include <memory>

class CExpertQuestion;
class CQvFloatWnd;
class CStockInfo;

enum : UINT { WM_EXPERT_ANSWER_LIST = WM_USER + 3000, WM_EXPERT_SEND_RESULT = WM_USER + 3001 };
enum : UINT { IDC_EXPERT_CODE = 4097, IDC_EXPERT_QUESTION = 4098, IDC_EXPERT_SEND = 4099 };
// The biggest answer list the poller downloads.
constexpr DWORD EXPERT_MAX_LIST_BYTES = 4u << 20;
// Entries of one answer list the bar handles.
constexpr int EXPERT_MAX_LIST_ENTRIES = 2000;

// Where the question service is: "ExpertOnline" in the settings profile, keys "Host", "Port" and
// "Path" (the folder of ques_deal.asp and ques_list.asp).
struct ExpertServiceAddress {
  CString host;
  int port = 80;
  CString folder = "/zjjp/zarnet/";
};
ExpertServiceAddress ReadExpertServiceAddress();

class CExpertEdit : public CTevEdit {
 public:
  explicit CExpertEdit(int kind) : m_kind(kind) {}
  BOOL PreTranslateMessage(MSG* msg) override;
  int m_hasFocus = 0;
  int m_kind;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSetFocus(CWnd* old);
  void OnKillFocus(CWnd* next);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
};

class CExpertSendButton : public CTevShadeButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  COLORREF m_frame = GetSysColor(COLOR_BTNSHADOW);
};

class CExpertOnlineBar : public CStatusBar {
 public:
  CExpertOnlineBar();
  ~CExpertOnlineBar() override;

  BOOL Create(CWnd* parent, DWORD style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  virtual int SetStock(const CStockInfo* stock);
  void SendQuestion();
  void StartTimer();
  void StopTimer();
  void FocusEdit(int which);
  // The poll check of the timer: fetches the answer list when the bar may.
  void PollCheck();
  void StartAnswerPoll();
  // Stops the poll thread: it is told to stop and waited for a short while; a thread that does not
  // end in time finishes on its own without touching the bar.
  void WaitAnswerPoll();
  LRESULT OnAnswerList(WPARAM length, LPARAM text);
  LRESULT OnSendResult(WPARAM outcome, LPARAM detail);
  void HandleAnswerList(const char* text, int length);
  // The login name of the information connection.
  virtual CString RefreshUserName();
  BOOL IsSending() const;
  CQvFloatWnd* GetAnswersWindow() const { return m_answers; }

  CExpertEdit m_code{1};
  CExpertEdit m_question{2};
  CExpertSendButton m_send;
  int m_saveAnswers = 1;
  CString m_userName, m_expertName, m_lastCode, m_lastQuestion;
  DWORD m_lastListLength = 0;
  int m_proxyMode = 0;
  int m_show = 1;
  int m_pollInterval = 300000;

 protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnSendCommand();
  // "Info Module Operate Message" to a page of the information module through the active frame.
  void TellExpertPage(int pageId, int flags, WPARAM command, LPARAM argument);

  COLORREF m_editBack, m_editText, m_paneFrame;
  CBrush m_editBrush;
  CQvFloatWnd* m_answers = nullptr;
  int m_pollTimer = -1;

 public:
  struct PollState;
  // On the poll thread: fetches the list and hands a grown one to the bar (stops at the flag).
  static void FetchAnswerList(PollState& state);

 protected:
  std::shared_ptr<PollState> m_poll;
  HANDLE m_pollThread = nullptr;
};

// The question being sent, shared by the bar and its sender (alive while either holds it).
std::shared_ptr<CExpertQuestion>& ExpertSharedQuestion();
// Set when the program closes: the workers stop at their next step.
void SetExpertClosing(BOOL closing);
// Starts the sender for a question: it posts the form and reports WM_EXPERT_SEND_RESULT to the
// owner. FALSE when no thread could be started.
BOOL PostExpertQuestion(const std::shared_ptr<CExpertQuestion>& question, HWND owner, const ExpertServiceAddress& address);
// The POST request's header and body for a question, as the sender sends them.
CString BuildExpertPostHead(const ExpertServiceAddress& address, int bodyLength);
// 1 accepted, -1 rejected, 0 not recognisable yet (the header's end not there, or neither text).
int ReadExpertReply(const CString& reply);
