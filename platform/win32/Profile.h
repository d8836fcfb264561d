#pragma once
#include "win32/WinDef.h"
