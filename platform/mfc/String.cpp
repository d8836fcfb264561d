/*
 * Implements a copy-on-write string whose only member used here, m_pszData, points at text that
 * follows a header with reference count, length and capacity. Copies share a block, so code that
 * changes text first calls PrepareWrite for a private buffer and then SetLength to record the
 * length and terminator. Empty strings can point at one static block that must never be counted,
 * written or freed. A locked block has a single owner and is not shared by copying. Lengths and
 * indexes are in bytes, while searching, trimming and case changes step by multibyte characters.
 */
#include "mfc/String.h"

#include "win32/Printf.h"
#include "win32/TextCodecDetail.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// The shared empty string: a zeroed header and terminator, never freed, never written.
alignas(16) unsigned char g_nilBytes[32];

inline const unsigned char* U(LPCSTR s) { return reinterpret_cast<const unsigned char*>(s); }
inline unsigned char* U(LPSTR s) { return reinterpret_cast<unsigned char*>(s); }
// A pointer whose value fits in 16 bits is taken as a string resource id; null is not one.
inline bool IsResourceId(LPCSTR p) { return p && ((UINT_PTR)p >> 16) == 0; }
inline bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

CString::StringData* CString::Nil() { return reinterpret_cast<StringData*>(g_nilBytes); }

CString::StringData* CString::Allocate(int nAlloc) {
  // Rounds up to a multiple of 16 that is above the request: 0 and 15 give 16, 16 gives 32. The
  // terminator's byte is added on top and is not part of nAllocLength.
  const int rounded = (nAlloc + 16) & ~15;
  void* mem = std::malloc(sizeof(StringData) + (size_t)rounded + 1);
  if (!mem) throw std::bad_alloc();
  auto* p = new (mem) StringData;
  p->nRefs.store(1, std::memory_order_relaxed);
  p->nDataLength = 0;
  p->nAllocLength = rounded;
  p->Text()[0] = '\0';
  return p;
}

void CString::Release(StringData* p) {
  if (p == Nil()) return;
  // A locked block has one owner, so it is freed without counting down. Otherwise the owner that
  // takes the count from 1 frees it.
  if (p->nRefs.load(std::memory_order_acquire) == kLocked ||
      p->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    p->~StringData();
    std::free(p);
  }
}

void CString::Attach(StringData* p) { m_pszData = p->Text(); }

// Returns a buffer that no other string shares, with room for nLength characters. The block is
// reused when it is private and large enough; otherwise the old text, cut to nLength if longer,
// moves to a new block. The recorded length is not raised, so callers must follow with SetLength.
LPSTR CString::PrepareWrite(int nLength, bool grow) {
  StringData* old = Data();
  const bool shared = old != Nil() && old->nRefs.load(std::memory_order_acquire) > 1;
  if (old == Nil() || shared || old->nAllocLength < nLength) {
    // Growing text (appends, inserts) gets room for more, so a loop of appends stays linear.
    int want = nLength;
    // An append that needs 40 characters where 16 fit asks for 60, which Allocate rounds to 64.
    if (grow && old->nAllocLength < nLength && nLength < INT_MAX / 2) want += nLength / 2;
    StringData* p = Allocate(want);
    const int keep = old->nDataLength < nLength ? old->nDataLength : nLength;
    std::memcpy(p->Text(), old->Text(), keep);
    p->nDataLength = keep;
    p->Text()[keep] = '\0';
    // The lock follows the text to its new block, so growing a locked string does not unlock it.
    if (old->nRefs.load(std::memory_order_relaxed) == kLocked) p->nRefs.store(kLocked);
    Release(old);
    Attach(p);
  }
  return m_pszData;
}

void CString::SetLength(int nLength) {
  StringData* p = Data();
  // The static empty block is shared by unrelated strings, so not even a terminator is written to
  // it. For other blocks the caller must already hold a private one with room for nLength.
  if (p == Nil()) return;
  p->nDataLength = nLength;
  m_pszData[nLength] = '\0';
}

CString::CString() noexcept { Attach(Nil()); }

CString::CString(const CString& other) {
  StringData* p = other.Data();
  // Sharing only raises the count. A locked source is copied instead, because its holder may write
  // through the raw pointer at any time.
  if (p != Nil() && p->nRefs.load(std::memory_order_relaxed) != kLocked) {
    p->nRefs.fetch_add(1, std::memory_order_relaxed);
    Attach(p);
  } else {
    Attach(Nil());
    if (p != Nil()) SetString(other.m_pszData, other.GetLength());
  }
}

CString::CString(CString&& other) noexcept : m_pszData(other.m_pszData) {
  // The source is left as a valid empty string, so its destructor frees nothing.
  other.Attach(Nil());
}

CString::CString(LPCSTR psz) {
  // The pointer must be valid before SetString or LoadString runs, since both look at the current
  // block. An id that is not found leaves the string empty, as does a null pointer.
  Attach(Nil());
  if (IsResourceId(psz))
    LoadString((UINT)(UINT_PTR)psz);
  else
    SetString(psz);
}

CString::CString(LPCSTR pch, int nLength) {
  Attach(Nil());
  SetString(pch, nLength);
}

CString::CString(char ch, int nRepeat) {
  Attach(Nil());
  if (nRepeat > 0) {
    std::memset(PrepareWrite(nRepeat), ch, nRepeat);
    SetLength(nRepeat);
  }
}

CString::CString(LPCWSTR pwsz) {
  Attach(Nil());
  *this = pwsz;
}

CString::~CString() { Release(Data()); }

bool CString::IsLocked() const {
  return Data() != Nil() && Data()->nRefs.load(std::memory_order_relaxed) == kLocked;
}

CString& CString::operator=(const CString& other) {
  if (IsLocked()) {
    // The caller holds this buffer: the text is copied into it.
    if (this != &other) SetString(other.m_pszData, other.GetLength());
  } else if (this != &other) {
    // The copy takes its reference before the old block is let go; after the swap, the old block
    // is released when copy is destroyed.
    CString copy(other);
    std::swap(m_pszData, copy.m_pszData);
  }
  return *this;
}

CString& CString::operator=(CString&& other) noexcept {
  if (IsLocked())
    *this = static_cast<const CString&>(other);
  else if (this != &other)
    std::swap(m_pszData, other.m_pszData);
  return *this;
}

CString& CString::operator=(LPCSTR psz) {
  if (IsResourceId(psz)) {
    // LoadString leaves the text alone when the id is unknown, so it is cleared first to keep the
    // old text from surviving.
    Empty();
    LoadString((UINT)(UINT_PTR)psz);
  } else {
    SetString(psz);
  }
  return *this;
}

CString& CString::operator=(char ch) {
  SetString(&ch, 1);
  return *this;
}

CString& CString::operator=(LPCWSTR pwsz) {
  std::string narrow;
  if (pwsz) platform::detail::WideToGbk(std::wstring_view(pwsz), narrow, '?');
  SetString(narrow.data(), (int)narrow.size());
  return *this;
}

CString& CString::operator+=(const CString& s) {
  Append(s);
  return *this;
}
CString& CString::operator+=(LPCSTR psz) {
  Append(psz);
  return *this;
}
CString& CString::operator+=(char ch) {
  AppendChar(ch);
  return *this;
}

void CString::Empty() {
  StringData* p = Data();
  if (p == Nil()) return;
  if (p->nRefs.load(std::memory_order_relaxed) == kLocked) {
    SetLength(0);  // a locked buffer stays where the caller holds it
    return;
  }
  Release(p);
  Attach(Nil());
}

// Out-of-range reads give the terminator rather than bytes past the buffer.
char CString::GetAt(int iChar) const {
  return iChar >= 0 && iChar < GetLength() ? m_pszData[iChar] : '\0';
}

void CString::SetAt(int iChar, char ch) {
  if (iChar < 0 || iChar >= GetLength()) return;
  // PrepareWrite separates this string from its sharers, so the change does not show in them.
  PrepareWrite(GetLength())[iChar] = ch;
}

int CString::StringLength(LPCSTR psz) { return psz ? (int)std::strlen(psz) : 0; }

void CString::SetString(LPCSTR psz) { SetString(psz, StringLength(psz)); }

void CString::SetString(LPCSTR psz, int nLength) {
  if (!psz || nLength <= 0) {
    Empty();
    return;
  }
  // The source may lie inside our own buffer.
  std::string hold;
  // Text from our own buffer is copied out first, because the steps below may free or overwrite
  // it.
  if (psz >= m_pszData && psz <= m_pszData + GetLength()) {
    hold.assign(psz, nLength);
    psz = hold.data();
  }
  StringData* p = Data();
  // Leaving a shared block now saves PrepareWrite from copying old text that is about to be
  // overwritten.
  if (p != Nil() && p->nRefs.load(std::memory_order_relaxed) > 1) {
    Release(p);
    Attach(Nil());
  }
  LPSTR buf = PrepareWrite(nLength);
  std::memcpy(buf, psz, nLength);
  SetLength(nLength);
}

void CString::Append(LPCSTR psz) { Append(psz, StringLength(psz)); }

void CString::Append(LPCSTR psz, int nLength) {
  if (!psz || nLength <= 0) return;
  Splice(GetLength(), 0, psz, nLength);
}

// Replaces nOld bytes at iFirst with nNew bytes; the caller must keep the range inside the text.
// On "abcdef", Splice(1, 2, "XYZW", 4) needs 8 bytes, moves "def" from offset 3 to 5 and gives
// "aXYZWdef".
void CString::Splice(int iFirst, int nOld, LPCSTR psz, int nNew) {
  const int len = GetLength();
  // The inserted text may be a piece of this string.
  std::string hold;
  if (psz >= m_pszData && psz <= m_pszData + len) {
    hold.assign(psz, nNew);
    psz = hold.data();
  }
  const int newLen = len - nOld + nNew;
  // Room for the longer of the two lengths is requested even when the text shrinks, since a
  // smaller request could cut off the tail before it is moved.
  LPSTR buf = PrepareWrite(newLen > len ? newLen : len, newLen > len);
  std::memmove(buf + iFirst + nNew, buf + iFirst + nOld, len - iFirst - nOld);
  if (nNew) std::memcpy(buf + iFirst, psz, nNew);
  SetLength(newLen);
}

// Makes no copy of its sources, so neither may lie in this string's own buffer; the operators
// below call it on a fresh result.
void CString::Concat(LPCSTR a, int na, LPCSTR b, int nb) {
  const int n = na + nb;
  if (n <= 0) return;
  LPSTR buf = PrepareWrite(n);
  std::memcpy(buf, a, na);
  std::memcpy(buf + na, b, nb);
  SetLength(n);
}

// In these four comparisons a null pointer counts as an empty string.
int CString::Compare(LPCSTR psz) const { return _mbscmp(U(m_pszData), U(psz ? psz : "")); }
int CString::CompareNoCase(LPCSTR psz) const { return _mbsicmp(U(m_pszData), U(psz ? psz : "")); }
int CString::Collate(LPCSTR psz) const { return _mbscoll(U(m_pszData), U(psz ? psz : "")); }
int CString::CollateNoCase(LPCSTR psz) const {
  return _mbsicoll(U(m_pszData), U(psz ? psz : ""));
}

CString CString::Mid(int iFirst, int nCount) const {
  const int len = GetLength();
  // The start is clamped before the count, so len - iFirst cannot be negative: Mid(3, 10) on
  // "hello" gives "lo". A request for the whole text returns a copy of this string, which can
  // share its block.
  if (iFirst < 0) iFirst = 0;
  if (nCount < 0) nCount = 0;
  if (iFirst > len) iFirst = len;
  if (nCount > len - iFirst) nCount = len - iFirst;
  if (iFirst == 0 && nCount == len) return *this;
  return CString(m_pszData + iFirst, nCount);
}

CString CString::Mid(int iFirst) const { return Mid(iFirst, GetLength() - (iFirst < 0 ? 0 : iFirst)); }
CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const {
  const int len = GetLength();
  if (nCount < 0) nCount = 0;
  if (nCount > len) nCount = len;
  return Mid(len - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const {
  return Left((int)_mbsspn(U(m_pszData), U(pszCharSet ? pszCharSet : "")));
}

CString CString::SpanExcluding(LPCSTR pszCharSet) const {
  return Left((int)_mbscspn(U(m_pszData), U(pszCharSet ? pszCharSet : "")));
}

// Skips leading separators, returns the next token and moves iStart past the separator that ended
// it. On "a,b" with ",", iStart goes from 0 to 2 and then to 4; the next call finds 4 beyond the
// length and sets -1. Callers should therefore test iStart, not the returned text, for the end.
CString CString::Tokenize(LPCSTR pszTokens, int& iStart) const {
  const int len = GetLength();
  if (iStart < 0 || iStart > len) {
    iStart = -1;
    return CString();
  }
  if (!pszTokens || !*pszTokens) {
    if (iStart < len) return CString(m_pszData + iStart);
  } else if (iStart < len) {
    const int nIncluding = (int)_mbsspn(U(m_pszData + iStart), U(pszTokens));
    if (iStart + nIncluding < len) {
      const int iFrom = iStart + nIncluding;
      const int nUntil = (int)_mbscspn(U(m_pszData + iFrom), U(pszTokens));
      iStart = iFrom + nUntil + 1;
      return Mid(iFrom, nUntil);
    }
  }
  iStart = -1;
  return CString();
}

CString& CString::MakeUpper() {
  // An empty string is skipped so that no block is allocated for it.
  if (!IsEmpty()) _mbsupr(U(PrepareWrite(GetLength())));
  return *this;
}

CString& CString::MakeLower() {
  if (!IsEmpty()) _mbslwr(U(PrepareWrite(GetLength())));
  return *this;
}

CString& CString::MakeReverse() {
  if (!IsEmpty()) _mbsrev(U(PrepareWrite(GetLength())));
  return *this;
}

int CString::Replace(char chOld, char chNew) {
  int count = 0;
  for (int i = 0; i < GetLength();) {
    if (m_pszData[i] == chOld) {
      // The first match may move the text to a private block, which is why m_pszData is read
      // afresh on each pass.
      PrepareWrite(GetLength())[i] = chNew;
      ++count;
    }
    // Stepping by character keeps the second byte of a double-byte character from being taken for
    // chOld.
    i = (int)(_mbsinc(U(m_pszData + i)) - U(m_pszData));
  }
  return count;
}

// Replacement text is not searched again: "aaaa" with "aa" replaced by "a" gives "aa" and a count
// of 2. A null pszNew removes the matches. Both arguments may point into this string, since its
// buffer is untouched until the result is complete.
int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  const int nOld = StringLength(pszOld);
  if (nOld == 0) return 0;
  const int nNew = StringLength(pszNew);
  // Build the result in one pass; the matches are found on character boundaries.
  std::string out;
  int count = 0;
  const unsigned char* s = U(m_pszData);
  const unsigned char* end = s + GetLength();
  const unsigned char* p = s;
  while (p < end) {
    const unsigned char* hit = _mbsstr(p, U(pszOld));
    if (!hit) break;
    out.append(reinterpret_cast<const char*>(p), hit - p);
    out.append(pszNew ? pszNew : "", nNew);
    p = hit + nOld;
    ++count;
  }
  if (count == 0) return 0;
  out.append(reinterpret_cast<const char*>(p), end - p);
  SetString(out.data(), (int)out.size());
  return count;
}

int CString::Remove(char chRemove) {
  const int len = GetLength();
  int count = 0;
  // Counting first means a string without a match keeps its shared block.
  for (int i = 0; i < len;) {
    int w = (int)(_mbsinc(U(m_pszData + i)) - U(m_pszData + i));
    if (w == 1 && m_pszData[i] == chRemove) ++count;
    i += w;
  }
  if (count == 0) return 0;
  LPSTR buf = PrepareWrite(len);
  int out = 0;
  for (int i = 0; i < len;) {
    int w = (int)(_mbsinc(U(buf + i)) - U(buf + i));
    if (!(w == 1 && buf[i] == chRemove)) {
      // The write position never passes the read position, so the text can be packed in place:
      // "a-b-c" without '-' becomes "abc".
      std::memmove(buf + out, buf + i, w);
      out += w;
    }
    i += w;
  }
  SetLength(out);
  return count;
}

// The character travels as a terminated string, so inserting '\0' adds nothing.
int CString::Insert(int iIndex, char ch) { return Insert(iIndex, std::string(1, ch).c_str()); }

int CString::Insert(int iIndex, LPCSTR psz) {
  const int len = GetLength();
  if (iIndex < 0) iIndex = 0;
  if (iIndex > len) iIndex = len;
  const int n = StringLength(psz);
  if (n > 0) Splice(iIndex, 0, psz, n);
  return GetLength();
}

int CString::Delete(int iIndex, int nCount) {
  const int len = GetLength();
  if (iIndex < 0) iIndex = 0;
  if (nCount < 0) nCount = 0;
  // A start beyond the end makes the count negative and nothing is deleted; Delete(3, 10) on
  // "hello" removes 2 bytes and leaves "hel".
  if (nCount > len - iIndex) nCount = len - iIndex;
  if (nCount > 0) Splice(iIndex, nCount, "", 0);
  return GetLength();
}

CString& CString::Truncate(int nNewLength) {
  if (nNewLength >= 0 && nNewLength < GetLength()) {
    // The terminator is about to be written inside the text, which must not happen in a block that
    // other strings share.
    PrepareWrite(GetLength());
    SetLength(nNewLength);
  }
  return *this;
}

// Trimming the right end first leaves fewer bytes for the left trim to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char chTarget) { return TrimRight(chTarget).TrimLeft(chTarget); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimRight(pszTargets).TrimLeft(pszTargets); }

namespace {

// The length of the text once the characters for which trim() holds are cut from its end.
template <class Pred>
int KeepRight(LPCSTR s, int len, Pred trim) {
  // The scan runs forward because a byte seen from the end may be the second half of a double-byte
  // character. For "a b " keep becomes 1, then 3, so the inner blank stays.
  int keep = 0;
  for (int i = 0; i < len;) {
    int w = (int)(_mbsinc(U(s + i)) - U(s + i));
    if (!trim(U(s + i), w)) keep = i + w;
    i += w;
  }
  return keep;
}

// Counts the bytes of the leading characters for which trim() holds; the result is len when they
// all match.
template <class Pred>
int CutLeft(LPCSTR s, int len, Pred trim) {
  int i = 0;
  while (i < len) {
    int w = (int)(_mbsinc(U(s + i)) - U(s + i));
    if (!trim(U(s + i), w)) break;
    i += w;
  }
  return i;
}

bool InCharSet(LPCSTR set, const unsigned char* c, int w) {
  if (!set) return false;
  // A double-byte character is joined with its first byte high, the form _mbschr expects. Zero is
  // refused because it would match the terminator of the set.
  const unsigned value = w == 2 ? (unsigned)c[0] << 8 | c[1] : c[0];
  return value && _mbschr(U(set), value) != nullptr;
}

}  // namespace

CString& CString::TrimRight() {
  // The new length is worked out before Truncate changes anything, and when nothing is cut the
  // block stays shared.
  Truncate(KeepRight(m_pszData, GetLength(), [](const unsigned char* c, int w) {
    return w == 1 && IsBlank(*c);
  }));
  return *this;
}

CString& CString::TrimRight(char chTarget) {
  Truncate(KeepRight(m_pszData, GetLength(), [chTarget](const unsigned char* c, int w) {
    return w == 1 && (char)*c == chTarget;
  }));
  return *this;
}

CString& CString::TrimRight(LPCSTR pszTargets) {
  Truncate(KeepRight(m_pszData, GetLength(), [pszTargets](const unsigned char* c, int w) {
    return InCharSet(pszTargets, c, w);
  }));
  return *this;
}

CString& CString::TrimLeft() {
  Delete(0, CutLeft(m_pszData, GetLength(), [](const unsigned char* c, int w) {
    return w == 1 && IsBlank(*c);
  }));
  return *this;
}

CString& CString::TrimLeft(char chTarget) {
  Delete(0, CutLeft(m_pszData, GetLength(), [chTarget](const unsigned char* c, int w) {
    return w == 1 && (char)*c == chTarget;
  }));
  return *this;
}

CString& CString::TrimLeft(LPCSTR pszTargets) {
  Delete(0, CutLeft(m_pszData, GetLength(), [pszTargets](const unsigned char* c, int w) {
    return InCharSet(pszTargets, c, w);
  }));
  return *this;
}

int CString::Find(char ch, int iStart) const {
  if (iStart < 0) iStart = 0;
  // A zero character is refused because the search would otherwise find the terminator.
  if (iStart >= GetLength() || ch == '\0') return -1;
  const unsigned char* hit = _mbschr(U(m_pszData + iStart), (unsigned char)ch);
  // The offset is counted from the start of the string, not from iStart.
  return hit ? (int)(hit - U(m_pszData)) : -1;
}

int CString::Find(LPCSTR pszSub, int iStart) const {
  if (iStart < 0) iStart = 0;
  if (!pszSub || iStart > GetLength()) return -1;
  const unsigned char* hit = _mbsstr(U(m_pszData + iStart), U(pszSub));
  return hit ? (int)(hit - U(m_pszData)) : -1;
}

int CString::ReverseFind(char ch) const {
  if (ch == '\0') return -1;
  const unsigned char* hit = _mbsrchr(U(m_pszData), (unsigned char)ch);
  return hit ? (int)(hit - U(m_pszData)) : -1;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  if (!pszCharSet) return -1;
  const unsigned char* hit = _mbspbrk(U(m_pszData), U(pszCharSet));
  return hit ? (int)(hit - U(m_pszData)) : -1;
}

void CString::Format(LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  FormatV(pszFormat, ap);
  va_end(ap);
}

void CString::Format(UINT nFormatID, ...) {
  CString format;
  // An id that is not found leaves the format empty.
  format.LoadString(nFormatID);
  va_list ap;
  va_start(ap, nFormatID);
  FormatV(format, ap);
  va_end(ap);
}

void CString::FormatV(LPCSTR pszFormat, va_list args) {
  // The result is built apart from this string, so the arguments may include its own text.
  std::string out;
  platform::AppendFormatV(out, pszFormat, args);
  SetString(out.data(), (int)out.size());
}

void CString::AppendFormat(LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  AppendFormatV(pszFormat, ap);
  va_end(ap);
}

void CString::AppendFormatV(LPCSTR pszFormat, va_list args) {
  std::string out;
  platform::AppendFormatV(out, pszFormat, args);
  Append(out.data(), (int)out.size());
}

void CString::FormatMessage(LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  FormatMessageV(pszFormat, &ap);
  va_end(ap);
}

void CString::FormatMessageV(LPCSTR pszFormat, va_list* pArgs) {
  // Inserts are numbered from 1 and may repeat, so the arguments are read once, in order of
  // number, up to the highest one used. Each is a pointer-sized value unless "!fmt!" says what
  // it is; only integer, string and pointer forms are offered.
  struct Insert {
    char fmt[16] = "s";
  };
  Insert inserts[100];
  int highest = 0;
  for (const char* p = pszFormat ? pszFormat : ""; *p; ++p) {
    // A '%' without a number from 1 to 9 is passed over together with the character after it, so
    // "%%1" is not taken for insert 1.
    if (*p != '%' || !(p[1] >= '1' && p[1] <= '9')) {
      if (*p == '%' && p[1]) ++p;
      continue;
    }
    int n = p[1] - '0';
    p += 2;
    // At most two digits are read, so n stays within 1 to 99 and fits both arrays.
    if (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
    if (*p == '!') {
      const char* end = std::strchr(p + 1, '!');
      // The form is kept by number, so an insert that repeats needs it only once: "%1!d! %1"
      // prints the integer twice.
      if (end && end - p - 1 < (int)sizeof inserts[n].fmt) {
        std::memcpy(inserts[n].fmt, p + 1, end - p - 1);
        inserts[n].fmt[end - p - 1] = '\0';
        p = end;
      }
    }
    if (n > highest) highest = n;
    // Steps back one place because the loop's own ++p follows.
    --p;
  }
  std::string values[100];
  // Arguments can only be fetched in order, and each must be read with its own type for the next
  // to be found. A number that the text leaves out is still read, as a string.
  for (int n = 1; n <= highest; ++n) {
    const char* f = inserts[n].fmt;
    const char conv = f[0] ? f[std::strlen(f) - 1] : 's';
    std::string conversion = std::string("%") + f;
    if (conv == 's' || conv == 'S') {
      const char* s = va_arg(*pArgs, const char*);
      values[n] = platform::Format(conversion.c_str(), s);
    } else if (std::strstr(f, "I64") || std::strstr(f, "ll")) {
      values[n] = platform::Format(conversion.c_str(), va_arg(*pArgs, long long));
    } else if (conv == 'p') {
      values[n] = platform::Format(conversion.c_str(), va_arg(*pArgs, void*));
    } else {
      values[n] = platform::Format(conversion.c_str(), va_arg(*pArgs, int));
    }
  }
  std::string out;
  // The second pass puts the finished values in place. With the arguments 5 and "ab", "%2 %1!d!%n"
  // gives "ab 5" and a line break.
  for (const char* p = pszFormat ? pszFormat : ""; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] >= '1' && p[1] <= '9') {
      int n = p[1] - '0';
      p += 2;
      if (*p >= '0' && *p <= '9') n = n * 10 + (*p++ - '0');
      if (*p == '!') {
        const char* end = std::strchr(p + 1, '!');
        if (end) p = end + 1;
      }
      out += values[n];
      --p;
    } else if (p[1] == 'n') {
      out += "\r\n";
      ++p;
    } else if (p[1]) {
      out += p[1];  // "%%", "%.", "%!" and the like give the character itself
      ++p;
    }
  }
  SetString(out.data(), (int)out.size());
}

BOOL CString::LoadString(UINT nID) {
  const char* text = platform::FindString(nID);
  // The current text is kept when the id is not found.
  if (!text) return FALSE;
  SetString(text);
  return TRUE;
}

BOOL CString::LoadString(HINSTANCE, UINT nID) { return LoadString(nID); }

LPSTR CString::GetBuffer(int nMinBufferLength) {
  const int len = GetLength();
  // The request is never below the current length, so the existing text is kept whole. After
  // writing, the caller sets the new length with ReleaseBuffer.
  return PrepareWrite(nMinBufferLength > len ? nMinBufferLength : len);
}

LPSTR CString::GetBufferSetLength(int nLength) {
  if (nLength < 0) nLength = 0;
  LPSTR buf = PrepareWrite(nLength);
  // The length counts at once, but bytes beyond the old text are not cleared; the caller must fill
  // them.
  SetLength(nLength);
  return buf;
}

void CString::ReleaseBuffer(int nNewLength) {
  StringData* p = Data();
  if (p == Nil()) return;
  const int alloc = p->nAllocLength;
  // A negative length means the text is measured up to its terminator, without looking past the
  // capacity.
  if (nNewLength < 0) nNewLength = (int)strnlen(m_pszData, alloc);
  if (nNewLength > alloc) nNewLength = alloc;
  SetLength(nNewLength);
}

LPSTR CString::LockBuffer() {
  // A locked buffer has a single owner: copies made while it is locked take their own text.
  LPSTR buf = PrepareWrite(GetLength() > 0 ? GetLength() : 1);
  // PrepareWrite has left this string as the only owner, so overwriting the count loses no other
  // reference.
  Data()->nRefs.store(kLocked, std::memory_order_release);
  return buf;
}

void CString::UnlockBuffer() {
  StringData* p = Data();
  if (p != Nil() && p->nRefs.load(std::memory_order_relaxed) == kLocked)
    p->nRefs.store(1, std::memory_order_release);
}

void CString::FreeExtra() {
  StringData* p = Data();
  if (p == Nil() || p->nAllocLength == p->nDataLength) return;
  if (p->nDataLength == 0) {
    Empty();
    return;
  }
  // The copy is sized to the text but still rounded by Allocate: 20 characters get room for 32.
  // The larger block is released with copy after the swap.
  CString copy(m_pszData, p->nDataLength);
  std::swap(m_pszData, copy.m_pszData);
}

void CString::Preallocate(int nLength) {
  // Only ever enlarges the block; a smaller request does nothing.
  if (nLength > GetAllocLength()) PrepareWrite(nLength);
}

CString operator+(const CString& a, const CString& b) {
  CString r;
  r.Concat(a, a.GetLength(), b, b.GetLength());
  return r;
}
CString operator+(const CString& a, LPCSTR b) {
  CString r;
  // StringLength gives 0 for a null pointer, which matches the empty text passed in its place.
  r.Concat(a, a.GetLength(), b ? b : "", CString::StringLength(b));
  return r;
}
CString operator+(LPCSTR a, const CString& b) {
  CString r;
  r.Concat(a ? a : "", CString::StringLength(a), b, b.GetLength());
  return r;
}
CString operator+(const CString& a, char b) {
  CString r;
  r.Concat(a, a.GetLength(), &b, 1);
  return r;
}
CString operator+(char a, const CString& b) {
  CString r;
  r.Concat(&a, 1, b, b.GetLength());
  return r;
}
