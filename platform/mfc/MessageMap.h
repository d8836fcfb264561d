/*
 * Builds, for a class, a static table that ties messages, notification codes and id ranges to
 * member functions. DECLARE_MESSAGE_MAP goes in the class; BEGIN_MESSAGE_MAP, a run of ON_ entries
 * and END_MESSAGE_MAP go in one source file and together form a single function body. Each row
 * also stores a signature code, because the handler is kept as a generic AFX_PMSG and must be cast
 * back to its true type before it is called. The signature code and the type in the same macro
 * therefore have to change together. Rows link to the base class's map, so a search can go on
 * there.
 */
#pragma once
// The message-map macros. Include through mfc/CmdTarget.h.

class CDC;
class CScrollBar;
class CPoint;

// The static function lets a derived class name this map without an object; the virtual one yields
// the map of the object's real class. Members written after the macro are protected until another
// access label.
#define DECLARE_MESSAGE_MAP()                    \
 protected:                                      \
  static const AFX_MSGMAP* GetThisMessageMap();  \
  const AFX_MSGMAP* GetMessageMap() const override;

// Leaves the entry array open, so only entry macros may stand before END_MESSAGE_MAP. ThisClass
// and TheBaseClass are local names that the entries and the closing macro depend on.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass [[maybe_unused]] = theClass; /* unused by an empty map */   \
    typedef baseClass TheBaseClass;                                             \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The AfxSig_end row marks the end, since the map keeps a pointer and no count. The base is linked
// by the address of its function, not of its table, so the order in which the tables are set up
// does not matter.
#define END_MESSAGE_MAP()                                                       \
  {0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}};                                       \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                           \
  }

// One entry; the typed cast checks the handler's signature where the map is written.
#define AFX_MAP_ENTRY(msg, code, id, lastId, sig, type, fn) \
  {(UINT)(msg), (UINT)(code), (UINT)(id), (UINT)(lastId), (UINT_PTR)(sig), \
   reinterpret_cast<AFX_PMSG>(static_cast<type>(&ThisClass::fn))}

// A single id fills both ends of the range: ON_COMMAND(100, OnFoo) gives a row from 100 to 100.
// The entry brings its own trailing comma, so maps list entries without separators.
#define ON_COMMAND(id, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_vv, void (CCmdTarget::*)(), memberFxn),
// The handler receives the id and returns a BOOL; by the class library's convention FALSE lets the
// search for a handler go on.
#define ON_COMMAND_EX(id, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSig_bw, BOOL (CCmdTarget::*)(UINT), memberFxn),
// Both ends belong to the range, as the single-id form shows: 100 to 103 covers four commands. The
// handler gets the id to tell them apart.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_vw, void (CCmdTarget::*)(UINT), memberFxn),
// Range form of ON_COMMAND_EX, with the same row layout and the same BOOL result.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSig_bw, BOOL (CCmdTarget::*)(UINT), memberFxn),
// Uses WM_COMMAND like the command entries and differs in the code, so a command and its update
// handler can share one id.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSig_cmdui, void (CCmdTarget::*)(CCmdUI*), memberFxn),
// Here the handler takes the id as well as the CCmdUI, which needs a signature code of its own.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSig_cmduiw, void (CCmdTarget::*)(UINT, CCmdUI*), memberFxn),
// The code and the id together select the handler, which takes no arguments; one that serves
// several controls needs the range form.
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vv, void (CCmdTarget::*)(), memberFxn),
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_vw, void (CCmdTarget::*)(UINT), memberFxn),
// Common control codes are negative, and the cast keeps their low 16 bits: NM_CLICK, -2, is stored
// as 0xFFFE. The handler answers through the LRESULT pointer.
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vNMHDRpl, void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn),
// Adds the id and a BOOL result, so the handler can decline a notification and let others see it.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_bwNMHDRpl, BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn),
// The id argument tells which control of the range sent the notification.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_vwNMHDRpl, void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn),
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_bwNMHDRpl, BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn),

// Reflected notifications reach the control itself.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSig_vv, void (CCmdTarget::*)(), memberFxn),
// The _EX form returns a BOOL, so the control can decline and leave the notification to its
// parent.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
  AFX_MAP_ENTRY(WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSig_bv, BOOL (CCmdTarget::*)(), memberFxn),
// The added WM_REFLECT_BASE keeps this row apart from WM_NOTIFY rows for the control's own
// children. The id is 0 because the control is itself the target.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSig_vNMHDRpl, void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn),
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
  AFX_MAP_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSig_bNMHDRpl, BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn),
// The handler is CtlColor, without the CWnd argument of OnCtlColor, as the control being coloured
// is the object itself.
#define ON_WM_CTLCOLOR_REFLECT() \
  AFX_MAP_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor),
// Calls the control's DrawItem directly, so the id that OnDrawItem takes is not needed.
#define ON_WM_DRAWITEM_REFLECT() \
  AFX_MAP_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vDRAWr, void (CWnd::*)(LPDRAWITEMSTRUCT), DrawItem),
#define ON_WM_MEASUREITEM_REFLECT() \
  AFX_MAP_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vMEASUREr, void (CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem),
// HScroll drops the CScrollBar argument of OnHScroll, since the scroll bar is the receiver.
#define ON_WM_HSCROLL_REFLECT() \
  AFX_MAP_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vwwr, void (CWnd::*)(UINT, UINT), HScroll),
#define ON_WM_VSCROLL_REFLECT() \
  AFX_MAP_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vwwr, void (CWnd::*)(UINT, UINT), VScroll),

// Passes both parameters undecoded and returns the handler's LRESULT as the answer to the message.
#define ON_MESSAGE(message, memberFxn) \
  AFX_MAP_ENTRY(message, 0, 0, 0, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn),
// The entry keeps the variable's address and reads the id when a message arrives.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&(nMessageVariable)), \
   reinterpret_cast<AFX_PMSG>(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
// Casts to CWinThread, so it fits only classes derived from it. The handler returns nothing
// because a posted thread message has no sender waiting for a result.
#define ON_THREAD_MESSAGE(message, memberFxn) \
  AFX_MAP_ENTRY(message, 0, 0, 0, AfxSig_vww, void (CWinThread::*)(WPARAM, LPARAM), memberFxn),
// Like ON_REGISTERED_MESSAGE, it puts the variable's address where other rows have a signature
// code; 0xC000, the start of the range for registered messages, marks such a row.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&(nMessageVariable)), \
   reinterpret_cast<AFX_PMSG>(static_cast<void (CWinThread::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},

// Window messages, each with the class library's handler name and signature.
#define ON_WM_CREATE() AFX_MAP_ENTRY(WM_CREATE, 0, 0, 0, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate),
// FALSE from this handler makes window creation fail; for OnCreate the failing value is -1.
#define ON_WM_NCCREATE() AFX_MAP_ENTRY(WM_NCCREATE, 0, 0, 0, AfxSig_bs, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate),
// Arrives while the child windows still exist, so they can be read or saved here.
#define ON_WM_DESTROY() AFX_MAP_ENTRY(WM_DESTROY, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnDestroy),
// The last message a window receives, which makes it the place for cleanup that must follow all
// others.
#define ON_WM_NCDESTROY() AFX_MAP_ENTRY(WM_NCDESTROY, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnNcDestroy),
#define ON_WM_CLOSE() AFX_MAP_ENTRY(WM_CLOSE, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnClose),
// The handler has to validate the update region, normally through a paint DC, or Windows keeps
// sending the message.
#define ON_WM_PAINT() AFX_MAP_ENTRY(WM_PAINT, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnPaint),
#define ON_WM_NCPAINT() AFX_MAP_ENTRY(WM_NCPAINT, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnNcPaint),
#define ON_WM_CANCELMODE() AFX_MAP_ENTRY(WM_CANCELMODE, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnCancelMode),
#define ON_WM_SYSCOLORCHANGE() AFX_MAP_ENTRY(WM_SYSCOLORCHANGE, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnSysColorChange),
// Comes only after a request through TrackMouseEvent, and each request is good for one message.
#define ON_WM_MOUSELEAVE() AFX_MAP_ENTRY(WM_MOUSELEAVE, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnMouseLeave),
#define ON_WM_TIMECHANGE() AFX_MAP_ENTRY(WM_TIMECHANGE, 0, 0, 0, AfxSig_vv, void (CWnd::*)(), OnTimeChange),
// The two ints are the new client width and height; both are 0 when the window is minimized.
#define ON_WM_SIZE() AFX_MAP_ENTRY(WM_SIZE, 0, 0, 0, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize),
#define ON_WM_MOVE() AFX_MAP_ENTRY(WM_MOVE, 0, 0, 0, AfxSig_vii, void (CWnd::*)(int, int), OnMove),
#define ON_WM_MOUSEMOVE() AFX_MAP_ENTRY(WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove),
#define ON_WM_LBUTTONDOWN() AFX_MAP_ENTRY(WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown),
#define ON_WM_LBUTTONUP() AFX_MAP_ENTRY(WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp),
// Needs the CS_DBLCLKS class style. The first click still arrives as a normal button press before
// it.
#define ON_WM_LBUTTONDBLCLK() AFX_MAP_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk),
#define ON_WM_RBUTTONDOWN() AFX_MAP_ENTRY(WM_RBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown),
#define ON_WM_RBUTTONUP() AFX_MAP_ENTRY(WM_RBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp),
#define ON_WM_RBUTTONDBLCLK() AFX_MAP_ENTRY(WM_RBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk),
#define ON_WM_MBUTTONDOWN() AFX_MAP_ENTRY(WM_MBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown),
#define ON_WM_MBUTTONUP() AFX_MAP_ENTRY(WM_MBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp),
#define ON_WM_MBUTTONDBLCLK() AFX_MAP_ENTRY(WM_MBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDblClk),
#define ON_WM_MOUSEHOVER() AFX_MAP_ENTRY(WM_MOUSEHOVER, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover),
// For the non-client mouse entries the UINT is a hit-test code, not key flags, and the point is in
// screen coordinates.
#define ON_WM_NCMOUSEMOVE() AFX_MAP_ENTRY(WM_NCMOUSEMOVE, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove),
#define ON_WM_NCLBUTTONDOWN() AFX_MAP_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown),
#define ON_WM_NCLBUTTONUP() AFX_MAP_ENTRY(WM_NCLBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp),
#define ON_WM_NCLBUTTONDBLCLK() AFX_MAP_ENTRY(WM_NCLBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk),
#define ON_WM_NCRBUTTONDOWN() AFX_MAP_ENTRY(WM_NCRBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown),
#define ON_WM_NCRBUTTONUP() AFX_MAP_ENTRY(WM_NCRBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonUp),
#define ON_WM_NCMBUTTONDOWN() AFX_MAP_ENTRY(WM_NCMBUTTONDOWN, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMButtonDown),
#define ON_WM_NCMBUTTONUP() AFX_MAP_ENTRY(WM_NCMBUTTONUP, 0, 0, 0, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMButtonUp),
// The short is signed: one notch is 120 forward or -120 back, and fine wheels send less, so
// handlers should add up the parts. The point is in screen coordinates.
#define ON_WM_MOUSEWHEEL() AFX_MAP_ENTRY(WM_MOUSEWHEEL, 0, 0, 0, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel),
// A nonzero result says the background is done; zero leaves it marked for erasing at paint time.
#define ON_WM_ERASEBKGND() AFX_MAP_ENTRY(WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd),
// The id is pointer-sized, as Windows allows timer ids of that width.
#define ON_WM_TIMER() AFX_MAP_ENTRY(WM_TIMER, 0, 0, 0, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer),
#define ON_WM_KEYDOWN() AFX_MAP_ENTRY(WM_KEYDOWN, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown),
#define ON_WM_KEYUP() AFX_MAP_ENTRY(WM_KEYUP, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp),
// Carries a character, not a virtual key code, and depends on the message loop calling
// TranslateMessage.
#define ON_WM_CHAR() AFX_MAP_ENTRY(WM_CHAR, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar),
// Covers keys pressed with Alt and also F10; a handler that does not pass them on disables menu
// access by keyboard.
#define ON_WM_SYSKEYDOWN() AFX_MAP_ENTRY(WM_SYSKEYDOWN, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown),
#define ON_WM_SYSKEYUP() AFX_MAP_ENTRY(WM_SYSKEYUP, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp),
#define ON_WM_SYSCHAR() AFX_MAP_ENTRY(WM_SYSCHAR, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar),
#define ON_WM_SYSDEADCHAR() AFX_MAP_ENTRY(WM_SYSDEADCHAR, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysDeadChar),
// The returned brush paints the control's background, so it has to stay alive after the handler
// returns.
#define ON_WM_CTLCOLOR() AFX_MAP_ENTRY(WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor),
// The point is in screen coordinates and is (-1, -1) when the menu was asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU() AFX_MAP_ENTRY(WM_CONTEXTMENU, 0, 0, 0, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu),
// The default handling of this message is what sends WM_SIZE and WM_MOVE, so a handler that skips
// it silences OnSize and OnMove.
#define ON_WM_WINDOWPOSCHANGED() AFX_MAP_ENTRY(WM_WINDOWPOSCHANGED, 0, 0, 0, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged),
// Sent before the change, so the handler may edit the WINDOWPOS to alter or stop it.
#define ON_WM_WINDOWPOSCHANGING() AFX_MAP_ENTRY(WM_WINDOWPOSCHANGING, 0, 0, 0, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging),
// TRUE stops further processing; otherwise the default sets the class cursor again.
#define ON_WM_SETCURSOR() AFX_MAP_ENTRY(WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor),
#define ON_WM_MOUSEACTIVATE() AFX_MAP_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate),
#define ON_WM_SETFOCUS() AFX_MAP_ENTRY(WM_SETFOCUS, 0, 0, 0, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus),
#define ON_WM_KILLFOCUS() AFX_MAP_ENTRY(WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus),
// The window passed is the one gaining the capture. The message also comes when this window
// releases the capture itself.
#define ON_WM_CAPTURECHANGED() AFX_MAP_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged),
#define ON_WM_PALETTECHANGED() AFX_MAP_ENTRY(WM_PALETTECHANGED, 0, 0, 0, AfxSig_vW, void (CWnd::*)(CWnd*), OnPaletteChanged),
// Windows uses the low four bits of the command itself, so compare after masking with 0xFFF0:
// 0xF012 becomes 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_MAP_ENTRY(WM_SYSCOMMAND, 0, 0, 0, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand),
#define ON_WM_PARENTNOTIFY() AFX_MAP_ENTRY(WM_PARENTNOTIFY, 0, 0, 0, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnParentNotify),
#define ON_WM_SETTINGCHANGE() AFX_MAP_ENTRY(WM_SETTINGCHANGE, 0, 0, 0, AfxSig_vws, void (CWnd::*)(UINT, LPCSTR), OnSettingChange),
// The handler returns nothing and works by changing the rectangles. If the BOOL is FALSE, just the
// first rectangle is valid.
#define ON_WM_NCCALCSIZE() AFX_MAP_ENTRY(WM_NCCALCSIZE, 0, 0, 0, AfxSig_vCALC, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize),
// Windows sends no control handle for a window's own scroll bars, so the last argument matters
// only for separate scroll bar controls.
#define ON_WM_HSCROLL() AFX_MAP_ENTRY(WM_HSCROLL, 0, 0, 0, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll),
#define ON_WM_VSCROLL() AFX_MAP_ENTRY(WM_VSCROLL, 0, 0, 0, AfxSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll),
// Takes a point in screen coordinates and returns a hit-test code; HTCAPTION, for example, lets
// the user drag the window by that spot.
#define ON_WM_NCHITTEST() AFX_MAP_ENTRY(WM_NCHITTEST, 0, 0, 0, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest),
#define ON_WM_MENUCHAR() AFX_MAP_ENTRY(WM_MENUCHAR, 0, 0, 0, AfxSig_lwwM, LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar),
#define ON_WM_INITMENUPOPUP() AFX_MAP_ENTRY(WM_INITMENUPOPUP, 0, 0, 0, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup),
#define ON_WM_INITMENU() AFX_MAP_ENTRY(WM_INITMENU, 0, 0, 0, AfxSig_vM, void (CWnd::*)(CMenu*), OnInitMenu),
// Flags of 0xFFFF with a null menu handle mean that the menu has closed.
#define ON_WM_MENUSELECT() AFX_MAP_ENTRY(WM_MENUSELECT, 0, 0, 0, AfxSig_vwwh, void (CWnd::*)(UINT, UINT, HMENU), OnMenuSelect),
#define ON_WM_DRAWITEM() AFX_MAP_ENTRY(WM_DRAWITEM, 0, 0, 0, AfxSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem),
// Some controls ask for their measurements while they are being created, before a dialog's
// initialization has run.
#define ON_WM_MEASUREITEM() AFX_MAP_ENTRY(WM_MEASUREITEM, 0, 0, 0, AfxSig_vMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem),
#define ON_WM_DELETEITEM() AFX_MAP_ENTRY(WM_DELETEITEM, 0, 0, 0, AfxSig_vDELETE, void (CWnd::*)(int, LPDELETEITEMSTRUCT), OnDeleteItem),
// Returns -1, 0 or 1 for the order of two items, as a sorted owner-drawn list needs.
#define ON_WM_COMPAREITEM() AFX_MAP_ENTRY(WM_COMPAREITEM, 0, 0, 0, AfxSig_iCOMPARE, int (CWnd::*)(int, LPCOMPAREITEMSTRUCT), OnCompareItem),
#define ON_WM_SHOWWINDOW() AFX_MAP_ENTRY(WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow),
#define ON_WM_ACTIVATEAPP() AFX_MAP_ENTRY(WM_ACTIVATEAPP, 0, 0, 0, AfxSig_vbh, void (CWnd::*)(BOOL, DWORD), OnActivateApp),
#define ON_WM_ACTIVATE() AFX_MAP_ENTRY(WM_ACTIVATE, 0, 0, 0, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate),
// When the window is being deactivated, FALSE prevents the title bar change.
#define ON_WM_NCACTIVATE() AFX_MAP_ENTRY(WM_NCACTIVATE, 0, 0, 0, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate),
#define ON_WM_ENABLE() AFX_MAP_ENTRY(WM_ENABLE, 0, 0, 0, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable),
// The rectangle is the proposed window in screen coordinates, and changes made to it take effect
// during the drag.
#define ON_WM_SIZING() AFX_MAP_ENTRY(WM_SIZING, 0, 0, 0, AfxSig_vwSIZING, void (CWnd::*)(UINT, LPRECT), OnSizing),
// Shares the signature code of ON_WM_SIZING because the parameters have the same types.
#define ON_WM_MOVING() AFX_MAP_ENTRY(WM_MOVING, 0, 0, 0, AfxSig_vwSIZING, void (CWnd::*)(UINT, LPRECT), OnMoving),
#define ON_WM_GETMINMAXINFO() AFX_MAP_ENTRY(WM_GETMINMAXINFO, 0, 0, 0, AfxSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo),
#define ON_WM_GETDLGCODE() AFX_MAP_ENTRY(WM_GETDLGCODE, 0, 0, 0, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode),
// Tells a child whether it is being activated and passes the windows gaining and losing
// activation, in that order.
#define ON_WM_MDIACTIVATE() AFX_MAP_ENTRY(WM_MDIACTIVATE, 0, 0, 0, AfxSig_vbWW, void (CWnd::*)(BOOL, CWnd*, CWnd*), OnMDIActivate),
// The message behind this entry is WM_HELP; the macro is named after the structure it carries.
#define ON_WM_HELPINFO() AFX_MAP_ENTRY(WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo),
#define ON_WM_QUERYDRAGICON() AFX_MAP_ENTRY(WM_QUERYDRAGICON, 0, 0, 0, AfxSig_hv, HCURSOR (CWnd::*)(), OnQueryDragIcon),
#define ON_WM_QUERYNEWPALETTE() AFX_MAP_ENTRY(WM_QUERYNEWPALETTE, 0, 0, 0, AfxSig_bv, BOOL (CWnd::*)(), OnQueryNewPalette),
// The data belongs to the sender and is valid during the call only, so copy what has to be kept.
#define ON_WM_COPYDATA() AFX_MAP_ENTRY(WM_COPYDATA, 0, 0, 0, AfxSig_bWCDS, BOOL (CWnd::*)(CWnd*, COPYDATASTRUCT*), OnCopyData),
#define ON_WM_ENTERIDLE() AFX_MAP_ENTRY(WM_ENTERIDLE, 0, 0, 0, AfxSig_vwW, void (CWnd::*)(UINT, CWnd*), OnEnterIdle),
#define ON_WM_THEMECHANGED() AFX_MAP_ENTRY(WM_THEMECHANGED, 0, 0, 0, AfxSig_lv, LRESULT (CWnd::*)(), OnThemeChanged),
// The int says which styles changed, GWL_STYLE or GWL_EXSTYLE; the structure holds the old and the
// new value.
#define ON_WM_STYLECHANGED() AFX_MAP_ENTRY(WM_STYLECHANGED, 0, 0, 0, AfxSig_viSS, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanged),
#define ON_WM_STYLECHANGING() AFX_MAP_ENTRY(WM_STYLECHANGING, 0, 0, 0, AfxSig_viSS, void (CWnd::*)(int, LPSTYLESTRUCT), OnStyleChanging),
// Shares its signature code with ON_WM_SIZE; here the numbers are the colour depth, then the
// screen width and height.
#define ON_WM_DISPLAYCHANGE() AFX_MAP_ENTRY(WM_DISPLAYCHANGE, 0, 0, 0, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnDisplayChange),
// Has a signature code of its own, since the last two arguments are unsigned, unlike those of
// ON_WM_SIZE.
#define ON_WM_HOTKEY() AFX_MAP_ENTRY(WM_HOTKEY, 0, 0, 0, AfxSig_vwii_hk, void (CWnd::*)(UINT, UINT, UINT), OnHotKey),

// Control notifications by kind.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// These wrappers add no comma, because ON_CONTROL already ends with one.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Sent before the edit control redraws its changed text, while EN_CHANGE comes after the redraw.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(EN_ERRSPACE, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
// List boxes send this only if they have the LBS_NOTIFY style.
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// LBN_ERRSPACE is -2, stored as 0xFFFE after the cast in ON_CONTROL.
#define ON_LBN_ERRSPACE(id, memberFxn) ON_CONTROL(LBN_ERRSPACE, id, memberFxn)
// Codes are unique only within one kind of control: CBN_SELCHANGE and LBN_SELCHANGE are both 1, so
// the id has to identify the right control.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
// Says the choice was accepted, while SELENDCANCEL says it was dropped; CBN_SELCHANGE alone does
// not tell the two apart.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_ERRSPACE(id, memberFxn) ON_CONTROL(CBN_ERRSPACE, id, memberFxn)
// A static control sends clicks only with the SS_NOTIFY style. It also needs an id of its own, as
// controls sharing one id cannot be told apart here.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
