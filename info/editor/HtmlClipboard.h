#pragma once
// Fixed text conversions of the editor: the clipboard's HTML fragment, character references that
// keep document text ASCII, a read-only stream a document loads from, CSS lengths in pixels and
// percent-decoding of addresses.
#include "foundation/TextCodec.h"
#include "mfc/Afx.h"
#include "win32/OleAuto.h"

// Puts the HTML fragment ("HTML Format") and its plain text (CF_TEXT) on the clipboard.
HRESULT WriteHtmlClipboard(LPCSTR html, LPCSTR text);
// Wide text to ASCII with "&#xHHHH;" for every character above 126. consumed: in the characters
// available, out those used; written: in the capacity in bytes, out the bytes written (without
// the terminating zero).
void EncodeCharRefs(const WCHAR* text, int& consumed, char* output, int& written);
// The reverse: consumed in and out as above (bytes), written in the capacity in characters, out
// the characters written (without the terminating zero).
void DecodeCharRefs(const char* text, int& consumed, WCHAR* output, int& written);
// HexDigitValue (a hexadecimal digit's value, 0 for any other character) is foundation's.
int CssLengthToPixels(LPCSTR text);
CString UrlDecode(LPCSTR text);

// A read-only stream over a private copy of a text; the owner creates and deletes it.
class CHtmlTextStream : public IStream {
 public:
  CHtmlTextStream() = default;
  virtual ~CHtmlTextStream();
  void SetText(LPCSTR text);

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Seek(long long, DWORD, unsigned long long*) override { return E_NOTIMPL; }
  HRESULT SetSize(unsigned long long) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, unsigned long long, unsigned long long*, unsigned long long*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(unsigned long long, unsigned long long, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(unsigned long long, unsigned long long, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  char* m_pBuffer = nullptr;
  ULONG m_nSize = 0;
  ULONG m_nPosition = 0;
};
