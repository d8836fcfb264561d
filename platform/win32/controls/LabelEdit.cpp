// The in-place edit over an item's label that list and tree views open: Return keeps the text,
// Escape drops it, and leaving the edit keeps it; the owning control is told once either way.
#include "win32/controls/ControlSupport.h"

namespace platform {
namespace {

// The window belongs to the system's edit class, so what the subclass needs travels with it as
// window properties.
const char kOwnerProp[] = "QvLabelEditOwner";
const char kProcProp[] = "QvLabelEditProc";
const char kEndProp[] = "QvLabelEditEnd";

LRESULT CALLBACK LabelEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = (WNDPROC)(UINT_PTR)GetProp(e, kProcProp);
  auto end = (LabelEditEnd)(UINT_PTR)GetProp(e, kEndProp);
  HWND owner = (HWND)GetProp(e, kOwnerProp);
  bool live = owner && IsWindow(owner) && end;
  switch (msg) {
    // Asks for all keys so that a dialog does not take Return and Escape for its own buttons
    // before they get here.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | CallWindowProc(old, e, msg, wp, lp);
    case WM_KEYDOWN:
      if (live && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        end(owner, e, wp == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // The characters that follow the two handled key presses are swallowed, since a single-line
      // edit would beep at them.
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The edit finishes its own focus handling before end runs, in case end destroys the window.
      LRESULT r = CallWindowProc(old, e, msg, wp, lp);
      if (live) end(owner, e, true);
      return r;
    }
    case WM_NCDESTROY:
      // old was read at the top, so it still serves for the last call after its property is gone.
      RemoveProp(e, kProcProp);
      RemoveProp(e, kOwnerProp);
      RemoveProp(e, kEndProp);
      SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)old);
      return CallWindowProc(old, e, msg, wp, lp);
  }
  return CallWindowProc(old, e, msg, wp, lp);
}

}  // namespace

HWND CreateLabelEdit(HWND owner, RECT r, const std::string& text, HFONT font, LabelEditEnd end) {
  // Made without WS_VISIBLE, so the font and the hook are in place before anything is seen.
  HWND e = CreateWindowEx(0, WC_EDIT, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, owner, nullptr, nullptr, nullptr);
  if (e == nullptr) return nullptr;
  SendMessage(e, WM_SETFONT, (WPARAM)ControlFont(font), FALSE);
  SetProp(e, kOwnerProp, (HANDLE)owner);
  SetProp(e, kEndProp, (HANDLE)(UINT_PTR)end);
  // The old procedure must be stored before the new one is installed, because LabelEditProc calls
  // through it for messages it passes on.
  SetProp(e, kProcProp, (HANDLE)GetWindowLongPtr(e, GWLP_WNDPROC));
  SetWindowLongPtr(e, GWLP_WNDPROC, (LONG_PTR)LabelEditProc);
  ShowWindow(e, SW_SHOW);
  SendMessage(e, EM_SETSEL, 0, -1);
  SetFocus(e);
  return e;
}

std::string WindowTextOf(HWND h) {
  int len = GetWindowTextLength(h);
  // One more byte for the terminating null that GetWindowText writes.
  std::string s((size_t)len + 1, '\0');
  GetWindowText(h, s.data(), len + 1);
  // GetWindowTextLength may report more than is copied, so the string is cut at the null.
  s.resize(strlen(s.c_str()));
  return s;
}

}  // namespace platform
