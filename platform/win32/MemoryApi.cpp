/*
 * Serves Win32 global, local and process-heap memory, and reports on system memory, using mmap,
 * malloc and /proc/meminfo. Global and local calls share one table behind one mutex: each call
 * turns its handle into a 32-bit key, finds the block and works on it while holding the lock. A
 * movable block goes through allocate, lock, use, unlock and free; a fixed block's handle can be
 * used as a pointer at once. Heap blocks stay out of the table and keep their sizes in a header
 * just before the caller's bytes.
 */
#include "win32/MemoryApi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace {

#ifndef MAP_32BIT
// Where the flag does not exist the mapping may land anywhere, and the address check in MapLow
// decides whether it is usable.
#define MAP_32BIT 0
#endif

// A fixed block has data and a capacity of whole pages. A movable block leaves capacity at 0, and
// its data is null exactly when its size is 0.
struct Block {
  char* data = nullptr;
  SIZE_T size = 0;
  SIZE_T capacity = 0;  // mapped length of a fixed block
  // Counts locks of movable blocks only and stops at GMEM_LOCKCOUNT, so it fits the low byte that
  // GlobalFlags returns.
  UINT locks = 0;
  bool fixed = false;
};

struct GlobalTable {
  std::mutex lock;
  std::unordered_map<DWORD, Block> blocks;           // by handle value
  // Must follow every change of a movable block's data, or GlobalHandle would answer for a stale
  // address. Blocks without data have no entry.
  std::unordered_map<const void*, DWORD> movables;   // locked address -> handle
  DWORD next = 0x10004;
};

// Made on first use and never deleted, so destructors of static objects can still free memory at
// exit.
GlobalTable& Table() {
  static GlobalTable* table = new GlobalTable;
  return *table;
}

// A value wider than 32 bits becomes 0, which no block is filed under, so the lookup fails instead
// of matching on truncated bits.
DWORD KeyOf(HGLOBAL h) {
  UINT_PTR v = (UINT_PTR)h;
  return v > 0xFFFFFFFFu ? 0 : (DWORD)v;
}

// A fixed block lives in low memory so its address is its 32-bit handle. Such addresses are
// page-aligned, and movable handles are 4 mod 16, so the two never meet.
char* MapLow(SIZE_T bytes, SIZE_T& capacity) {
  // Rounds up to whole pages with a minimum of one: with 4096-byte pages, 5000 bytes map 8192 and
  // 0 bytes map 4096, so an empty fixed block still has its own address.
  SIZE_T page = (SIZE_T)sysconf(_SC_PAGESIZE);
  capacity = std::max<SIZE_T>(page, (bytes + page - 1) / page * page);
  void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (p == MAP_FAILED || (UINT_PTR)p > 0xFFFFFFFFu) {
    if (p != MAP_FAILED)
      munmap(p, capacity);
    return nullptr;
  }
  return (char*)p;
}

HGLOBAL FailMemory(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Finds a block under the table's lock; sets ERROR_INVALID_HANDLE when there is none.
Block* Find(GlobalTable& t, HGLOBAL h) {
  // The pointer survives insertions into the map but not the erasing of its entry, and may be used
  // only while the caller holds the lock.
  auto it = t.blocks.find(KeyOf(h));
  if (it == t.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  Block b;
  b.size = dwBytes;
  b.fixed = !(uFlags & GMEM_MOVEABLE);
  if (b.fixed) {
    b.data = MapLow(dwBytes, b.capacity);  // anonymous pages arrive zeroed
  } else if (dwBytes > 0) {
    // A movable request for 0 bytes gets a handle but no memory; GlobalFlags reports it as
    // discarded until GlobalReAlloc gives it a size.
    b.data = (char*)((uFlags & GMEM_ZEROINIT) ? calloc(1, dwBytes) : malloc(dwBytes));
  }
  if (!b.data && (b.fixed || dwBytes > 0))
    return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  DWORD key;
  if (b.fixed) {
    key = (DWORD)(UINT_PTR)b.data;
  } else {
    // Handles run 0x10004, 0x10014 and so on, and start again near the top of the 32-bit range.
    // The loop then steps over those still in use.
    do {
      key = t.next;
      t.next = t.next >= 0xFFFFFFE0u ? 0x10004 : t.next + 16;
    } while (t.blocks.count(key));
    if (b.data)
      t.movables[b.data] = key;
  }
  t.blocks[key] = b;
  return (HGLOBAL)(UINT_PTR)key;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b)
    return nullptr;
  // The flags are not stored, so a modify request for a valid handle succeeds without changing the
  // block or its size.
  if (uFlags & GMEM_MODIFY)
    return hMem;
  SIZE_T old = b->size;
  if (b->fixed) {
    // Growth within the mapped pages keeps the address: a 5000-byte block on 8192 mapped bytes can
    // become 8000 in place.
    if (dwBytes > b->capacity) {
      // A fixed block moves only when the caller allows it; its handle is then the new address.
      if (!(uFlags & GMEM_MOVEABLE))
        return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
      SIZE_T capacity;
      char* p = MapLow(dwBytes, capacity);
      if (!p)
        return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
      memcpy(p, b->data, old);
      munmap(b->data, b->capacity);
      // Copied out before the erase, because b points into the entry being removed. The old handle
      // is unknown from then on.
      Block moved = *b;
      moved.data = p;
      moved.capacity = capacity;
      moved.size = dwBytes;
      t.blocks.erase(KeyOf(hMem));
      t.blocks[(DWORD)(UINT_PTR)p] = moved;
      return (HGLOBAL)p;  // pages beyond the old size are fresh, hence zero
    }
    if (dwBytes > old && (uFlags & GMEM_ZEROINIT))
      memset(b->data + old, 0, dwBytes - old);
    else if (dwBytes < old)
      memset(b->data + dwBytes, 0, old - dwBytes);  // keeps the tail zero for a later growth
    b->size = dwBytes;
    return hMem;
  }
  // A locked movable block may shrink but not move unless the caller allows it.
  if (b->locks > 0 && dwBytes > old && !(uFlags & GMEM_MOVEABLE))
    return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  char* p = nullptr;
  if (dwBytes > 0) {
    // Acts as malloc when the block had no data. On failure the old memory and its table entries
    // are untouched, so the handle stays good.
    p = (char*)realloc(b->data, dwBytes);
    if (!p)
      return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  } else {
    free(b->data);
  }
  // The old address goes before the new one is added: realloc often returns the same address, and
  // the reverse order would delete the fresh entry.
  if (b->data)
    t.movables.erase(b->data);
  if (p)
    t.movables[p] = KeyOf(hMem);
  // Growing implies a size above 0, so p is not null here.
  if (dwBytes > old && (uFlags & GMEM_ZEROINIT))
    memset(p + old, 0, dwBytes - old);
  b->data = p;
  b->size = dwBytes;
  return hMem;
}

// Null counts as success, and the lock count does not hold back the release.
HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem)
    return nullptr;
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b)
    return hMem;
  if (b->fixed) {
    munmap(b->data, b->capacity);
  } else {
    if (b->data)
      t.movables.erase(b->data);
    free(b->data);
  }
  t.blocks.erase(KeyOf(hMem));
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b)
    return nullptr;
  // A fixed block returns its address without counting, so it needs no matching unlock.
  if (!b->fixed) {
    if (!b->data) {
      SetLastError(ERROR_DISCARDED);
      return nullptr;
    }
    if (b->locks < GMEM_LOCKCOUNT)
      ++b->locks;
  }
  return b->data;
}

// TRUE means locks remain. FALSE with ERROR_SUCCESS means the last lock has just gone or the block
// is fixed; FALSE with ERROR_NOT_LOCKED means there was none to release.
BOOL GlobalUnlock(HGLOBAL hMem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b)
    return FALSE;
  if (b->fixed || b->locks == 0) {
    SetLastError(b->fixed ? ERROR_SUCCESS : ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->locks > 0)
    return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

// Gives the size asked for, not the mapped length. An empty movable block also yields 0, but
// without setting an error.
SIZE_T GlobalSize(HGLOBAL hMem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  Block* b = Find(t, hMem);
  if (!b)
    return GMEM_INVALID_HANDLE;
  return b->locks | ((!b->fixed && !b->data) ? GMEM_DISCARDED : 0u);
}

HGLOBAL GlobalHandle(LPCVOID pMem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  // Matches only the start address of a block, whether it is locked at the moment or not.
  auto m = t.movables.find(pMem);
  if (m != t.movables.end())
    return (HGLOBAL)(UINT_PTR)m->second;
  // The fixed test keeps a movable handle's number from being taken for an address.
  auto f = t.blocks.find(KeyOf((HGLOBAL)pMem));
  if (f != t.blocks.end() && f->second.fixed)
    return (HGLOBAL)pMem;
  return FailMemory(ERROR_INVALID_HANDLE);
}

// Local memory is the same store, as on Win32.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return GlobalAlloc(uFlags, uBytes); }
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return GlobalReAlloc(hMem, uBytes, uFlags); }
HLOCAL LocalFree(HLOCAL hMem) { return GlobalFree(hMem); }
LPVOID LocalLock(HLOCAL hMem) { return GlobalLock(hMem); }
BOOL LocalUnlock(HLOCAL hMem) { return GlobalUnlock(hMem); }
SIZE_T LocalSize(HLOCAL hMem) { return GlobalSize(hMem); }
HLOCAL LocalHandle(LPCVOID pMem) { return GlobalHandle(pMem); }

namespace {

// Every heap block carries its size and the room it was given, so it can grow in place.
struct HeapHeader {
  SIZE_T size;
  SIZE_T capacity;
};
// At 16 bytes the header leaves the caller's data with the 16-byte alignment malloc gives on
// 64-bit systems.
static_assert(sizeof(HeapHeader) == 16);

HeapHeader* HeaderOf(LPCVOID p) { return (HeapHeader*)((char*)p - sizeof(HeapHeader)); }
// Rounds up to a multiple of 16, at least 16: 0 gives 16 and 17 gives 32.
SIZE_T RoomFor(SIZE_T bytes) { return std::max<SIZE_T>(16, (bytes + 15) & ~(SIZE_T)15); }

// A token compared by value and never dereferenced; it is the one heap handle these calls accept.
const HANDLE kProcessHeap = (HANDLE)(UINT_PTR)0x00150000;

bool IsHeap(HANDLE h) {
  if (h == kProcessHeap)
    return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

HANDLE GetProcessHeap() { return kProcessHeap; }

LPVOID HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!IsHeap(hHeap))
    return nullptr;
  SIZE_T room = RoomFor(dwBytes);
  auto* h = (HeapHeader*)((dwFlags & HEAP_ZERO_MEMORY) ? calloc(1, sizeof(HeapHeader) + room)
                                                        : malloc(sizeof(HeapHeader) + room));
  if (!h)
    return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  h->size = dwBytes;
  h->capacity = room;
  return h + 1;
}

LPVOID HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!IsHeap(hHeap))
    return nullptr;
  if (!lpMem)
    return FailMemory(ERROR_INVALID_PARAMETER);
  HeapHeader* h = HeaderOf(lpMem);
  SIZE_T old = h->size;
  // A 20-byte block has room for 32, so 30 fits in place while 40 needs a move. Shrinking keeps
  // the capacity for later growth.
  if (dwBytes <= h->capacity) {
    if (dwBytes > old && (dwFlags & HEAP_ZERO_MEMORY))
      memset((char*)lpMem + old, 0, dwBytes - old);
    h->size = dwBytes;
    return lpMem;
  }
  if (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY)
    return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  SIZE_T room = RoomFor(dwBytes);
  auto* moved = (HeapHeader*)realloc(h, sizeof(HeapHeader) + room);
  if (!moved)
    return FailMemory(ERROR_NOT_ENOUGH_MEMORY);
  // Uses the old size read before realloc, since h may no longer be valid. The new size exceeds
  // the old capacity, so the difference is positive.
  if (dwFlags & HEAP_ZERO_MEMORY)
    memset((char*)(moved + 1) + old, 0, dwBytes - old);
  moved->size = dwBytes;
  moved->capacity = room;
  return moved + 1;
}

BOOL HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!IsHeap(hHeap))
    return FALSE;
  if (lpMem)
    free(HeaderOf(lpMem));
  return TRUE;
}

// Failure is the largest SIZE_T, because 0 is a valid block size.
SIZE_T HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  if (!IsHeap(hHeap) || !lpMem)
    return (SIZE_T)-1;
  return HeaderOf(lpMem)->size;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX lpBuffer) {
  if (!lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // If the file cannot be opened these stay 0 and the call still succeeds, with a load of 0.
  unsigned long long total = 0, avail = 0, swapTotal = 0, swapFree = 0;
  if (FILE* f = fopen("/proc/meminfo", "r")) {
    char line[128];
    unsigned long long kb;
    while (fgets(line, sizeof line, f)) {
      if (sscanf(line, "MemTotal: %llu", &kb) == 1) total = kb * 1024;
      else if (sscanf(line, "MemAvailable: %llu", &kb) == 1) avail = kb * 1024;
      else if (sscanf(line, "SwapTotal: %llu", &kb) == 1) swapTotal = kb * 1024;
      else if (sscanf(line, "SwapFree: %llu", &kb) == 1) swapFree = kb * 1024;
    }
    fclose(f);
  }
  // With 8 GB in total and 2 GB available this gives 100 - 25 = 75 percent. The test avoids
  // dividing by zero.
  lpBuffer->dwMemoryLoad = total ? (DWORD)(100 - avail * 100 / total) : 0;
  lpBuffer->ullTotalPhys = total;
  lpBuffer->ullAvailPhys = avail;
  lpBuffer->ullTotalPageFile = total + swapTotal;
  lpBuffer->ullAvailPageFile = avail + swapFree;
  // The address space of the 32-bit process the terminal was built as.
  lpBuffer->ullTotalVirtual = 0x7FFE0000ULL;
  lpBuffer->ullAvailVirtual = 0x7FFE0000ULL;
  lpBuffer->ullAvailExtendedVirtual = 0;
  return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
  MEMORYSTATUSEX ex;
  ex.dwLength = sizeof ex;
  // Fails only for a null buffer, so ex is filled here.
  GlobalMemoryStatusEx(&ex);
  // What a 32-bit caller saw: sizes above 4 GB read as 0xFFFFFFFF.
  auto cap = [](DWORDLONG v) { return (SIZE_T)std::min<DWORDLONG>(v, 0xFFFFFFFFULL); };
  lpBuffer->dwLength = sizeof *lpBuffer;
  lpBuffer->dwMemoryLoad = ex.dwMemoryLoad;
  lpBuffer->dwTotalPhys = cap(ex.ullTotalPhys);
  lpBuffer->dwAvailPhys = cap(ex.ullAvailPhys);
  lpBuffer->dwTotalPageFile = cap(ex.ullTotalPageFile);
  lpBuffer->dwAvailPageFile = cap(ex.ullAvailPageFile);
  lpBuffer->dwTotalVirtual = cap(ex.ullTotalVirtual);
  lpBuffer->dwAvailVirtual = cap(ex.ullAvailVirtual);
}
