/*
 * Gives the numbers and record layouts that a program and the rich edit control exchange. Requests
 * go to the control as EM_ messages, often with a pointer to one of the records, and events come
 * back as EN_ codes with records that begin with an NMHDR. Both sides must agree on every value
 * and field order, so neither may be changed freely.
 */
#pragma once
// The rich edit control ("RichEdit20A"; "RICHEDIT" is the same class): text whose characters carry
// their own format (face, size, colour, bold, italic, underline, link), selection, links found in
// the text and told as EN_LINK, and text streaming. Positions count characters, a double-byte
// character and a paragraph end each as one.
#include "win32/WinDef.h"
#include "win32/WinUser.h"

#define RICHEDIT_CLASSA "RichEdit20A"
#define RICHEDIT_CLASS10A "RICHEDIT"
#define RICHEDIT_CLASS RICHEDIT_CLASSA

// These lie in the WM_USER range, where each window class gives the numbers its own meaning, so
// send them only to a rich edit window.
#define EM_CANPASTE (WM_USER + 50)
#define EM_EXGETSEL (WM_USER + 52)
#define EM_EXLIMITTEXT (WM_USER + 53)
#define EM_EXLINEFROMCHAR (WM_USER + 54)
#define EM_EXSETSEL (WM_USER + 55)
#define EM_FINDTEXT (WM_USER + 56)
#define EM_GETCHARFORMAT (WM_USER + 58)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_HIDESELECTION (WM_USER + 63)
#define EM_SELECTIONTYPE (WM_USER + 66)
#define EM_SETBKGNDCOLOR (WM_USER + 67)
#define EM_SETCHARFORMAT (WM_USER + 68)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_SETTARGETDEVICE (WM_USER + 72)
#define EM_STREAMIN (WM_USER + 73)
#define EM_STREAMOUT (WM_USER + 74)
#define EM_GETTEXTRANGE (WM_USER + 75)
#define EM_SETOPTIONS (WM_USER + 77)
#define EM_GETOPTIONS (WM_USER + 78)
#define EM_FINDTEXTEX (WM_USER + 79)
#define EM_AUTOURLDETECT (WM_USER + 91)

#define ES_SAVESEL 0x00008000
#define ES_SUNKEN 0x00004000
#define ES_DISABLENOSCROLL 0x00002000
#define ES_SELECTIONBAR 0x01000000

#define ECO_AUTOWORDSELECTION 0x00000001
#define ECO_AUTOVSCROLL 0x00000040
#define ECO_AUTOHSCROLL 0x00000080
#define ECO_NOHIDESEL 0x00000100
#define ECO_READONLY 0x00000800
#define ECO_WANTRETURN 0x00001000
#define ECO_SAVESEL 0x00008000
#define ECO_SELECTIONBAR 0x01000000
// The operation says how the ECO_ bits combine with the present ones: ECOOP_OR with ECO_READONLY
// adds read-only and keeps the rest, while ECOOP_AND keeps only the bits given.
#define ECOOP_SET 0x0001
#define ECOOP_OR 0x0002
#define ECOOP_AND 0x0003
#define ECOOP_XOR 0x0004

#define SCF_DEFAULT 0x0000
#define SCF_SELECTION 0x0001
#define SCF_WORD 0x0002
#define SCF_ALL 0x0004

// The mask names what a CHARFORMATA speaks about, the CFE_ bits give the state. A mask of CFM_BOLD
// | CFM_ITALIC with only CFE_BOLD set means bold on, italic off and all else left alone.
#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_STRIKEOUT 0x00000008
#define CFM_PROTECTED 0x00000010
#define CFM_LINK 0x00000020
#define CFM_SIZE 0x80000000
#define CFM_COLOR 0x40000000
#define CFM_FACE 0x20000000
#define CFM_OFFSET 0x10000000
#define CFM_CHARSET 0x08000000
#define CFE_BOLD 0x0001
#define CFE_ITALIC 0x0002
#define CFE_UNDERLINE 0x0004
#define CFE_STRIKEOUT 0x0008
#define CFE_PROTECTED 0x0010
#define CFE_LINK 0x0020
// Has the same bit as CFM_COLOR but belongs in dwEffects, where it stands for the system text
// colour in place of crTextColor.
#define CFE_AUTOCOLOR 0x40000000

#define ENM_NONE 0x00000000
#define ENM_CHANGE 0x00000001
#define ENM_UPDATE 0x00000002
#define ENM_SCROLL 0x00000004
#define ENM_KEYEVENTS 0x00010000
#define ENM_MOUSEEVENTS 0x00020000
#define ENM_SELCHANGE 0x00080000
#define ENM_LINK 0x04000000

#define EN_MSGFILTER 0x0700
#define EN_SELCHANGE 0x0702
#define EN_LINK 0x070B

#define SF_TEXT 0x0001
#define SF_RTF 0x0002
// Added to a format: SF_TEXT | SFF_SELECTION is 0x8001, plain text of the selection only.
#define SFF_SELECTION 0x8000

#define SEL_EMPTY 0x0000
#define SEL_TEXT 0x0001
#define SEL_MULTICHAR 0x0004

#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004

// cpMax is one past the last character: 2 to 5 covers three characters. 0 to -1 stands for the
// whole text.
struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  // A twip is a twentieth of a point, so 10 points are 200.
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[32];
};
typedef CHARFORMATA CHARFORMAT;
// Six 4-byte fields, two bytes and the 32-byte name make 58, padded to 60 for alignment.
static_assert(sizeof(CHARFORMATA) == 60, "the chat control's format record is 60 bytes");

// The caller supplies the buffer, with room for the range and a closing zero; a double-byte
// character counts once in the range but takes two bytes.
struct TEXTRANGEA {
  CHARRANGE chrg;
  LPSTR lpstrText;
};
typedef TEXTRANGEA TEXTRANGE;

struct FINDTEXTA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
};
typedef FINDTEXTA FINDTEXT;
struct FINDTEXTEXA {
  CHARRANGE chrg;
  LPCSTR lpstrText;
  // Receives the place of the match, while chrg is the range to search.
  CHARRANGE chrgText;
};
typedef FINDTEXTEXA FINDTEXTEX;

// Returns zero to go on; *pcb tells how many of the cb bytes were really moved.
typedef DWORD(CALLBACK* EDITSTREAMCALLBACK)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  DWORD_PTR dwCookie;
  DWORD dwError;
  EDITSTREAMCALLBACK pfnCallback;
};

struct ENLINK {
  NMHDR nmhdr;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CHARRANGE chrg;
};

struct SELCHANGE {
  NMHDR nmhdr;
  CHARRANGE chrg;
  WORD seltyp;
};
