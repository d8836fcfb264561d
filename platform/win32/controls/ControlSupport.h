#pragma once
// What the standard controls share: their state behind the window's first extra slot, parent
// notifications and the colours a parent may choose.
#include <string>

#include "win32/Windows.h"

namespace platform {

// A control keeps a heap object at extra offset 0; made in WM_NCCREATE, freed in WM_NCDESTROY.
template <class T>
T* ControlState(HWND hwnd) {
  return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0));
}
template <class T>
T* AttachControlState(HWND hwnd) {
  T* p = new T;
  SetWindowLongPtr(hwnd, 0, (LONG_PTR)p);
  return p;
}
template <class T>
void FreeControlState(HWND hwnd) {
  delete ControlState<T>(hwnd);
  SetWindowLongPtr(hwnd, 0, 0);
}

// WM_COMMAND with the control's id and a notification code, to the parent.
void NotifyParent(HWND control, UINT code);
// The brush the parent gives for WM_CTLCOLOR<kind>; the DC's colours are set by it.
HBRUSH ControlBrush(HWND control, HDC dc, UINT ctlColorMsg);
// What DefWindowProc answers for WM_CTLCOLOR<kind>: window text on the kind's background.
LRESULT DefaultCtlColor(HDC dc, UINT ctlColorMsg);
// The control's font (WM_SETFONT), or the default GUI font.
HFONT ControlFont(HFONT font);
// The metrics of a control's font (ControlFont) on the control's DC.
TEXTMETRIC ControlTextMetrics(HWND control, HFONT font);

// Registers a control class whose state lives in the first extra slot.
void RegisterControlClass(LPCSTR name, WNDPROC proc, UINT style, LPCSTR cursor);
// The window style, read the same way by every control.
inline DWORD Style(HWND h) { return (DWORD)GetWindowLong(h, GWL_STYLE); }
inline bool IsCtlColorMessage(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }
// The client rectangle as a value, for the list and tree views' layout arithmetic.
inline RECT ClientRect(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r;
}
// The size of an image list's icons; none when the control has no list of that kind.
inline SIZE IconSize(HIMAGELIST il) {
  SIZE s{0, 0};
  if (il) ImageList_GetIconSize(il, (int*)&s.cx, (int*)&s.cy);
  return s;
}

// A list box that belongs to a combo box reports to the combo box named by this property.
extern const char kListOwnerProp[];
// What such a list tells its combo box when the mouse lets go over it: the highlighted item is chosen.
const UINT kListPicked = 0x7FFF;
// The open drop-down list was clicked outside or lost the mouse: it closes without a choice.
const UINT kListDismissed = 0x7FFE;
// While an edit tells its parent EN_KILLFOCUS, the window the focus goes to (a combo box asks
// whether the focus stays inside it).
extern const char kFocusGoingToProp[];

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterCommonControlClasses();  // spin, progress, tool tip
void RegisterToolTipClass();
void RegisterStatusBarClass();
void RegisterToolbarClass();
void RegisterReBarClass();
// TB_CUSTOMIZE: runs the customise dialog over the bar, telling the notify window.
void RunCustomizeDialog(HWND bar, HWND notify);
void RegisterTabControlClass();
void RegisterHeaderClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterHotKeyClass();
void RegisterDateTimeClass();
void RegisterRichEditClass();

// WM_NOTIFY to the control's parent with the header filled in (window, id, code); the parent's answer.
LRESULT SendNotify(HWND control, UINT code, NMHDR* hdr);
// An in-place label edit over `r` of `owner`, focused with its text selected; `end` runs once with
// the edit's window when it should close (save false: Escape). The owner destroys the edit.
typedef void (*LabelEditEnd)(HWND owner, HWND edit, bool save);
HWND CreateLabelEdit(HWND owner, RECT r, const std::string& text, HFONT font, LabelEditEnd end);
std::string WindowTextOf(HWND h);
// Copies a text into a caller's buffer of `cap` bytes, cut whole characters first; the bytes copied.
int CopyTextOut(const std::string& text, LPSTR buf, int cap);

}  // namespace platform
