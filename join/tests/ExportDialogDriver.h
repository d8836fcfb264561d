#pragma once
// The export dialog ("导出文件") filled as a user fills it: a click on the tab of the kind, the
// proposed name selected and typed over, a click on 确定. The input is queued: the dialog's own
// loop takes it in order.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/Desktop.h"
#include "download/DataOutput.h"
#include "mfc/Afx.h"

namespace terminal_testing {

inline void ClickDialogItem(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  RECT r{};
  ::GetClientRect(item, &r);
  platform::desktop::ClickClient(item, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// `tab` is the tab's index in the strip; `name` is UTF-8, as typed.
inline void FillExportDialog(HWND dialog, int tab, const char* name) {
  namespace desk = platform::desktop;
  HWND strip = ::GetDlgItem(dialog, IDC_OUTPUT_TABS);
  RECT tabRect{};
  ::SendMessage(strip, TCM_GETITEMRECT, tab, (LPARAM)&tabRect);
  desk::ClickClient(strip, (tabRect.left + tabRect.right) / 2, (tabRect.top + tabRect.bottom) / 2);
  ClickDialogItem(dialog, IDC_OUTPUT_NAME);
  desk::PressKey(VK_END);
  desk::KeyDown(VK_SHIFT);
  desk::PressKey(VK_HOME);
  desk::KeyUp(VK_SHIFT);
  desk::TypeText(std::string_view(name));
  ClickDialogItem(dialog, IDOK);
}

// The caption of a window, and the texts of its controls after it.
inline std::string WindowTexts(HWND window) {
  char text[512] = {};
  ::GetWindowText(window, text, sizeof text);
  std::string said = text;
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    ::GetWindowText(child, text, sizeof text);
    said += std::string("|") + text;
  }
  return said;
}

// The answer of a test's modal hook to the export road: the export dialog filled with the tab and
// name, Yes to the question before writing; each window handled once (its input is on the way when
// it waits again). The windows met go to `seen` by their texts; FALSE for any other window.
inline std::function<bool(HWND)> ExportDialogScript(int tab, std::string name, std::vector<std::string>* seen) {
  auto handled = std::make_shared<std::set<HWND>>();
  return [=](HWND modal) {
    if (!handled->insert(modal).second) return true;
    const std::string texts = WindowTexts(modal);
    seen->push_back(texts);
    if (texts.rfind("导出文件", 0) == 0) {
      FillExportDialog(modal, tab, name.c_str());
      return true;
    }
    if (texts.rfind("确认提示", 0) == 0) {
      platform::desktop::PressKey('Y');  // 是(Y)
      return true;
    }
    return false;
  };
}

}  // namespace terminal_testing
