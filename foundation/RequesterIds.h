#pragma once
// The 32-bit requester field of a request names the object that asked (a pane, a grid, a
// window). Answers echo it, and the asker recognises its own answers by it. Objects get an id the
// first time they send and lose it when they are destroyed; ids are never handed out twice, so an
// answer that arrives for a destroyed object names nobody.
#include "win32/WinDef.h"

// The object's id, made on first use. Never 0, never 0x0502 (a literal some answers carry there).
DWORD GetRequesterId(const void* object);
// The object's id when it has one, else 0; never makes one.
DWORD FindRequesterId(const void* object);
// The live object behind an id, or null.
void* FindRequester(DWORD id);
// Forgets the object's id; answers that still carry it are then dropped.
void ReleaseRequesterId(const void* object);
