#pragma once
// The one serial byte that every request packet carries; answers echo it.
#include "win32/WinDef.h"

// Adds step to the serial and returns the new value (a signed byte). Safe from any thread.
signed char AdvanceSerialByte(int step);
// The serial as it stands.
signed char GetCurrentSerialByte();
