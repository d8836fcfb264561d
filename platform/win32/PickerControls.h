/*
 * Names the class strings, styles, messages and notification codes that a program and these two
 * controls exchange; nothing here runs. A program creates a window of one of the classes, sends it
 * HKM_ or DTM_ messages, and hears of date changes through an NMDATETIMECHANGE. The DateTime_
 * macros wrap SendMessage with its casts, so their arguments are not type-checked.
 */
#pragma once
// The hot-key control ("msctls_hotkey32"): shows and takes a key with its modifiers; and the
// date-time picker ("SysDateTimePick32"): a date or time in fields of a format, changed by keys,
// the mouse wheel or a drop-down month calendar.
#include "win32/WinDef.h"
#include "win32/WinUser.h"

#define HOTKEY_CLASS "msctls_hotkey32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"

// ---- hot-key control
#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08
// Each bit stands for one whole combination of modifiers, not for one key: shift with control is
// HKCOMB_SC (0x0010), not HKCOMB_S | HKCOMB_C.
#define HKCOMB_NONE 0x0001
#define HKCOMB_S 0x0002
#define HKCOMB_C 0x0004
#define HKCOMB_A 0x0008
#define HKCOMB_SC 0x0010
#define HKCOMB_SA 0x0020
#define HKCOMB_CA 0x0040
#define HKCOMB_SCA 0x0080
#define HKM_SETHOTKEY (WM_USER + 1)
#define HKM_GETHOTKEY (WM_USER + 2)
#define HKM_SETRULES (WM_USER + 3)

// ---- date-time picker
#define DTS_UPDOWN 0x0001
#define DTS_SHOWNONE 0x0002
#define DTS_SHORTDATEFORMAT 0x0000
// The formats overlap as bits: 0x000C contains 0x0004, and 0x0009 contains DTS_UPDOWN. Mask a
// style with 0x000C and compare the whole value: 0, 4, 0xC or, for a time, 8.
#define DTS_LONGDATEFORMAT 0x0004
#define DTS_SHORTDATECENTURYFORMAT 0x000C
#define DTS_TIMEFORMAT 0x0009
#define DTS_APPCANPARSE 0x0010
#define DTS_RIGHTALIGN 0x0020

#define DTM_FIRST 0x1000
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)
#define DTM_GETRANGE (DTM_FIRST + 3)
#define DTM_SETRANGE (DTM_FIRST + 4)
#define DTM_SETFORMATA (DTM_FIRST + 5)
#define DTM_SETMCCOLOR (DTM_FIRST + 6)
#define DTM_GETMCCOLOR (DTM_FIRST + 7)
#define DTM_GETMONTHCAL (DTM_FIRST + 8)
#define DTM_SETMCFONT (DTM_FIRST + 9)
#define DTM_GETMCFONT (DTM_FIRST + 10)
#define DTM_SETFORMAT DTM_SETFORMATA

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GDTR_MIN 0x0001
#define GDTR_MAX 0x0002

#define MCSC_BACKGROUND 0
#define MCSC_TEXT 1
#define MCSC_TITLEBK 2
#define MCSC_TITLETEXT 3
#define MCSC_MONTHBK 4
#define MCSC_TRAILINGTEXT 5

// Unsigned wrap-around is intended: 0U - 760U is 4294966536, so DTN_DATETIMECHANGE is 4294966537.
#define DTN_FIRST (0U - 760U)
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)
#define DTN_DROPDOWN (DTN_FIRST + 6)
#define DTN_CLOSEUP (DTN_FIRST + 7)

// The header comes first so that the NMHDR pointer of a WM_NOTIFY can be cast to this type. `st`
// has a meaning when dwFlags is GDT_VALID.
struct NMDATETIMECHANGE {
  NMHDR nmhdr;
  DWORD dwFlags;
  SYSTEMTIME st;
};
typedef NMDATETIMECHANGE* LPNMDATETIMECHANGE;

#define DateTime_GetSystemtime(h, pst) (DWORD)SendMessage((h), DTM_GETSYSTEMTIME, 0, (LPARAM)(pst))
#define DateTime_SetSystemtime(h, gd, pst) (BOOL)SendMessage((h), DTM_SETSYSTEMTIME, (WPARAM)(gd), (LPARAM)(pst))
#define DateTime_SetFormat(h, sz) (BOOL)SendMessage((h), DTM_SETFORMAT, 0, (LPARAM)(sz))
#define DateTime_SetRange(h, gd, rgst) (BOOL)SendMessage((h), DTM_SETRANGE, (WPARAM)(gd), (LPARAM)(rgst))
