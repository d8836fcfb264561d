// Shows the basic options page of the program's resources as a dialog of its own, for a person to
// click and type into (QV_DISPLAY=sdl shows it in a real window). On OK it prints what the
// controls hold. Controls whose classes the layer does not offer yet are left out.
#include <cstdio>
#include <vector>

#include "display/Desktop.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "win32/TextCodec.h"

namespace {

const int kShown[] = {26165, 26175, 26176, 26187, 26188, 26189, 26190, 26194};

class CDemoDlg : public CDialog {
public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    ExecuteDlgInit(MAKEINTRESOURCE(IDD_SYSTEM_SET));  // the page's combo lists
    SetDlgItemText(26165, "30");
    SetDlgItemText(26175, "8");
    SetDlgItemText(26176, "500");
    for (int id : {26187, 26188, 26189, 26190, 26194}) SendDlgItemMessage(id, CB_SETCURSEL, 0, 0);
    return TRUE;
  }
  void OnOK() override {
    for (int id : kShown) {
      CString text;
      GetDlgItemText(id, text);
      std::printf("%d=%s\n", id, platform::GbkToUtf8((LPCSTR)text).c_str());
    }
    std::printf("26213=%u\n", IsDlgButtonChecked(26213));
    std::fflush(stdout);
    CDialog::OnOK();
  }
};

}  // namespace

int main() {
  platform::desktop::SetScreenSize(760, 560);
  if (!platform::desktop::StartFromEnvironment())
    std::fprintf(stderr, "dialogdemo: no window (QV_DISPLAY=sdl and a display show one); running headless\n");
  resources::RegisterProgramResources();

  const platform::DialogTemplate* page = platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SYSTEM_SET));
  if (page == nullptr) return 1;
  std::vector<platform::DialogItem> items(page->items, page->items + page->itemCount);
  items.push_back({WC_BUTTON, IDOK, 150, 206, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"});
  items.push_back({WC_BUTTON, IDCANCEL, 210, 206, 52, 14, WS_TABSTOP, "取消"});
  platform::DialogTemplate dialog = *page;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER | DS_NOFAILCREATE;
  dialog.cy = 226;
  dialog.items = items.data();
  dialog.itemCount = (int)items.size();

  CDemoDlg dlg;
  dlg.InitModalIndirect(&dialog);
  INT_PTR result = dlg.DoModal();
  std::printf("result=%d\n", (int)result);
  platform::desktop::StopSdl();
  return 0;
}
