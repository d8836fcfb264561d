#pragma once
// The hot-key control ("msctls_hotkey32") and the date-time picker ("SysDateTimePick32").
#include "win32/WinDef.h"
#include "win32/WinUser.h"
