/*
 * Moves scalars, strings and object graphs between memory and a CArchiveStream through one buffer,
 * in the binary layout of MFC archives. Classes and objects share one run of index numbers, so a
 * repeated pointer is stored as a short back-reference and comes back as the same object. Reader
 * and writer must therefore give out numbers in the same order; storing keeps them in m_storeMap,
 * loading in m_loadArray. Damaged input ends in an archive exception, and Close or the destructor
 * flushes what is still buffered.
 */
#include "mfc/Archive.h"

#include <string>

#include "win32/TextCodec.h"

namespace {

// Object and class tags.
const WORD wNullTag = 0;
const WORD wNewClassTag = 0xFFFF;
const WORD wClassTag = 0x8000;
const DWORD dwBigClassTag = 0x80000000;
const WORD wBigObjectTag = 0x7FFF;
// Indices stay below bit 31, which marks a class in the big tag form.
const DWORD nMaxMapCount = 0x3FFFFFFE;

// Strings are read in pieces, so a damaged length meets the end of the file before it can
// ask for gigabytes.
const UINT kStringPiece = 64 * 1024;

// Splits the code point into six-bit groups behind a length-marking lead byte: U+4E2D becomes E4
// B8 AD.
void AppendUtf8(std::string& out, DWORD cp) {
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
}

// UTF-16LE units to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const std::string& units) {
  std::string out;
  size_t n = units.size() / 2;
  // Puts the low byte first whatever the machine's byte order. An odd last byte is dropped by the
  // division above.
  auto unit = [&](size_t i) { return (DWORD)(BYTE)units[2 * i] | ((DWORD)(BYTE)units[2 * i + 1] << 8); };
  for (size_t i = 0; i < n; ++i) {
    DWORD u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

// ---- construction and buffer

CArchive::CArchive(CArchiveStream* pStream, UINT nMode, int nBufSize, void* lpBuf) : m_pStream(pStream) {
  Init(nMode, nBufSize, lpBuf);
}

void CArchive::Init(UINT nMode, int nBufSize, void* lpBuf) {
  m_nMode = nMode;
  // Room for the widest scalar at least.
  m_nBufSize = nBufSize < 16 ? 16 : (UINT)nBufSize;
  // A caller's buffer is used in place and must outlive the archive; one under 16 bytes is ignored
  // in favour of an own buffer.
  if (lpBuf && nBufSize >= 16) {
    m_pBuf = static_cast<BYTE*>(lpBuf);
  } else {
    m_ownBuffer.resize(m_nBufSize);
    m_pBuf = m_ownBuffer.data();
  }
  m_nCur = 0;
  // m_nMax has two meanings: when loading, the end of the valid bytes, zero at first so that the
  // first read fetches data; when storing, the buffer's capacity.
  m_nMax = IsLoading() ? 0 : m_nBufSize;
  if (m_pStream) m_strFileName = m_pStream->GetName();
  // Index 0 stands for the null object.
  m_nMapCount = 1;
  if (IsLoading()) m_loadArray.push_back({nullptr, false});
}

// An exception must not leave a destructor, so a failed last write is swallowed here. A caller who
// has to know about it calls Close first.
CArchive::~CArchive() {
  if (m_pStream && !(m_nMode & bNoFlushOnDelete)) {
    try {
      Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
}

void CArchive::FlushBuffer() {
  if (!m_pStream) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  UINT n = m_nCur;
  // The buffer counts as empty before the write, so if the stream throws, the closing flush does
  // not send the same bytes again.
  m_nCur = 0;
  if (n) m_pStream->Write(m_pBuf, n);
}

// Slides the unread bytes to the front, then reads until at least nBytes are there, taking as much
// as the buffer holds. nBytes must not exceed m_nBufSize; the 16-byte minimum in Init guarantees
// that for scalars.
void CArchive::FillBuffer(UINT nBytes) {
  if (!m_pStream) AfxThrowArchiveException(CArchiveException::genericException, m_strFileName);
  UINT have = m_nMax - m_nCur;
  if (have && m_nCur) std::memmove(m_pBuf, m_pBuf + m_nCur, have);
  m_nCur = 0;
  m_nMax = have;
  while (m_nMax < nBytes) {
    UINT n = m_pStream->Read(m_pBuf + m_nMax, m_nBufSize - m_nMax);
    if (n == 0) break;
    m_nMax += n;
  }
  if (m_nMax < nBytes) AfxThrowArchiveException(CArchiveException::endOfFile, m_strFileName);
}

// Looks at the next byte without consuming it; the callers advance m_nCur themselves. End of file
// becomes FALSE, while other archive errors pass through.
BOOL CArchive::PeekByte(BYTE& by) {
  if (m_nCur == m_nMax) {
    try {
      FillBuffer(1);
    } catch (CArchiveException* e) {
      if (e->m_cause != CArchiveException::endOfFile) throw;
      e->Delete();
      return FALSE;
    }
  }
  by = m_pBuf[m_nCur];
  return TRUE;
}

// Returns a short count at the end of the data instead of throwing, so callers compare it with
// what they asked for. With a 4096-byte buffer holding 100 bytes, a request for 10000 copies those
// 100 and asks the stream directly for the other 9900.
UINT CArchive::Read(void* lpBuf, UINT nMax) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (nMax == 0) return 0;
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = m_nMax - m_nCur < nMax ? m_nMax - m_nCur : nMax;
  std::memcpy(out, m_pBuf + m_nCur, done);
  m_nCur += done;
  if (!m_pStream) return done;
  // Large reads go straight to the caller's memory; small ones through the buffer.
  while (nMax - done >= m_nBufSize) {
    UINT n = m_pStream->Read(out + done, nMax - done);
    if (n == 0) return done;
    done += n;
  }
  while (done < nMax) {
    // The buffer is used up at this point; emptying it first keeps the indices valid if the stream
    // throws.
    m_nCur = m_nMax = 0;
    UINT n = m_pStream->Read(m_pBuf, m_nBufSize);
    if (n == 0) break;
    m_nMax = n;
    UINT take = n < nMax - done ? n : nMax - done;
    std::memcpy(out + done, m_pBuf, take);
    m_nCur = take;
    done += take;
  }
  return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
  if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
  if (nMax == 0) return;
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  if (nMax <= m_nMax - m_nCur) {
    std::memcpy(m_pBuf + m_nCur, in, nMax);
    m_nCur += nMax;
    return;
  }
  // Older bytes must reach the stream before the new ones, even when the new block bypasses the
  // buffer.
  FlushBuffer();
  if (nMax >= m_nBufSize) {
    m_pStream->Write(in, nMax);
  } else {
    std::memcpy(m_pBuf, in, nMax);
    m_nCur = nMax;
  }
}

void CArchive::Flush() {
  if (!m_pStream) return;
  if (IsLoading()) {
    // The buffer may have read ahead; handing back the unused bytes leaves the stream just behind
    // what the archive's reader consumed.
    if (m_nMax != m_nCur) m_pStream->Unread(m_nMax - m_nCur);
    m_nCur = m_nMax = 0;
  } else {
    FlushBuffer();
  }
}

void CArchive::Close() {
  // Flushing comes first because it needs the stream. With m_pStream cleared, a second Close or
  // the destructor does nothing.
  Flush();
  m_pStream = nullptr;
  m_pFile = nullptr;
}

// Drops the stream without flushing, so bytes still buffered are lost on purpose and the
// destructor writes nothing.
void CArchive::Abort() {
  m_pStream = nullptr;
  m_pFile = nullptr;
}

// ---- counts, strings, lines

DWORD_PTR CArchive::ReadCount() {
  WORD wCount = 0;
  *this >> wCount;
  // 0xFFFF is the mark that a DWORD follows, so WriteCount sends a count of exactly 65535 in the
  // long form too.
  if (wCount != 0xFFFF) return wCount;
  DWORD dwCount = 0;
  *this >> dwCount;
  return dwCount;
}

void CArchive::WriteCount(DWORD_PTR dwCount) {
  if (dwCount < 0xFFFF) {
    *this << (WORD)dwCount;
  } else {
    *this << (WORD)0xFFFF << (DWORD)dwCount;
  }
}

// Uses the shortest form that fits, with an all-ones value announcing the next wider one: 5 is the
// byte 05, 300 is FF 2C 01. ReadStringLength undoes this step by step.
void CArchive::WriteStringLength(CArchive& ar, DWORD_PTR nLength, BOOL bUnicode) {
  if (bUnicode) ar << (BYTE)0xFF << (WORD)0xFFFE;
  if (nLength < 0xFF) {
    ar << (BYTE)nLength;
    return;
  }
  ar << (BYTE)0xFF;
  // The limit is 0xFFFE and not 0xFFFF because the word FFFE after FF announces UTF-16 text.
  if (nLength < 0xFFFE) {
    ar << (WORD)nLength;
    return;
  }
  ar << (WORD)0xFFFF;
  if (nLength < 0xFFFFFFFF) {
    ar << (DWORD)nLength;
    return;
  }
  ar << (DWORD)0xFFFFFFFF << (ULONGLONG)nLength;
}

DWORD_PTR CArchive::ReadStringLength(CArchive& ar, int& nCharSize) {
  nCharSize = 1;
  BYTE bLength = 0;
  ar >> bLength;
  if (bLength < 0xFF) return bLength;
  WORD wLength = 0;
  ar >> wLength;
  if (wLength == 0xFFFE) {
    // UTF-16 text follows; its length starts over in the same scheme.
    nCharSize = 2;
    ar >> bLength;
    if (bLength < 0xFF) return bLength;
    ar >> wLength;
  }
  if (wLength < 0xFFFF) return wLength;
  DWORD dwLength = 0;
  ar >> dwLength;
  if (dwLength < 0xFFFFFFFF) return dwLength;
  ULONGLONG qwLength = 0;
  ar >> qwLength;
  return (DWORD_PTR)qwLength;
}

CArchive& operator<<(CArchive& ar, const CString& str) {
  CArchive::WriteStringLength(ar, (DWORD_PTR)str.GetLength(), FALSE);
  ar.Write((LPCSTR)str, (UINT)str.GetLength());
  return ar;
}

CArchive& operator<<(CArchive& ar, LPCSTR lpsz) {
  // A null pointer is stored as an empty string; Write returns on zero bytes before touching it.
  UINT n = lpsz ? (UINT)std::strlen(lpsz) : 0;
  CArchive::WriteStringLength(ar, n, FALSE);
  ar.Write(lpsz, n);
  return ar;
}

CArchive& operator>>(CArchive& ar, CString& str) {
  int nCharSize = 1;
  // The length counts characters, so UTF-16 text needs twice as many bytes; the product is formed
  // in 64 bits.
  ULONGLONG nBytes = (ULONGLONG)CArchive::ReadStringLength(ar, nCharSize) * (ULONGLONG)nCharSize;
  std::string bytes;
  while (bytes.size() < nBytes) {
    ULONGLONG left = nBytes - bytes.size();
    UINT piece = left < kStringPiece ? (UINT)left : kStringPiece;
    size_t old = bytes.size();
    bytes.resize(old + piece);
    if (ar.Read(&bytes[old], piece) != piece)
      AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  }
  if (nCharSize == 2) bytes = platform::Utf8ToGbk(Utf16ToUtf8(bytes));
  str.SetString(bytes.data(), (int)bytes.size());
  return ar;
}

// Writes the bare characters with neither length nor terminator. ReadString finds the end by the
// line break, so the caller has to include one.
void CArchive::WriteString(LPCSTR lpsz) {
  if (lpsz) Write(lpsz, (UINT)std::strlen(lpsz));
}

// lpsz needs room for one byte more than the limit, for the terminator. With nMax 5, "hello"
// followed by a line end returns "hello" and leaves the line end, so the next call returns an
// empty string.
LPSTR CArchive::ReadString(LPSTR lpsz, UINT nMax) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  // A negative count (as an int) keeps the line end.
  bool keepNewline = (int)nMax < 0;
  UINT nStop = keepNewline ? (UINT)(-(int)nMax) : nMax;
  UINT nRead = 0;
  bool sawAny = false;
  BYTE ch = 0;
  while (nRead < nStop && PeekByte(ch)) {
    ++m_nCur;
    sawAny = true;
    if (ch == '\n' || ch == '\r') {
      // CR LF is one line end; a lone CR ends the line without eating what follows.
      BYTE next = 0;
      if (ch == '\r' && PeekByte(next) && next == '\n') ++m_nCur;
      if (keepNewline) lpsz[nRead++] = '\n';
      break;
    }
    lpsz[nRead++] = (char)ch;
  }
  // Null means the data had ended; an empty line has consumed its line end and returns "".
  if (!sawAny && nStop > 0) return nullptr;
  lpsz[nRead] = '\0';
  return lpsz;
}

BOOL CArchive::ReadString(CString& rString) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  std::string line;
  bool sawAny = false;
  BYTE ch = 0;
  while (PeekByte(ch)) {
    ++m_nCur;
    sawAny = true;
    if (ch == '\n') break;
    if (ch == '\r') {
      BYTE next = 0;
      if (PeekByte(next) && next == '\n') ++m_nCur;
      break;
    }
    line += (char)ch;
  }
  rString.SetString(line.data(), (int)line.size());
  // TRUE for an empty line as well, so a loop on the result stops at the end of the data and not
  // at a blank line.
  return sawAny;
}

// ---- classes and objects

UINT CArchive::GetObjectSchema() {
  // The schema can be fetched once for each object; a further call gets (UINT)-1.
  UINT nResult = m_nObjectSchema;
  m_nObjectSchema = (UINT)-1;
  return nResult;
}

void CArchive::CheckCount() {
  if (m_nMapCount >= nMaxMapCount) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
}

// Gives an index to an object that does not pass through WriteObject. Storing and loading must
// call it at matching points, or later back-references name the wrong entry. A pointer already
// mapped keeps its index when storing.
void CArchive::MapObject(const CObject* pOb) {
  if (IsStoring()) {
    if (pOb && m_storeMap.find(pOb) == m_storeMap.end()) {
      CheckCount();
      m_storeMap[pOb] = m_nMapCount++;
    }
  } else if (pOb) {
    CheckCount();
    m_loadArray.push_back({const_cast<CObject*>(pOb), false});
    ++m_nMapCount;
  }
}

void CArchive::SetStoreParams(UINT nHashSize, UINT) {
  if (IsStoring()) m_storeMap.reserve(nHashSize);
}

void CArchive::SetLoadParams(UINT nGrowBy) {
  if (IsLoading()) m_loadArray.reserve(m_loadArray.size() + nGrowBy);
}

// A class or object written before goes out as its index: a WORD (with 0x8000 for a class), or
// 0x7FFF and a DWORD (with 0x80000000 for a class) once indices pass 0x7FFE.
BOOL CArchive::WriteBackReference(const void* p, DWORD dwClassBit) {
  // A class with index 5 goes out as 0x8005 and an object with index 5 as 0x0005. From 0x7FFF on,
  // the WORD would collide with the big tag, hence the longer form.
  auto it = m_storeMap.find(p);
  if (it == m_storeMap.end()) return FALSE;
  DWORD nIndex = it->second;
  if (nIndex < wBigObjectTag)
    *this << (WORD)((dwClassBit >> 16) | nIndex);
  else
    *this << wBigObjectTag << (DWORD)(dwClassBit | nIndex);
  return TRUE;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
  if (pClassRef == nullptr || pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  if (WriteBackReference(pClassRef, dwBigClassTag)) return;
  *this << wNewClassTag;
  pClassRef->Store(*this);
  CheckCount();
  // The class takes its number after its description is written and before its object's, as in
  // ReadClass and ReadObject. The first object of an archive thus gets index 2, behind its class
  // at 1.
  m_storeMap[pClassRef] = m_nMapCount++;
}

void CArchive::WriteObject(const CObject* pOb) {
  if (pOb == nullptr) {
    *this << wNullTag;
    return;
  }
  if (WriteBackReference(pOb, 0)) return;
  WriteClass(pOb->GetRuntimeClass());
  CheckCount();
  // Entered before Serialize, so an object that refers back to itself, directly or through others,
  // is stored as a back-reference instead of recursing without end.
  m_storeMap[pOb] = m_nMapCount++;
  const_cast<CObject*>(pOb)->Serialize(*this);
}

// Reads a tag and returns the class it introduces. An object reference instead gives null with its
// index in pObTag, which ReadObject resolves; a caller passing no pObTag gets an exception for it.
CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
  if (pClassRefRequested && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  WORD wTag = 0;
  DWORD obTag = 0;
  *this >> wTag;
  if (wTag == wBigObjectTag)
    *this >> obTag;
  else
    obTag = ((DWORD)(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

  // A short tag has been widened to the big form by now: 0x8005 is 0x80000005. The new-class tag
  // 0xFFFF becomes 0x80007FFF, which also has the class bit and passes.
  if (!(obTag & dwBigClassTag)) {
    // An object reference where a class was expected.
    if (pObTag == nullptr) AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    *pObTag = obTag;
    return nullptr;
  }

  CRuntimeClass* pClassRef = nullptr;
  UINT nSchema = 0;
  if (wTag == wNewClassTag) {
    pClassRef = CRuntimeClass::Load(*this, &nSchema);
    // A file may only make objects of serialisable classes.
    if (pClassRef == nullptr || pClassRef->m_wSchema == 0xFFFF)
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
      // Only a versionable class reads a schema other than its own.
      if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
        AfxThrowArchiveException(CArchiveException::badSchema, m_strFileName);
      // Later back-references to this class carry no schema number, so a differing one is
      // remembered for them.
      m_schemaMap[pClassRef] = nSchema;
    }
    CheckCount();
    m_loadArray.push_back({pClassRef, true});
    ++m_nMapCount;
  } else {
    DWORD nClassIndex = obTag & ~dwBigClassTag;
    // The index must name a class read before, never an object.
    if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].pointer);
    auto it = m_schemaMap.find(pClassRef);
    nSchema = it != m_schemaMap.end() ? it->second : (pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA);
  }

  if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
    AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
  if (pSchema)
    *pSchema = nSchema;
  else
    m_nObjectSchema = nSchema;
  if (pObTag) *pObTag = obTag;
  return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef) {
  if (IsStoring())
    WriteClass(pClassRef);
  else
    ReadClass(pClassRef, &m_nObjectSchema);
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
  if (pClassRefRequested && pClassRefRequested->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();
  UINT nSchema = 0;
  DWORD obTag = 0;
  CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

  // Index 0 leads to the null entry made in Init, which is how a stored null pointer comes back as
  // null.
  if (pClassRef == nullptr) {
    // A back-reference: it must name an object read before, never a class.
    if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
      AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    CObject* pOb = static_cast<CObject*>(m_loadArray[obTag].pointer);
    if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
      AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    return pOb;
  }

  CObject* pOb = pClassRef->CreateObject();
  if (pOb == nullptr) AfxThrowMemoryException();
  CheckCount();
  size_t slot = m_loadArray.size();
  // Takes its index before Serialize, in step with WriteObject, so references from inside the
  // object to itself resolve.
  m_loadArray.push_back({pOb, false});
  ++m_nMapCount;
  // Nested objects set m_nObjectSchema too; saving it lets the outer object continue with its own
  // value.
  UINT nSchemaSave = m_nObjectSchema;
  m_nObjectSchema = nSchema;
  try {
    pOb->Serialize(*this);
  } catch (...) {
    // Nobody receives a half-read object: free it and forget it.
    m_loadArray[slot].pointer = nullptr;
    delete pOb;
    m_nObjectSchema = nSchemaSave;
    throw;
  }
  m_nObjectSchema = nSchemaSave;
  return pOb;
}

// nMark is a position in m_loadArray; entries before it are not considered.
BOOL CArchive::IsLoadedSince(const CObject* pOb, size_t nMark) const {
  if (pOb == nullptr) return FALSE;
  for (size_t i = nMark; i < m_loadArray.size(); ++i)
    if (!m_loadArray[i].isClass && m_loadArray[i].pointer == pOb) return TRUE;
  return FALSE;
}

BOOL CArchive::ForgetLoadedSince(const CObject* pOb, size_t nMark) {
  if (pOb == nullptr) return FALSE;
  BOOL found = FALSE;
  for (size_t i = nMark; i < m_loadArray.size(); ++i)
    if (!m_loadArray[i].isClass && m_loadArray[i].pointer == pOb) {
      // The entry is emptied but not removed, because removal would shift the later indices. A
      // back-reference to it then yields null.
      m_loadArray[i].pointer = nullptr;
      found = TRUE;
    }
  return found;
}

CObject* AfxReadObjectFromArchive(CArchive& ar, const CRuntimeClass* pClass) { return ar.ReadObject(pClass); }

void CRuntimeClass::Store(CArchive& ar) const {
  // The name goes out with its length and no terminator; the schema is cut to its low 16 bits.
  WORD nLen = (WORD)std::strlen(m_lpszClassName);
  ar << (WORD)m_wSchema << nLen;
  ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum) {
  WORD wSchema = 0, nLen = 0;
  ar >> wSchema >> nLen;
  if (pwSchemaNum) *pwSchemaNum = wSchema;
  // Class names are short; a longer one is a damaged archive, not a class to look for.
  char szClassName[64];
  // The buffer holds 63 characters and the terminator. A longer or truncated name gives null,
  // which ReadClass turns into a badClass exception.
  if (nLen >= sizeof(szClassName) || ar.Read(szClassName, nLen) != nLen) return nullptr;
  szClassName[nLen] = '\0';
  return FromName(szClassName);
}

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
  ar.WriteObject(pOb);
  return ar;
}

CArchive& operator>>(CArchive& ar, CObject*& pOb) {
  // No class is requested, so an object of any serialisable class is accepted and the caller has
  // to check its type.
  pOb = ar.ReadObject(nullptr);
  return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
  pOb = ar.ReadObject(nullptr);
  return ar;
}

namespace {
template <class T>
CArchive& WriteRaw(CArchive& ar, const T& value) {
  // The memory image of the struct is the file format, so field sizes and order must not change.
  ar.Write(&value, sizeof(T));
  return ar;
}
template <class T>
CArchive& ReadRaw(CArchive& ar, T& value) {
  // Read reports a shortage only by its count, so a half-filled value is refused here.
  if (ar.Read(&value, sizeof(T)) != sizeof(T))
    AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
  return ar;
}
}  // namespace

CArchive& operator<<(CArchive& ar, const POINT& pt) { return WriteRaw(ar, pt); }
CArchive& operator>>(CArchive& ar, POINT& pt) { return ReadRaw(ar, pt); }
CArchive& operator<<(CArchive& ar, const SIZE& size) { return WriteRaw(ar, size); }
CArchive& operator>>(CArchive& ar, SIZE& size) { return ReadRaw(ar, size); }
CArchive& operator<<(CArchive& ar, const RECT& rect) { return WriteRaw(ar, rect); }
CArchive& operator>>(CArchive& ar, RECT& rect) { return ReadRaw(ar, rect); }
