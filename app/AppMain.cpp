#include "app/AppMain.h"

#include "app/AppResources.h"
#include "app/CompanionDlls.h"
#include "app/CorvanexApp.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "chartbase/PublicData.h"
#include "foundation/GdiTable.h"
#include "foundation/ProgramPaths.h"
#include "globals/StartupObjects.h"
#include "localdata/LocalDiskComm.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "win32/Dialogs.h"

namespace app {

namespace {

CCorvanexApp* g_pTheApp = nullptr;  // lives until the process ends

// The objects the rest of the program expects in place, in the order they are built.
void EnterStartupObjects() {
  AddStartupObject({10, "CRuziZevDll", [] { g_pRuziZevDll = new CRuziZevDll; }, nullptr});
  AddStartupObject({11, "CLocalDiskComm", [] { GetLocalDiskComm(); }, nullptr});
  AddStartupObject({22, "CCorvanexApp", [] { g_pTheApp = new CCorvanexApp; }, nullptr});
  AddStartupObject({30, "CPublicData", [] { GetPublicData(); }, nullptr});
  AddStartupObject({41, "CGdiTable", [] { GetGdiTable(); }, nullptr});
}

}  // namespace

CCorvanexApp* StartTerminal(const char* commandLine) {
  static const bool constructed = [] {
    EnterStartupObjects();
    ConstructStartupObjects();
    return true;
  }();
  (void)constructed;
  CCorvanexApp& theApp = *g_pTheApp;
  ResetProgramDirCaches();
  platform::RegisterControlClasses();
  resources::RegisterProgramResources();
  RegisterAppResources();
  RegisterMainFrameBars();
  theApp.m_lpCmdLine = const_cast<char*>(commandLine ? commandLine : "");
  if (theApp.InitInstance()) return &theApp;
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->DestroyWindow();
  return nullptr;
}

int RunTerminal(const char* commandLine) {
  if (CCorvanexApp* theApp = StartTerminal(commandLine)) return theApp->Run();
  return g_pTheApp->ExitInstance();
}

}  // namespace app
