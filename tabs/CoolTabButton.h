#pragma once
// A right-hand button of the tab strip: the framework button with a configured action kept
// beside it ("TAB添加按钮" of the application profile: caption;target;kind).
#include "docking/UiButton.h"

class CCoolTabButton : public CUiButton {
 public:
  CCoolTabButton() = default;

  // Reads the button's configured action: three fields or nothing.
  void LoadConfiguration(int configId);
  // Runs the configured action: 0 an information item, 1 an external program or plug-in,
  // 2 a command of the main window, other a command line.
  void Execute();
  // Only the 页面 button has a drop-down part.
  bool HasDropDownMenu() const override;
  // The drop-down part runs the button's command too: the strip builds the menu.
  bool TrackDropDownMenu(bool keyboard) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int m_nConfigId = 0;
  int m_nKind = -1;
  CString m_strCaption;
  CString m_strTarget;
  CRect m_rcPreset{0, 0, 0, 0};  // only its width is used
};
