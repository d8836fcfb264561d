#pragma once
// Zeroed blocks of the process heap and of the general allocator.
#include "win32/Windows.h"

void* HeapAllocZero(SIZE_T size);
void HeapFreeAndClear(void*& block);
// Grows or shrinks in place only, zero-filling growth; null when it cannot (the block stays).
// Without a block it allocates.
void* HeapReAllocZero(void* block, SIZE_T size);
SIZE_T HeapBlockSize(const void* block);
void* AllocZero(int unused, SIZE_T size);
BOOL FreeBlock(void* block);
