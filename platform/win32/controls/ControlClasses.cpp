// Registration of the standard control classes and the helpers they share.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "win32/WebBrowser.h"
#include "win32/controls/ControlSupport.h"

namespace platform {

// Gives the controls their common services: messages to the parent, colours, fonts, text copying
// and class registration. A control asks its parent for a brush through ControlBrush and falls
// back to DefaultCtlColor; its notifications go up as WM_COMMAND or WM_NOTIFY, and a control
// without a parent tells nobody. RegisterControlClasses must have run before windows of these
// classes are created, and a once flag keeps repeated or concurrent calls from registering them
// twice.
void NotifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), (LPARAM)control);
}

// Sets the DC's colours as a side effect and returns a system brush, which callers must not
// delete.
LRESULT DefaultCtlColor(HDC dc, UINT msg) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
  }
  if (msg == WM_CTLCOLORSCROLLBAR) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return (LRESULT)GetSysColorBrush(COLOR_SCROLLBAR);
  }
  SetBkColor(dc, GetSysColor(COLOR_3DFACE));
  return (LRESULT)GetSysColorBrush(COLOR_3DFACE);
}

HBRUSH ControlBrush(HWND control, HDC dc, UINT msg) {
  HWND parent = GetParent(control);
  HBRUSH br = parent ? (HBRUSH)SendMessage(parent, msg, (WPARAM)dc, (LPARAM)control) : nullptr;
  // A null answer, or no parent at all, gets the default; DefaultCtlColor then also replaces the
  // text and background colours the parent may have left on the DC.
  if (br == nullptr) br = (HBRUSH)DefaultCtlColor(dc, msg);
  return br;
}

HFONT ControlFont(HFONT font) { return font ? font : (HFONT)GetStockObject(DEFAULT_GUI_FONT); }

TEXTMETRIC ControlTextMetrics(HWND control, HFONT font) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, ControlFont(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return tm;
}

LRESULT SendNotify(HWND control, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = control;
  hdr->idFrom = (UINT_PTR)GetDlgCtrlID(control);
  hdr->code = code;
  HWND parent = GetParent(control);
  return parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, (LPARAM)hdr) : 0;
}

int CopyTextOut(const std::string& text, LPSTR buf, int cap) {
  if (buf == nullptr || cap <= 0) return 0;
  // One byte stays for the terminator: cap 5 leaves at most 4 bytes of text.
  size_t n = TruncateGbk(text.c_str(), std::min(text.size(), (size_t)cap - 1));
  memcpy(buf, text.data(), n);
  buf[n] = 0;
  return (int)n;
}

void RegisterControlClass(LPCSTR name, WNDPROC proc, UINT style, LPCSTR cursor) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  // Room for the one state pointer that ControlState reads at offset 0.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursor(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

void RegisterControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    // DefDlgProc keeps its own dialog data in the extra bytes, so a dialog class needs at least
    // this many.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_DIALOG;
    RegisterClass(&wc);
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    RegisterScrollBarClass();
    RegisterCommonControlClasses();
    RegisterStatusBarClass();
    RegisterToolbarClass();
    RegisterReBarClass();
    RegisterMdiClientClass();
    RegisterTabControlClass();
    RegisterHeaderClass();
    RegisterListViewClass();
    RegisterTreeViewClass();
    RegisterHotKeyClass();
    RegisterDateTimeClass();
    RegisterRichEditClass();
    RegisterWebBrowserClass();
  });
}

}  // namespace platform
