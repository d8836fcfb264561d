/*
 * Wraps two common controls as window classes: apart from Create, the inline methods pack their
 * arguments into one window message and unpack the reply, so the state lives in the control and
 * the window must exist before they are called.
 */
#pragma once
// CHotKeyCtrl and CDateTimeCtrl: the hot-key control and the date-time picker as calls.
#include "mfc/Wnd.h"
#include "mfc/Time.h"

class CHotKeyCtrl : public CWnd {
  DECLARE_DYNAMIC(CHotKeyCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(HOTKEY_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  // Key in the low byte, modifier flags in the high one: Ctrl+S is key 0x53 with HOTKEYF_CONTROL
  // 0x02, sent as 0x0253. The two-argument GetHotKey splits the word the same way.
  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) { SendMessage(HKM_SETHOTKEY, MAKEWORD(wVirtualKeyCode, wModifiers)); }
  DWORD GetHotKey() const { return (DWORD)SendMessage(HKM_GETHOTKEY); }
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const {
    DWORD k = GetHotKey();
    wVirtualKeyCode = LOBYTE(LOWORD(k));
    wModifiers = HIBYTE(LOWORD(k));
  }
  void SetRules(WORD wInvalidComb, WORD wModifiers) { SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0)); }
};

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create(DATETIMEPICK_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
  }
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return (DWORD)SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
  DWORD GetTime(CTime& timeDest) const;
  // A null time sends GDT_NONE, which clears the date and needs a picker with the DTS_SHOWNONE
  // style.
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr) {
    return (BOOL)SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, (LPARAM)pTimeNew);
  }
  BOOL SetTime(const CTime* pTimeNew);
  BOOL SetFormat(LPCSTR pstrFormat) { return (BOOL)SendMessage(DTM_SETFORMAT, 0, (LPARAM)pstrFormat); }
  DWORD GetRange(CTime* pMinTime, CTime* pMaxTime) const;
  BOOL SetRange(const CTime* pMinTime, const CTime* pMaxTime);
  COLORREF GetMonthCalColor(int iColor) const { return (COLORREF)SendMessage(DTM_GETMCCOLOR, iColor); }
  COLORREF SetMonthCalColor(int iColor, COLORREF ref) { return (COLORREF)SendMessage(DTM_SETMCCOLOR, iColor, (LPARAM)ref); }
  // The calendar window lives only while it is dropped down, so ask again instead of keeping the
  // pointer.
  CWnd* GetMonthCalCtrl() const { return CWnd::FromHandle((HWND)SendMessage(DTM_GETMONTHCAL)); }
  void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { SendMessage(DTM_SETMCFONT, (WPARAM)hFont, bRedraw); }
};
