/*
 * Two allocators stand side by side: blocks of HeapAllocZero go back through HeapFreeAndClear,
 * those of AllocZero through FreeBlock, and the pairs must not be mixed.
 */
#include "foundation/MemoryRoutines.h"

#include <cstdlib>

void* HeapAllocZero(SIZE_T size) {
  if (size == 0) return nullptr;
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size);
}

void HeapFreeAndClear(void*& block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
  block = nullptr;
}

void* HeapReAllocZero(void* block, SIZE_T size) {
  if (!block) return HeapAllocZero(size);
  return HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY | HEAP_REALLOC_IN_PLACE_ONLY, block, size);
}

SIZE_T HeapBlockSize(const void* block) {
  return block ? HeapSize(GetProcessHeap(), 0, block) : 0;
}

// A size of 0 still asks for one byte, so null means failure.
void* AllocZero(int, SIZE_T size) { return std::calloc(1, size ? size : 1); }

BOOL FreeBlock(void* block) {
  std::free(block);
  return TRUE;
}
