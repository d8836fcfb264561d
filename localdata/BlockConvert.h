#pragma once
// Turns the downloaded sector pair ("sysblock" definition and member files) into "block.def" and
// one ".blk" file per sector in the sector folder. Runs on a thread of its own.
#include "localdata/LocalDataPaths.h"

// Thread routine; the parameter is a DownloadedFileInfo (definition path, member path, target
// folder with its final backslash, done flag, window, message). The routine copies what it needs
// and sets the done flag before any file work; the starter frees the record after that.
// 1 when the conversion ran to its end, 0 when it stopped early.
DWORD WINAPI BlockConvertThread(LPVOID parameter);
