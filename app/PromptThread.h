#pragma once
// The prompt window lives in an interface thread of its own, so notices stay responsive while the
// main thread is busy. ShowPromptText starts the thread on first use and later hands new texts
// to its window.
#include "mfc/Afx.h"
#include "mfc/WinThread.h"

// What the prompt window offers; the information windows fill these in. Without them no prompt
// window is made and the thread ends at once.
struct PromptWindowLink {
  // Makes the modeless prompt window with the first text; `field` is the thread's pointer to it.
  CWnd* (*create)(LPCSTR text, CWnd** field) = nullptr;
  void (*readNotice)(CWnd* prompt, LPCSTR text) = nullptr;
  // Shows the window (the window refuses an empty notice).
  void (*show)(CWnd* prompt) = nullptr;
};
PromptWindowLink& GetPromptWindowLink();

class COpenPromptThread : public CWinThread {
  DECLARE_DYNCREATE(COpenPromptThread)
public:
  COpenPromptThread();
  ~COpenPromptThread() override;
  BOOL InitInstance() override;
  // A new notice is waiting: the thread itself hands it to its window.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CWnd* m_pPrompt = nullptr;

 private:
  // The window's handle: a window that deleted itself leaves m_pPrompt dangling unless it clears
  // the field, so the thread finds the window by its handle.
  HWND m_hPrompt = nullptr;
  // The thread timer that shows the first window a second after it was made.
  UINT_PTR m_nShowTimer = 0;
  // True when the window waits its second on the timer: the first notice of a start.
  bool WaitBeforeShowing();
};

// The notice to show; the value is not used. UI thread only. The UI thread never touches the
// prompt window itself: the window's own thread takes the text, so a window being closed there
// is never used here.
void ShowPromptText(int value, LPCSTR text);
// The text waiting for the window (empty once taken).
CString GetPendingPromptText();
// A start of the program begins afresh: its first notice waits its second before it shows, as the
// first notice of the process does, even when an earlier start in this process left the thread.
void ResetPromptForStart();
