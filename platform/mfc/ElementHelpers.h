#pragma once
// What the collections do with one element: compare, copy, archive and hash it. Each is a
// template that code may specialise for a type of its own, as with the class library.
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "mfc/Archive.h"

#define BEFORE_START_POSITION ((POSITION)-1L)

struct __POSITION {};
typedef __POSITION* POSITION;

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2) {
  return *pElement1 == *pElement2;
}

template <class TYPE>
inline void CopyElements(TYPE* pDest, const TYPE* pSrc, INT_PTR nCount) {
  while (nCount-- > 0) *pDest++ = *pSrc++;
}

namespace afx_detail {

// Out of line, so that the optimiser cannot drop the zeroing ahead of a constructor.
void ZeroBytes(void* p, size_t n);

[[noreturn]] void ThrowEndOfArchive(CArchive& ar);
[[noreturn]] void ThrowDamagedArchive(CArchive& ar);

// Any archived object, refused unless it is of the class (which itself need not be serialisable).
CObject* ReadObjectOfKind(CArchive& ar, CRuntimeClass* pClass);
template <class T>
inline constexpr bool kIsObjectPointer =
    std::is_pointer_v<T> && std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Deletes an object that a failed load created. A plain object array or list does not own its
// objects, so those that the same load created go with it.
void DeleteLoadedObject(CArchive& ar, CObject* pOb, size_t nMark);

// A collection whose load failed part-way: deletes the objects its load created (never those it
// only refers back to) and clears their places, so neither a leak nor a double delete follows.
template <class TYPE>
void FreeLoadedElements(CArchive& ar, size_t nMark, TYPE* pElements, INT_PTR nCount) {
  if constexpr (kIsObjectPointer<TYPE>) {
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (pElements[i] && ar.ForgetLoadedSince(pElements[i], nMark))
        DeleteLoadedObject(ar, const_cast<CObject*>(static_cast<const CObject*>(pElements[i])), nMark);
      pElements[i] = nullptr;
    }
  }
}

// Elements are made as the class library made them: on zeroed memory, so that members a
// constructor leaves alone read as 0.
template <class TYPE>
inline void ConstructElements(TYPE* pElements, INT_PTR nCount) {
  if constexpr (std::is_trivially_default_constructible_v<TYPE>) {
    std::memset(static_cast<void*>(pElements), 0, (size_t)nCount * sizeof(TYPE));
  } else {
    for (; nCount-- > 0; ++pElements) {
      ZeroBytes(pElements, sizeof(TYPE));
      ::new (static_cast<void*>(pElements)) TYPE;
    }
  }
}

template <class TYPE>
inline void DestructElements(TYPE* pElements, INT_PTR nCount) {
  if constexpr (!std::is_trivially_destructible_v<TYPE>)
    for (; nCount-- > 0; ++pElements) pElements->~TYPE();
}

// Moves n elements to uninitialised storage (regions may overlap) and ends the sources.
template <class TYPE>
inline void RelocateElements(TYPE* pDest, TYPE* pSrc, INT_PTR nCount) {
  if (nCount <= 0 || pDest == pSrc) return;
  if constexpr (std::is_trivially_copyable_v<TYPE>) {
    std::memmove(static_cast<void*>(pDest), static_cast<const void*>(pSrc), (size_t)nCount * sizeof(TYPE));
  } else if (pDest < pSrc) {
    for (INT_PTR i = 0; i < nCount; ++i) {
      ::new (static_cast<void*>(pDest + i)) TYPE(std::move(pSrc[i]));
      pSrc[i].~TYPE();
    }
  } else {
    for (INT_PTR i = nCount - 1; i >= 0; --i) {
      ::new (static_cast<void*>(pDest + i)) TYPE(std::move(pSrc[i]));
      pSrc[i].~TYPE();
    }
  }
}

}  // namespace afx_detail

// Plain data goes bit for bit; strings with their length prefix; object pointers as objects.
template <class TYPE>
void SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount) {
  if (nCount <= 0) return;
  if constexpr (afx_detail::kIsObjectPointer<TYPE>) {
    using Object = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring())
        ar.WriteObject(pElements[i]);
      else
        pElements[i] = static_cast<TYPE>(afx_detail::ReadObjectOfKind(ar, Object::GetThisClass()));
    }
  } else if constexpr (std::is_trivially_copyable_v<TYPE>) {
    // Large arrays go in pieces that fit the UINT of Read and Write.
    BYTE* p = reinterpret_cast<BYTE*>(pElements);
    ULONGLONG left = (ULONGLONG)nCount * sizeof(TYPE);
    while (left > 0) {
      UINT chunk = (UINT)(left < 0x40000000u ? left : 0x40000000u);
      if (ar.IsStoring())
        ar.Write(p, chunk);
      else if (ar.Read(p, chunk) != chunk)
        afx_detail::ThrowEndOfArchive(ar);
      p += chunk;
      left -= chunk;
    }
  } else if constexpr (requires(CArchive& a, TYPE& e) {
                         a << e;
                         a >> e;
                       }) {
    for (INT_PTR i = 0; i < nCount; ++i) {
      if (ar.IsStoring())
        ar << pElements[i];
      else
        ar >> pElements[i];
    }
  } else {
    // Bits of a type that owns memory mean nothing in a file; such a type needs its own
    // SerializeElements.
    AfxThrowNotSupportedException();
  }
}

// Bucket hash of a key: strings h = h * 33 + c over signed bytes, pointers and handles their
// value >> 4, integers their unsigned 32-bit value >> 4.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
  if constexpr (std::is_convertible_v<const K&, LPCSTR>) {
    UINT nHash = 0;
    for (LPCSTR p = static_cast<LPCSTR>(key); p && *p; ++p) nHash = (nHash << 5) + nHash + (UINT)(signed char)*p;
    return nHash;
  } else if constexpr (std::is_pointer_v<K>) {
    return (UINT)((UINT_PTR)key >> 4);
  } else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>) {
    return ((UINT)(DWORD)key) >> 4;
  } else {
    static_assert(sizeof(K) == 0, "give this key type a HashKey");
    return 0;
  }
}
