#include "uikit/ChatRichEd.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CChatRichEd, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CChatRichEd, CRichEditCtrl)
  ON_NOTIFY_REFLECT(EN_LINK, OnLink)
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

const COLORREF kPausedBack = RGB(64, 64, 64);

// The library stays loaded for the process: every chat window needs its class.
// A failed load is tried again at the next window.
bool EnsureRichEditLibrary() {
  static HMODULE module = nullptr;
  if (!module) module = ::LoadLibrary("RICHED20.DLL");
  return module != nullptr;
}

}  // namespace

CChatRichEd::CChatRichEd() : m_heldBack(10), m_bPaused(FALSE), m_bTimeStamp(true) {
  EnsureRichEditLibrary();
  memset(&m_charFormat, 0, sizeof m_charFormat);
  m_charFormat.cbSize = sizeof m_charFormat;
  m_charFormat.dwMask = 0xF800002F;
  m_charFormat.yHeight = 200;
  m_charFormat.bCharSet = 134;  // GB2312
  m_charFormat.bPitchAndFamily = 0x31;
  strcpy(m_charFormat.szFaceName, "宋体");
}

CChatRichEd::~CChatRichEd() { DestroyWindow(); }

BOOL CChatRichEd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!EnsureRichEditLibrary()) return FALSE;
  if (!CWnd::Create(RICHEDIT_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID)) return FALSE;
  // The control's own limit (32K) would stop the lines long before the window trims itself.
  LimitText(kTextLimit);
  return TRUE;
}

void CChatRichEd::AddLine(LPCSTR lpszText) {
  if (m_bPaused) {
    m_heldBack.AddTail(lpszText ? lpszText : "");
    return;
  }
  AppendLine(lpszText);
}

void CChatRichEd::AppendLine(LPCSTR lpszText) {
  if (!m_hWnd) return;
  CString line;
  if (m_bTimeStamp) {
    CTime now = CTime::GetCurrentTime();
    line.Format("%02d:%02d:%02d %s", now.GetHour(), now.GetMinute(), now.GetSecond(), lpszText ? lpszText : "");
  } else {
    line = lpszText ? lpszText : "";
  }
  HWND hFocus = ::GetFocus();
  HideSelection(TRUE, FALSE);
  long length = GetTextLength();
  SetSel(length, length);
  SetSelectionCharFormat(m_charFormat);
  ReplaceSel(line);
  if (length > kTrimAbove) {
    SetSel(0, kTrimBy);
    ReplaceSel("");
    length = GetTextLength();
    SetSel(length, length);
  }
  HideSelection(FALSE, FALSE);
  SendMessage(EM_SCROLLCARET);
  if (hFocus && hFocus != ::GetFocus()) ::SetFocus(hFocus);
}

void CChatRichEd::ClearAll() {
  if (!m_hWnd) return;
  SetSel(0, -1);
  ReplaceSel("");
}

void CChatRichEd::Pause() {
  m_bPaused = TRUE;
  if (m_hWnd) SetBackgroundColor(FALSE, kPausedBack);
}

// Held-back lines are shown once, in order; output then flows again on the usual background.
void CChatRichEd::Resume() {
  m_bPaused = FALSE;
  if (!m_hWnd) return;
  SetBackgroundColor(TRUE, 0);
  while (!m_heldBack.IsEmpty()) AppendLine(m_heldBack.RemoveHead());
}

void CChatRichEd::OnLink(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CChatRichEd::OnSize(UINT, int, int) { Default(); }
