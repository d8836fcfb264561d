// Item identifier lists and the shell allocator, both over the task allocator.
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "win32/ShlObj.h"

// Measures, walks, copies and joins item identifier lists: runs of items that each start with a
// 16-bit byte count covering the whole item, ended by a zero count. ILGetNext and ILFindLastID
// return pointers into the list they are given, while the clone and combine functions return a new
// CoTaskMemAlloc block that the caller releases with ILFree. SHGetMalloc hands out one shared
// allocator object behind the IMalloc interface.
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

UINT ILGetSize(LPCITEMIDLIST pidl) {
  if (!pidl) return 0;
  // Starts at 2 for the closing zero count, so items of 4 and 6 bytes give 12 and an empty list
  // gives 2.
  UINT size = 2;
  for (auto* p = reinterpret_cast<const BYTE*>(pidl); ; ) {
    USHORT cb;
    // Copied out because an item of odd length leaves the next count unaligned.
    std::memcpy(&cb, p, sizeof cb);
    if (cb == 0) break;
    size += cb;
    p += cb;
  }
  return size;
}

LPITEMIDLIST ILGetNext(LPCITEMIDLIST pidl) {
  if (!pidl || pidl->mkid.cb == 0) return nullptr;
  return reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(pidl) + pidl->mkid.cb));
}

BOOL ILIsEmpty(LPCITEMIDLIST pidl) { return !pidl || pidl->mkid.cb == 0; }

LPITEMIDLIST ILFindLastID(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  LPCITEMIDLIST last = pidl;
  // last trails p by one item, so the terminator is never returned unless the list is empty, when
  // the result is pidl itself.
  for (LPCITEMIDLIST p = pidl; p->mkid.cb; p = ILGetNext(p)) last = p;
  return const_cast<LPITEMIDLIST>(last);
}

namespace {

LPITEMIDLIST Copy(const void* bytes, UINT size, UINT terminatorAt) {
  auto* out = static_cast<BYTE*>(CoTaskMemAlloc(terminatorAt + 2));
  if (!out) return nullptr;
  std::memcpy(out, bytes, size < terminatorAt ? size : terminatorAt);
  out[terminatorAt] = out[terminatorAt + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(out);
}

}  // namespace

LPITEMIDLIST ILClone(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  UINT size = ILGetSize(pidl);
  return Copy(pidl, size - 2, size - 2);
}

LPITEMIDLIST ILCloneFirst(LPCITEMIDLIST pidl) {
  if (!pidl) return nullptr;
  // Copies just the first item; for an empty list the count is 0 and the result is a lone
  // terminator.
  return Copy(pidl, pidl->mkid.cb, pidl->mkid.cb);
}

LPITEMIDLIST ILCombine(LPCITEMIDLIST pidl1, LPCITEMIDLIST pidl2) {
  if (!pidl1 && !pidl2) return nullptr;
  if (!pidl1) return ILClone(pidl2);
  if (!pidl2) return ILClone(pidl1);
  // Only the first list loses its terminator: sizes 12 and 8 give 10 + 8 = 18 bytes, closed by the
  // second list's own.
  UINT first = ILGetSize(pidl1) - 2, second = ILGetSize(pidl2);
  auto* out = static_cast<BYTE*>(CoTaskMemAlloc(first + second));
  if (!out) return nullptr;
  std::memcpy(out, pidl1, first);
  std::memcpy(out + first, pidl2, second);
  return reinterpret_cast<LPITEMIDLIST>(out);
}

void ILFree(LPITEMIDLIST pidl) { CoTaskMemFree(pidl); }

namespace {

// The one task allocator of the process; references mean nothing to it.
struct TaskAllocator final : IMalloc {
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == IID_IMalloc ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void* Realloc(void* pv, SIZE_T cb) override {
    if (!pv) return CoTaskMemAlloc(cb);
    // Resizing to zero frees the block, so null here does not mean the old block is still owned.
    if (cb == 0) {
      CoTaskMemFree(pv);
      return nullptr;
    }
    return std::realloc(pv, cb);
  }
  void Free(void* pv) override { CoTaskMemFree(pv); }
  SIZE_T GetSize(void* pv) override { return pv ? malloc_usable_size(pv) : (SIZE_T)-1; }
  // Every block this process has came from the same heap.
  int DidAlloc(void*) override { return -1; }
  void HeapMinimize() override {}
};

}  // namespace

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  // Static, so every caller shares one object and Release has nothing to destroy.
  static TaskAllocator allocator;
  *ppMalloc = &allocator;
  return S_OK;
}
