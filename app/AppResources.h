#pragma once
// The main window's resources: its menus (one per market class), title and version strings, and
// its accelerator table.
#include "win32/WinDef.h"

namespace app {
void RegisterAppResources();
// The main window's keys that the menus name as shortcuts (所属板块 Ctrl+R, 加入到板块 Ctrl+Z, ...);
// a new table, which the frame that takes it destroys.
HACCEL LoadMainAccelerators();
}
