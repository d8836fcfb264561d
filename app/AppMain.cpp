#include "app/AppMain.h"

#include "app/AppResources.h"
#include "app/BarServices.h"
#include "app/CorvanexApp.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "foundation/ProgramPaths.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "win32/Dialogs.h"

namespace app {

namespace {

// What the bars ask of the main frame.
void ConnectBarServices() {
  BarServices& services = GetBarServices();
  services.activeChildFrame = []() -> CWnd* { return GetActiveChildFrame(nullptr); };
  services.barMapOf = [](CWnd* frame) -> CMapWordToPtr* {
    CMainFrame* main = GetMainFrame();
    return main && frame == main ? &main->GetBarTable() : nullptr;
  };
}

}  // namespace

int RunTerminal(const char* commandLine) {
  static CCorvanexApp theApp;
  ResetProgramDirCaches();
  platform::RegisterControlClasses();
  resources::RegisterProgramResources();
  RegisterAppResources();
  RegisterMainFrameBars();
  ConnectBarServices();
  theApp.m_lpCmdLine = const_cast<char*>(commandLine ? commandLine : "");
  int result = -1;
  if (theApp.InitInstance()) {
    result = theApp.Run();
  } else {
    if (theApp.m_pMainWnd) theApp.m_pMainWnd->DestroyWindow();
    result = theApp.ExitInstance();
  }
  return result;
}

}  // namespace app
