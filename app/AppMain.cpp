#include "app/AppMain.h"

#include "app/AppResources.h"
#include "app/CompanionDlls.h"
#include "app/CorvanexApp.h"
#include "app/CrashRecorder.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "chartbase/PublicData.h"
#include "companions/Companions.h"
#include "formulastore/RuziZev.h"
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
    // The companion libraries are found by name from here on.
    RegisterCompanions();
    RegisterRuziZevDll();
    EnterStartupObjects();
    ConstructStartupObjects();
    return true;
  }();
  (void)constructed;
  CCorvanexApp& theApp = *g_pTheApp;
  ResetProgramDirCaches();
  // Before the formula store writes its compiled file: a start on the folder of a running one
  // ends untouched.
  if (StartEndsForOtherInstance()) return nullptr;
  NoteStartChecked();
  // The formula store fills the formula map before any chart looks an indicator up; the page
  // frame binds the library to the main window once there is one.
  if (g_pRuziZevDll && g_pRuziZevDll->Load()) g_pRuziZevDll->OpenCompile(nullptr, 0, 2);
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
  InstallCrashGuard();
  if (CCorvanexApp* theApp = StartTerminal(commandLine)) return theApp->Run();
  return g_pTheApp->ExitInstance();
}

}  // namespace app
