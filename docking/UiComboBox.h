#pragma once
// The class library's combo box with a frame and drop-down button painted by the installed paint
// manager: lit while hovered or focused, pressed while its list is open; a 50 ms timer notices the
// mouse leaving. Typed text can be completed from the list.
#include "mfc/Afx.h"

class CUiComboBox;

// The edit part: keeps edit commands from completing text and routes context menus to the combo.
class CUiComboEditCtrlHook : public CEdit {
  DECLARE_DYNCREATE(CUiComboEditCtrlHook)
public:
  ~CUiComboEditCtrlHook() override;
  CUiComboBox* GetComboBox() const;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CUiComboBox : public CComboBox {
  DECLARE_DYNCREATE(CUiComboBox)
public:
  enum : BYTE { kAutoComplete = 1, kRepaintPending = 2, kTimerRunning = 4, kCompletionArmed = 8 };
  CUiComboBox() = default;
  ~CUiComboBox() override;

  void EnableAutoComplete(bool b) { m_nFlags = b ? (m_nFlags | kAutoComplete) : (m_nFlags & ~kAutoComplete); }
  bool IsAutoCompleteEnabled() const { return (m_nFlags & kAutoComplete) != 0; }
  void DisarmCompletion() { m_nFlags &= ~kCompletionArmed; }

  virtual bool HandleContextMenu(CWnd*) { return false; }
  void PaintListField(CDC& dc, const CRect& rc, bool bEnabled);
  virtual void PaintCombo(bool bPushed, bool bHovered);
  virtual void DrawComboFrame(bool bPushed, bool bHovered, CDC* pDC = nullptr);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BYTE m_nFlags = kAutoComplete | kCompletionArmed;
  CUiComboEditCtrlHook* m_pEditHook = nullptr;
  UINT m_nTimerId = 10;
  UINT m_nTimerInterval = 50;

protected:
  void PreSubclassWindow() override;

private:
  bool HoverAllowed() const;
  void StartHoverTimer();
  void OnHoverTimer();
  void Complete();
  bool IsListOpen() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
};
