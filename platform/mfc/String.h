#pragma once
// CString: the class library's 8-bit string. The text is GBK; searching, trimming, case changes
// and reversing step over double-byte characters whole, while lengths and positions (Mid, Left,
// Insert, Delete, GetAt) count bytes. Copies share one reference-counted buffer until one of
// them writes.
//
// Pass a CString to a "..." call as (LPCSTR)s or s.GetString(): through "..." the object itself
// would travel, not its text.
#include "win32/Windows.h"
#include "win32/StringTable.h"

#include <atomic>
#include <cstdarg>

class CString {
public:
  CString() noexcept;
  CString(const CString& other);
  CString(CString&& other) noexcept;
  // A pointer whose value is below 0x10000 is a string id, loaded from the string table.
  CString(LPCSTR psz);
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
  CString(LPCSTR pch, int nLength);
  CString(char ch, int nRepeat = 1);
  CString(LPCWSTR pwsz);
  ~CString();

  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(LPCSTR psz);
  CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
  CString& operator=(char ch);
  CString& operator=(LPCWSTR pwsz);
  CString& operator+=(const CString& s);
  CString& operator+=(LPCSTR psz);
  CString& operator+=(char ch);

  // Size and access.
  int GetLength() const { return Data()->nDataLength; }
  bool IsEmpty() const { return GetLength() == 0; }
  void Empty();
  char GetAt(int iChar) const;
  void SetAt(int iChar, char ch);
  char operator[](int iChar) const { return GetAt(iChar); }
  operator LPCSTR() const { return m_pszData; }
  LPCSTR GetString() const { return m_pszData; }
  void SetString(LPCSTR psz);
  void SetString(LPCSTR psz, int nLength);
  void Append(LPCSTR psz);
  void Append(LPCSTR psz, int nLength);
  void Append(const CString& s) { Append(s.m_pszData, s.GetLength()); }
  void AppendChar(char ch) { Append(&ch, 1); }
  static int StringLength(LPCSTR psz);

  // Comparing. Compare orders bytes as unsigned; the no-case forms fold single-byte letters.
  int Compare(LPCSTR psz) const;
  int CompareNoCase(LPCSTR psz) const;
  int Collate(LPCSTR psz) const;
  int CollateNoCase(LPCSTR psz) const;

  // Pieces, in bytes, clamped to the text.
  CString Mid(int iFirst, int nCount) const;
  CString Mid(int iFirst) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;
  CString Tokenize(LPCSTR pszTokens, int& iStart) const;

  // Changing in place.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  int Remove(char chRemove);
  int Insert(int iIndex, char ch);
  int Insert(int iIndex, LPCSTR psz);
  int Delete(int iIndex, int nCount = 1);
  CString& Truncate(int nNewLength);
  CString& Trim();
  CString& Trim(char chTarget);
  CString& Trim(LPCSTR pszTargets);
  CString& TrimLeft();
  CString& TrimLeft(char chTarget);
  CString& TrimLeft(LPCSTR pszTargets);
  CString& TrimRight();
  CString& TrimRight(char chTarget);
  CString& TrimRight(LPCSTR pszTargets);

  // Searching; -1 when not found.
  int Find(char ch, int iStart = 0) const;
  int Find(LPCSTR pszSub, int iStart = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR pszCharSet) const;

  // Formatting, with the Windows runtime's printf (see win32/Printf.h).
  void Format(LPCSTR pszFormat, ...);
  void Format(UINT nFormatID, ...);
  void FormatV(LPCSTR pszFormat, va_list args);
  void AppendFormat(LPCSTR pszFormat, ...);
  void AppendFormatV(LPCSTR pszFormat, va_list args);
  // "%1" ... "%99" insert the arguments (LPCSTR unless "%n!fmt!" says otherwise).
  void FormatMessage(LPCSTR pszFormat, ...);
  void FormatMessageV(LPCSTR pszFormat, va_list* pArgs);

  BOOL LoadString(UINT nID);
  BOOL LoadString(HINSTANCE hInstance, UINT nID);

  // Direct buffer access. After writing, ReleaseBuffer sets the length (-1: up to the first
  // zero byte, never past the buffer).
  LPSTR GetBuffer(int nMinBufferLength);
  LPSTR GetBuffer() { return GetBuffer(0); }
  LPSTR GetBufferSetLength(int nLength);
  void ReleaseBuffer(int nNewLength = -1);
  void ReleaseBufferSetLength(int nNewLength) { ReleaseBuffer(nNewLength); }
  LPSTR LockBuffer();
  void UnlockBuffer();
  void FreeExtra();
  void Preallocate(int nLength);
  int GetAllocLength() const { return Data()->nAllocLength; }

  // Code page changes that are no-ops for GBK.
  void AnsiToOem() {}
  void OemToAnsi() {}

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);
  friend CString operator+(const CString& a, char b);
  friend CString operator+(char a, const CString& b);

private:
  // The buffer header sits right before the text, so a CString is one pointer. nRefs counts
  // the copies sharing the buffer, or is kLocked while a caller holds it through LockBuffer.
  struct StringData {
    std::atomic<int> nRefs;
    int nDataLength;
    int nAllocLength;
    char* Text() { return reinterpret_cast<char*>(this + 1); }
  };
  static constexpr int kLocked = -1;
  bool IsLocked() const;
  StringData* Data() const { return reinterpret_cast<StringData*>(m_pszData) - 1; }
  static StringData* Nil();
  static StringData* Allocate(int nAlloc);
  static void Release(StringData* p);
  void Attach(StringData* p);
  // Makes the buffer this object's own, with room for nLength bytes, keeping the text.
  LPSTR PrepareWrite(int nLength, bool grow = false);
  void SetLength(int nLength);
  // Replaces [iFirst, iFirst + nOld) by nNew bytes from psz.
  void Splice(int iFirst, int nOld, LPCSTR psz, int nNew);
  void Concat(LPCSTR a, int na, LPCSTR b, int nb);

  LPSTR m_pszData;
};

static_assert(sizeof(CString) == sizeof(char*), "a CString is its text pointer");

inline bool operator==(const CString& a, const CString& b) {
  return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
}
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator==(const CString& a, char b) { return a.GetLength() == 1 && a[0] == b; }
inline bool operator==(char a, const CString& b) { return b == a; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCSTR b) { return !(a == b); }
inline bool operator!=(LPCSTR a, const CString& b) { return !(b == a); }
inline bool operator!=(const CString& a, char b) { return !(a == b); }
inline bool operator!=(char a, const CString& b) { return !(b == a); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }
