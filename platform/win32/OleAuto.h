#pragma once
// The little of OLE automation and document objects the editor uses: BSTR texts, VARIANT values
// (empty, 32-bit integer, boolean, text, interface), the IStream a document loads from and the
// command-target flags. Wide characters are the layer's WCHAR; a BSTR keeps its length in the
// word before the text, as on Windows, so an embedded zero survives.
#include "win32/Com.h"

typedef OLECHAR* BSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Null for a null text; the length is counted up to the terminator.
BSTR SysAllocString(const OLECHAR* text);
// len characters copied from text (zeros when text is null), plus a terminator.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);  // 0 for null

typedef unsigned short VARTYPE;
enum VARENUM : VARTYPE { VT_EMPTY = 0, VT_NULL = 1, VT_I4 = 3, VT_BSTR = 8, VT_DISPATCH = 9, VT_BOOL = 11,
                         VT_UNKNOWN = 13 };

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
};
typedef VARIANT VARIANTARG;
void VariantInit(VARIANT* v);
// Frees the text or releases the interface the value holds, then leaves it empty.
HRESULT VariantClear(VARIANT* v);
// dst becomes a copy of src (a new text, a new reference); dst is cleared first.
HRESULT VariantCopy(VARIANT* dst, const VARIANT* src);

// Seek origins and the stream statistics the document loader reads.
#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2
struct STATSTG {
  unsigned long long cbSize;
};

struct IStream : IUnknown {
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
  virtual HRESULT Seek(long long move, DWORD origin, unsigned long long* newPosition) = 0;
  virtual HRESULT SetSize(unsigned long long size) = 0;
  virtual HRESULT CopyTo(IStream* to, unsigned long long cb, unsigned long long* read, unsigned long long* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(unsigned long long offset, unsigned long long cb, DWORD type) = 0;
  virtual HRESULT UnlockRegion(unsigned long long offset, unsigned long long cb, DWORD type) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** copy) = 0;

protected:
  ~IStream() = default;
};
typedef IStream* LPSTREAM;
extern const IID IID_IStream;

// Command targets: the state flags QueryStatus answers and the options of Exec.
#define OLECMDF_SUPPORTED 0x1u
#define OLECMDF_ENABLED 0x2u
#define OLECMDF_LATCHED 0x4u
#define OLECMDF_NINCHED 0x8u
#define OLECMDEXECOPT_DODEFAULT 0
#define OLECMDEXECOPT_PROMPTUSER 1
#define OLECMDEXECOPT_DONTPROMPTUSER 2
#define OLECMDEXECOPT_SHOWHELP 3
