#include "win32/HandleTable.h"

#include "win32/ErrorApi.h"

#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<DWORD, std::shared_ptr<KernelObject>> objects;
  DWORD next = 4;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static destructor that may close a handle
  return *table;
}

DWORD ValueOf(HANDLE handle) {
  UINT_PTR v = (UINT_PTR)handle;
  return v > 0xFFFFFFFFu ? 0 : (DWORD)v;
}

}  // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  DWORD value = t.next;
  // Values wrap only after a billion handles; skip any still open.
  do {
    t.next += 4;
    if (t.next == 0 || t.next >= 0xFFFFFFF0u)
      t.next = 4;
  } while (t.objects.count(t.next));
  t.objects.emplace(value, std::move(object));
  return (HANDLE)(UINT_PTR)value;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  DWORD v = ValueOf(handle);
  if (v == 0)
    return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.objects.find(v);
  return it == t.objects.end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    DWORD v = ValueOf(handle);
    Table& t = TheTable();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.objects.find(v);
    if (it == t.objects.end())
      return false;
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // Outside the lock: the hook and the destructor may close other handles.
  object->OnHandleClosed();
  return true;
}

}  // namespace platform

BOOL CloseHandle(HANDLE hObject) {
  if (!platform::ReleaseHandle(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
