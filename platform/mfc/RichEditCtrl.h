/*
 * Wraps a rich edit window so that each call becomes a message sent to it, with the answer cast to
 * the expected type. The text, selection and formats live in the control, and the class adds no
 * fields of its own. Calls therefore need m_hWnd to name a live window, either from Create or set
 * from outside, as CRichEditView does with its companion object.
 */
#pragma once
// CRichEditCtrl: the rich edit control's messages as calls.
#include "mfc/Wnd.h"
#include "mfc/String.h"

class CRichEditCtrl : public CWnd {
  DECLARE_DYNAMIC(CRichEditCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(RICHEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
  int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
  BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  void GetRect(LPRECT lpRect) const { SendMessage(EM_GETRECT, 0, (LPARAM)lpRect); }
  void SetRect(LPCRECT lpRect) { SendMessage(EM_SETRECT, 0, (LPARAM)lpRect); }
  void GetSel(CHARRANGE& cr) const { SendMessage(EM_EXGETSEL, 0, (LPARAM)&cr); }
  void GetSel(long& nStartChar, long& nEndChar) const;
  // A range of 0 to -1 selects the whole text.
  void SetSel(CHARRANGE& cr) { SendMessage(EM_EXSETSEL, 0, (LPARAM)&cr); }
  void SetSel(long nStartChar, long nEndChar);
  long GetTextLength() const { return (long)SendMessage(WM_GETTEXTLENGTH); }
  CString GetSelText() const;
  long GetTextRange(int nFirst, int nLast, CString& refString) const;
  WORD GetSelectionType() const { return (WORD)SendMessage(EM_SELECTIONTYPE); }
  // By default the replacement cannot be undone; pass TRUE to keep it on the undo list.
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE) { SendMessage(EM_REPLACESEL, bCanUndo, (LPARAM)lpszNewText); }
  void HideSelection(BOOL bHide, BOOL bPerm) { SendMessage(EM_HIDESELECTION, bHide, bPerm); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, bReadOnly); }
  // cr counts only when bSysColor is FALSE. The result is the previous colour.
  COLORREF SetBackgroundColor(BOOL bSysColor, COLORREF cr) { return (COLORREF)SendMessage(EM_SETBKGNDCOLOR, bSysColor, (LPARAM)cr); }
  DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
  DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
  BOOL SetDefaultCharFormat(CHARFORMAT& cf);
  BOOL SetSelectionCharFormat(CHARFORMAT& cf);
  BOOL SetWordCharFormat(CHARFORMAT& cf);
  DWORD GetEventMask() const { return (DWORD)SendMessage(EM_GETEVENTMASK); }
  // Replaces the whole mask and returns the old one. To add a notification, combine its flag with
  // GetEventMask first, or the others stop arriving.
  DWORD SetEventMask(DWORD dwEventMask) { return (DWORD)SendMessage(EM_SETEVENTMASK, 0, dwEventMask); }
  // Zero asks for the control's default limit, not for an empty text.
  void LimitText(long nChars = 0) { SendMessage(EM_EXLIMITTEXT, 0, nChars); }
  long GetLimitText() const { return (long)SendMessage(EM_GETLIMITTEXT); }
  long LineFromChar(long nIndex) const { return (long)SendMessage(EM_EXLINEFROMCHAR, 0, nIndex); }
  // -1 stands for the line that holds the caret.
  int LineIndex(int nLine = -1) const { return (int)SendMessage(EM_LINEINDEX, nLine); }
  int LineLength(int nLine = -1) const { return (int)SendMessage(EM_LINELENGTH, nLine); }
  // The message takes the horizontal count first, so the arguments are swapped here.
  void LineScroll(int nLines, int nChars = 0) { SendMessage(EM_LINESCROLL, nChars, nLines); }
  int GetFirstVisibleLine() const { return (int)SendMessage(EM_GETFIRSTVISIBLELINE); }
  // Returns -1 when nothing matches; otherwise the found range is in pFindText->chrgText.
  long FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const { return (long)SendMessage(EM_FINDTEXTEX, dwFlags, (LPARAM)pFindText); }
  UINT GetOptions() const { return (UINT)SendMessage(EM_GETOPTIONS); }
  void SetOptions(WORD wOp, DWORD dwFlags) { SendMessage(EM_SETOPTIONS, wOp, dwFlags); }
  BOOL SetTargetDevice(HDC hDC, long lLineWidth) { return (BOOL)SendMessage(EM_SETTARGETDEVICE, (WPARAM)hDC, lLineWidth); }
  // The control pulls the text through the callback in es, which must stay valid during the call;
  // es.dwError tells afterwards whether it failed.
  long StreamIn(int nFormat, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMIN, nFormat, (LPARAM)&es); }
  long StreamOut(int nFormat, EDITSTREAM& es) { return (long)SendMessage(EM_STREAMOUT, nFormat, (LPARAM)&es); }
  // The message answers zero for success, so the result is inverted to give TRUE.
  BOOL SetAutoURLDetect(BOOL bEnable = TRUE) { return !(BOOL)SendMessage(EM_AUTOURLDETECT, bEnable); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
};

// The class library's start-up of rich edit 2.0: the class is the layer's, so it is always there.
inline BOOL AfxInitRichEdit2() { return TRUE; }
inline BOOL AfxInitRichEdit() { return TRUE; }
