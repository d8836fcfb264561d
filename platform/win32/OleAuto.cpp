/*
 * Hands out wide texts on the malloc heap, each with its length in a word just before the
 * characters, and clears or copies the tagged values that hold them. Measuring and freeing step
 * back over that word, so they accept only pointers the allocator here returned, or null. Clearing
 * and copying values choose by the vt tag and then use those text functions or the interface's
 * reference count.
 */
#include "win32/OleAuto.h"

#include <cstdlib>
#include <cstring>

const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// The length word sits just before the text; the block starts there.
struct BstrHead {
  UINT length;
};

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
  if (len > (1u << 28)) return nullptr;
  size_t bytes = sizeof(BstrHead) + (size_t(len) + 1) * sizeof(OLECHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (!block) return nullptr;
  // Counts characters, not bytes, without the terminator: "abc" stores 3.
  reinterpret_cast<BstrHead*>(block)->length = len;
  auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(BstrHead));
  if (text)
    std::memcpy(chars, text, len * sizeof(OLECHAR));
  else
    std::memset(chars, 0, len * sizeof(OLECHAR));
  chars[len] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  UINT len = 0;
  while (text[len]) ++len;
  return SysAllocStringLen(text, len);
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(BstrHead));
}

UINT SysStringLen(BSTR text) {
  return text ? reinterpret_cast<const BstrHead*>(reinterpret_cast<unsigned char*>(text) - sizeof(BstrHead))->length : 0;
}

void VariantInit(VARIANT* v) {
  std::memset(v, 0, sizeof(*v));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  if (v->vt == VT_BSTR)
    SysFreeString(v->bstrVal);
  else if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal)
    v->punkVal->Release();
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dst, const VARIANT* src) {
  if (!dst || !src) return E_INVALIDARG;
  if (dst == src) return S_OK;
  VariantClear(dst);
  *dst = *src;
  // After the plain assignment both values point at one text; dst needs its own, or clearing both
  // would free it twice.
  if (src->vt == VT_BSTR && src->bstrVal) {
    dst->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
    if (!dst->bstrVal) {
      // Leaves dst as VT_EMPTY, not as a text value without its text.
      VariantInit(dst);
      return E_OUTOFMEMORY;
    }
  } else if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal) {
    src->punkVal->AddRef();
  }
  return S_OK;
}
