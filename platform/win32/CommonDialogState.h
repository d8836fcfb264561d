#pragma once
// What the layer's common dialogs (colour, file, font) share: their state kept on the dialog
// window, and the caller's hook seeing each message first.
#include "win32/Windows.h"

namespace platform {

// The state handed in WM_INITDIALOG's lParam, found again for later messages; WM_DESTROY forgets it.
template <class State>
State* CommonDialogState(HWND dlg, UINT msg, LPARAM lp, const char* prop) {
  if (msg == WM_INITDIALOG) {
    SetProp(dlg, prop, (HANDLE)lp);
    return (State*)lp;
  }
  auto* st = (State*)GetProp(dlg, prop);
  if (msg == WM_DESTROY) RemoveProp(dlg, prop);
  return st;
}

// Hands the message to the caller's hook when its flag is set; true when the hook handled it.
template <class Hook>
bool CommonDialogHook(bool enabled, Hook hook, HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return enabled && hook && hook(dlg, msg, wp, lp) != 0;
}

}  // namespace platform
