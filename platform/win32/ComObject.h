/*
 * Gives an object with one interface its life cycle. It starts with one reference, which belongs
 * to whoever made it; a successful QueryInterface adds one for the caller, and the Release that
 * drops the last one deletes the object.
 */
#pragma once
// The reference counting and interface lookup of the layer's objects that offer one interface.
#include <atomic>

#include "win32/Com.h"

namespace platform {

template <class Interface>
class ComObject : public Interface {
public:
  explicit ComObject(REFIID iid) : m_iid(iid) {}
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown || riid == m_iid ? static_cast<Interface*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

protected:
  virtual ~ComObject() = default;

private:
  std::atomic<ULONG> m_refs{1};
  // Held by reference, so the IID passed to the constructor must outlive the object.
  const IID& m_iid;
};

}  // namespace platform
