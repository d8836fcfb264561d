#pragma once
// The standard captions of message-box buttons, shared by the layer's boxes and the system's own.
#include "win32/Windows.h"

// The caption of button id index + 1 (IDOK .. 11, continue) in the system's language; null for
// other indices.
LPCSTR MB_GetString(UINT index);
