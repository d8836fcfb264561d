// The address box of design mode's link and picture commands, asked when the command comes
// without an address.
#include <string>

#include "win32/Dialogs.h"
#include "win32/TextCodecDetail.h"
#include "win32/controls/ControlSupport.h"
#include "win32/web/HtmlDocument.h"

namespace platform::web {

namespace {

constexpr int kHtmlAddressEdit = 1001;

struct HtmlAddressState {
  std::string text;  // GBK
};

// Copies the proposal into the box at the start and the box back into the state on OK; Cancel
// leaves the state as it was.
INT_PTR CALLBACK HtmlAddressProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Only this message carries the pointer, so a window property keeps it for WM_COMMAND.
      SetProp(dlg, "QvHtmlAddress", reinterpret_cast<HANDLE>(lp));
      auto* state = reinterpret_cast<HtmlAddressState*>(lp);
      SetDlgItemTextA(dlg, kHtmlAddressEdit, state->text.c_str());
      // Selects the whole proposal, so typing replaces it.
      SendDlgItemMessageA(dlg, kHtmlAddressEdit, EM_SETSEL, 0, -1);
      SetFocus(GetDlgItem(dlg, kHtmlAddressEdit));
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose.
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        auto* state = reinterpret_cast<HtmlAddressState*>(GetProp(dlg, "QvHtmlAddress"));
        // Room for 2047 bytes and the terminator; longer text is cut.
        char buffer[2048] = {};
        GetDlgItemTextA(dlg, kHtmlAddressEdit, buffer, sizeof buffer);
        if (state) state->text = buffer;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // A property must be removed before its window is gone.
      RemoveProp(dlg, "QvHtmlAddress");
      return FALSE;
  }
  return FALSE;
}

}  // namespace

// False when the user cancelled; address holds the proposal on the way in.
bool AskHtmlAddress(HWND owner, bool picture, std::wstring& address) {
  platform::RegisterControlClasses();
  static const DialogItem kItems[] = {
      {"Static", -1, 7, 9, 40, 8, SS_LEFT, "地址(&U):"},
      {"Edit", kHtmlAddressEdit, 48, 7, 200, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ""},
      {"Button", IDOK, 144, 26, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
      {"Button", IDCANCEL, 198, 26, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
  };
  // The last value is the number of entries in kItems and must change with them.
  DialogTemplate templ{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 256, 47,
                       picture ? "图片" : "超链接", kItems, 4};
  // The dialog works on this local through its address, which holds because the modal call below
  // returns only after the dialog ends.
  HtmlAddressState state;
  detail::WideToGbk(address, state.text, '?');
  // Any result but IDOK leaves the caller's address untouched.
  if (DialogBoxIndirectParam(nullptr, &templ, owner, HtmlAddressProc, reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  address.clear();
  detail::GbkToWide(state.text, address);
  return true;
}

}  // namespace platform::web
