/*
 * Holds the calls that need a structure or a buffer around the control's message. Text is read
 * into a zeroed temporary buffer and copied out as a string, so it ends at the first zero byte.
 * The format calls differ only in message and scope flag, and fill in the structure's size
 * themselves.
 */
#include "mfc/RichEditCtrl.h"

#include <vector>

IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)

void CRichEditCtrl::GetSel(long& nStartChar, long& nEndChar) const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  nStartChar = cr.cpMin;
  nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(long nStartChar, long nEndChar) {
  CHARRANGE cr{(LONG)nStartChar, (LONG)nEndChar};
  SetSel(cr);
}

CString CRichEditCtrl::GetSelText() const {
  CHARRANGE cr{0, 0};
  GetSel(cr);
  // Two bytes a character at most.
  std::vector<char> buf((size_t)std::max<LONG>(0, cr.cpMax - cr.cpMin) * 2 + 1, 0);
  // The message carries no buffer size, so the selection has to be measured first: 5 selected
  // characters get 11 bytes, the last for the terminator.
  SendMessage(EM_GETSELTEXT, 0, (LPARAM)buf.data());
  return CString(buf.data());
}

long CRichEditCtrl::GetTextRange(int nFirst, int nLast, CString& refString) const {
  // A negative end means the end of the text.
  if (nLast < 0) nLast = (int)GetTextLength();
  std::vector<char> buf((size_t)std::max(0, nLast - nFirst) * 2 + 1, 0);
  TEXTRANGE tr{{nFirst, nLast}, buf.data()};
  long n = (long)SendMessage(EM_GETTEXTRANGE, 0, (LPARAM)&tr);
  refString = buf.data();
  return n;
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof cf;
  return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const {
  cf.cbSize = sizeof cf;
  return (DWORD)SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

// Only the attributes flagged in cf.dwMask change, so the caller must set the mask; cf is not
// const because cbSize is written.
BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf) {
  cf.cbSize = sizeof cf;
  return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, (LPARAM)&cf);
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf) {
  cf.cbSize = sizeof cf;
  return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

BOOL CRichEditCtrl::SetWordCharFormat(CHARFORMAT& cf) {
  cf.cbSize = sizeof cf;
  return (BOOL)SendMessage(EM_SETCHARFORMAT, SCF_SELECTION | SCF_WORD, (LPARAM)&cf);
}
