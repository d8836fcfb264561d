#pragma once
// Kernel objects behind HANDLE values. Files, find searches, events, mutexes and threads all live
// here, so CloseHandle and the wait functions take any of them. Handle values are small multiples
// of 4 that fit in 32 bits and are never handed out twice, so a stale handle fails cleanly.
#include "win32/WinDef.h"

#include <memory>

namespace platform {

class KernelObject {
public:
  virtual ~KernelObject() = default;
  // Runs each time one handle to the object is closed; the object itself lives while any handle
  // (or a waiter holding a reference) remains.
  virtual void OnHandleClosed() {}
};

// Gives the object a new handle. Never returns NULL or INVALID_HANDLE_VALUE.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null when the handle is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Drops a handle; false when it was not open. Runs the object's OnHandleClosed.
bool ReleaseHandle(HANDLE handle);

}  // namespace platform

// Closes a handle of any kernel object; ERROR_INVALID_HANDLE when it is not open.
BOOL CloseHandle(HANDLE hObject);
