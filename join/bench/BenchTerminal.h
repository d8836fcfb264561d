#pragma once
// What every benchmark of the whole terminal starts from: a temporary program folder with the
// sample tree, written once per process, no other instance to end, the process kept when the
// terminal closes, and the terminal's modules bound.
#include "app/AppMain.h"
#include "app/CorvanexApp.h"
#include "app/MainFrm.h"
#include "foundation/ProgramPaths.h"
#include "join/TerminalJoin.h"
#include "localdata/SampleData.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

namespace terminal_testing {

inline bool PrepareBenchTerminal() {
  static const bool made = [] {
    static platform::TempFolder folder;
    platform::SetModuleFileName(folder.WindowsPath() + "Merowlind.exe");
    ResetProgramDirCaches();
    const bool ok = MakeSampleData();
    g_pfnOtherInstanceRuns = [](DWORD) -> BOOL { return FALSE; };
    SetOwnProcessTerminator([](DWORD) -> BOOL { return FALSE; });
    terminal::BindTerminalModules();
    return ok;
  }();
  return made;
}

}  // namespace terminal_testing
