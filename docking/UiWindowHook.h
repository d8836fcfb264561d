#pragma once
// Lets an object see the messages of windows it does not own before their own procedure does.
// Each hooked window is subclassed once by a shared procedure and keeps a chain of hooks that are
// offered every message in order; the first hook that takes one ends its dispatch, otherwise the
// window's previous procedure runs. The chain undoes itself when the window is destroyed.
#include "mfc/Afx.h"

class CUiWindowHook {
public:
  explicit CUiWindowHook(bool bDetailedDispatch = false) : m_bDetailedDispatch(bDetailedDispatch) {}
  // Does not leave any chain: the owner calls RemoveAllHooks first.
  virtual ~CUiWindowHook() = default;
  CUiWindowHook(const CUiWindowHook&) = delete;
  CUiWindowHook& operator=(const CUiWindowHook&) = delete;

  // A hook that answers true is deleted by the chain when it leaves a window.
  virtual bool IsAutoDelete() const { return false; }
  // The previous procedure of the window whose message is being dispatched.
  virtual LRESULT DefProcParams(WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefProcMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefProcCurrent();
  // True takes the message; lResult goes back to the sender. wParam and lParam may be changed for
  // the hooks after this one and for the previous procedure.
  virtual bool OnHookMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam);
  virtual bool OnHookCommand(LRESULT&, HWND, UINT /*nCode*/, UINT /*nID*/, HWND /*hCtrl*/) { return false; }
  virtual bool OnHookNotify(LRESULT&, HWND, WPARAM, LPARAM) { return false; }
  virtual bool OnHookPaint(LRESULT&, HWND, HDC) { return false; }
  virtual bool OnHookEraseBackground(LRESULT&, HWND, HDC) { return false; }
  virtual bool OnHookPrint(LRESULT&, HWND, HDC) { return false; }
  virtual bool OnHookNcPaint(LRESULT&, HWND, HRGN) { return false; }
  virtual void OnHookNcDestroy() {}
  virtual void OnHookAttached(HWND) {}
  virtual void OnHookDetached(HWND) {}
  virtual bool SetupHook(HWND hWnd, bool bRemove = false, bool bAddToHead = false);
  virtual void RemoveAllHooks();

  bool IsHooked(HWND hWnd) const;
  // Hooks the children (only those whose control id is listed, when a list is given), with deep
  // also their descendants; answers how many were hooked.
  int SetupHookForChildren(HWND hWnd, const UINT* pIDs = nullptr, int nCount = 0, bool bDeep = false);

protected:
  bool m_bDetailedDispatch;
};

// Windows hooked now (for tests and diagnostics).
int GetHookedWindowCount();
