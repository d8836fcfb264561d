#pragma once
// The class-library wrapper that holds a GDI handle, kept beside the object itself, so asking the
// wrapper of a handle (done at every SelectObject) costs a table read instead of a temporary
// wrapper made and freed. The wrapper says when it takes and gives back the handle; the object
// forgets it when deleted.
#include "win32/WinDef.h"

namespace platform {

void SetGdiHandleOwner(HGDIOBJ h, void* owner);
void* GetGdiHandleOwner(HGDIOBJ h);  // null for a handle no wrapper holds, or one not open

}  // namespace platform
