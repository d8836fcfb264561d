#pragma once
// 32-bit ids for the two pointer fields of the connection parameters (the link's handle field
// and its login data), which a 64-bit build cannot keep as addresses. The link registers them;
// the transport looks them up when it connects.
#include "win32/WinDef.h"

namespace companions {

// Never 0; an id is not given out twice.
DWORD RegisterLinkSlot(void* address);
void ReleaseLinkSlot(DWORD id);
// Null for an id that is not registered.
void* LookupLinkSlot(DWORD id);

}  // namespace companions
