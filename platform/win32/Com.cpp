/*
 * Creates COM objects inside the process from a table of class ids and factories, and counts task
 * memory blocks. CoCreateInstance registers the built-in class once, looks up the factory, and
 * asks the new object for the wanted interface. A mutex guards the table, while the block count is
 * atomic.
 */
#include "win32/Com.h"
#include "win32/ShlObj.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

namespace platform {

namespace {

struct ComClass {
  CLSID clsid;
  ComFactory factory;
};

std::mutex g_comLock;
std::vector<ComClass>& ComClasses() {
  static std::vector<ComClass> classes;
  return classes;
}

}  // namespace

void RegisterComClass(REFCLSID clsid, ComFactory factory) {
  std::lock_guard<std::mutex> hold(g_comLock);
  for (ComClass& known : ComClasses())
    if (known.clsid == clsid) {
      // Registering a known class again replaces its factory, so each id has one entry.
      known.factory = factory;
      return;
    }
  ComClasses().push_back({clsid, factory});
}

ComFactory FindComClass(REFCLSID clsid);
ComFactory FindComClass(REFCLSID clsid) {
  std::lock_guard<std::mutex> hold(g_comLock);
  for (const ComClass& known : ComClasses())
    if (known.clsid == clsid) return known.factory;
  return nullptr;
}

// The layer's own classes, registered when COM is first used.
void RegisterShellLinkClass();

}  // namespace platform

// There is no per-thread state to set up, so these calls need no pairing.
HRESULT CoInitialize(LPVOID) { return S_OK; }
HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void CoUninitialize() {}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD, REFIID riid, LPVOID* ppv) {
  static std::once_flag builtins;
  std::call_once(builtins, platform::RegisterShellLinkClass);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  platform::ComFactory factory = platform::FindComClass(rclsid);
  if (!factory) return REGDB_E_CLASSNOTREG;
  IUnknown* object = factory();
  if (!object) return E_OUTOFMEMORY;
  HRESULT result = object->QueryInterface(riid, ppv);
  // Drops the factory's reference. After a successful query the caller's reference keeps the
  // object alive; after a failed one nothing here holds it.
  object->Release();
  return result;
}

namespace {
std::atomic<long> g_taskBlocks{0};
}

long platform::TaskMemoryBlocksInUse() { return g_taskBlocks.load(); }

LPVOID CoTaskMemAlloc(SIZE_T cb) {
  // A request for 0 bytes still gets a block of its own, so null means only that memory ran out.
  void* p = std::malloc(cb ? cb : 1);
  if (p) ++g_taskBlocks;
  return p;
}

void CoTaskMemFree(LPVOID pv) {
  if (!pv) return;
  // The count stays right only if `pv` came from CoTaskMemAlloc.
  --g_taskBlocks;
  std::free(pv);
}
