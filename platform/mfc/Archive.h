#pragma once
// CArchive: the class library's binary stream over a CFile, byte for byte the format of the
// class library it stands in for: little-endian scalars, escaped counts and string lengths, and
// object graphs with class tags written once and back-references after.
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "mfc/Exceptions.h"
#include "mfc/Object.h"
#include "mfc/String.h"

class CFile;
class CDocument;

// Where an archive's bytes come from and go to: a CFile, or a test's own byte source.
class CArchiveStream {
 public:
  virtual ~CArchiveStream() = default;
  // Fewer bytes than asked only at the end of the data.
  virtual UINT Read(void* lpBuf, UINT nCount) = 0;
  virtual void Write(const void* lpBuf, UINT nCount) = 0;
  // Steps back over bytes read ahead into the buffer but never used.
  virtual void Unread(UINT nCount) = 0;
  virtual CString GetName() const = 0;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  // The stream must outlive the archive.
  CArchive(CArchiveStream* pStream, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return (m_nMode & load) != 0; }
  BOOL IsStoring() const { return (m_nMode & load) == 0; }
  BOOL IsByteSwapping() const { return FALSE; }
  BOOL IsBufferEmpty() const { return m_nCur == m_nMax; }
  CFile* GetFile() const { return m_pFile; }

  // Schema of the object being read; reading it resets it to (UINT)-1.
  UINT GetObjectSchema();
  void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

  // Raw bytes. Read returns fewer than asked at the end of the file.
  UINT Read(void* lpBuf, UINT nMax);
  void Write(const void* lpBuf, UINT nMax);
  // Storing: writes the buffer to the file. Loading: gives the unread buffered bytes back.
  void Flush();
  void Close();
  void Abort();

  // Text lines: WriteString writes the bytes as they are; ReadString stops at CR LF, LF or CR.
  void WriteString(LPCSTR lpsz);
  LPSTR ReadString(LPSTR lpsz, UINT nMax);
  BOOL ReadString(CString& rString);

  // Counts: WORD below 0xFFFF, else 0xFFFF + DWORD.
  DWORD_PTR ReadCount();
  void WriteCount(DWORD_PTR dwCount);

  // Objects and classes.
  CObject* ReadObject(const CRuntimeClass* pClass);
  void WriteObject(const CObject* pOb);
  CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                           DWORD* pObTag = nullptr);
  void WriteClass(const CRuntimeClass* pClassRef);
  void SerializeClass(const CRuntimeClass* pClassRef);
  // Makes an object known, so later references to it become back-references.
  void MapObject(const CObject* pOb);
  void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
  void SetLoadParams(UINT nGrowBy = 1024);
  // Loading: a mark of the objects read so far, and whether an object was created after a mark
  // (not a back-reference to an older one). A collection whose load fails frees what it created.
  size_t GetLoadMark() const { return m_loadArray.size(); }
  BOOL IsLoadedSince(const CObject* pOb, size_t nMark) const;
  // Like IsLoadedSince, and forgets the object when it was: its deleter then deletes it once,
  // however many places of a collection refer to it.
  BOOL ForgetLoadedSince(const CObject* pOb, size_t nMark);

  // String lengths: byte below 0xFF; FF + WORD below 0xFFFE; FF FFFF + DWORD. Reading also
  // accepts the FF FEFF marker of a UTF-16 string and reports 2-byte characters.
  static void WriteStringLength(CArchive& ar, DWORD_PTR nLength, BOOL bUnicode);
  static DWORD_PTR ReadStringLength(CArchive& ar, int& nCharSize);

  CArchive& operator<<(BYTE by) { return WriteScalar(by); }
  CArchive& operator<<(char ch) { return WriteScalar(ch); }
  CArchive& operator<<(signed char ch) { return WriteScalar(ch); }
  CArchive& operator<<(bool b) { return WriteScalar((BYTE)(b ? 1 : 0)); }
  CArchive& operator<<(WORD w) { return WriteScalar(w); }
  CArchive& operator<<(short w) { return WriteScalar(w); }
  CArchive& operator<<(int l) { return WriteScalar(l); }
  CArchive& operator<<(unsigned int dw) { return WriteScalar(dw); }
  CArchive& operator<<(long l) { return WriteScalar(l); }
  CArchive& operator<<(unsigned long dw) { return WriteScalar(dw); }
  CArchive& operator<<(long long l) { return WriteScalar(l); }
  CArchive& operator<<(unsigned long long dw) { return WriteScalar(dw); }
  CArchive& operator<<(float f) { return WriteScalar(f); }
  CArchive& operator<<(double d) { return WriteScalar(d); }

  CArchive& operator>>(BYTE& by) { return ReadScalar(by); }
  CArchive& operator>>(char& ch) { return ReadScalar(ch); }
  CArchive& operator>>(signed char& ch) { return ReadScalar(ch); }
  CArchive& operator>>(bool& b) {
    BYTE by = 0;
    ReadScalar(by);
    b = by != 0;
    return *this;
  }
  CArchive& operator>>(WORD& w) { return ReadScalar(w); }
  CArchive& operator>>(short& w) { return ReadScalar(w); }
  CArchive& operator>>(int& l) { return ReadScalar(l); }
  CArchive& operator>>(unsigned int& dw) { return ReadScalar(dw); }
  CArchive& operator>>(long& l) { return ReadScalar(l); }
  CArchive& operator>>(unsigned long& dw) { return ReadScalar(dw); }
  CArchive& operator>>(long long& l) { return ReadScalar(l); }
  CArchive& operator>>(unsigned long long& dw) { return ReadScalar(dw); }
  CArchive& operator>>(float& f) { return ReadScalar(f); }
  CArchive& operator>>(double& d) { return ReadScalar(d); }

  CDocument* m_pDocument = nullptr;
  CString m_strFileName;

 private:
  template <class T>
  CArchive& WriteScalar(T value) {
    static_assert(sizeof(T) <= 8);
    if (!IsStoring()) AfxThrowArchiveException(CArchiveException::readOnly, m_strFileName);
    if (m_nMax - m_nCur < sizeof(T)) FlushBuffer();
    std::memcpy(m_pBuf + m_nCur, &value, sizeof(T));
    m_nCur += sizeof(T);
    return *this;
  }
  template <class T>
  CArchive& ReadScalar(T& value) {
    if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly, m_strFileName);
    if (m_nMax - m_nCur < sizeof(T)) FillBuffer(sizeof(T));
    std::memcpy(&value, m_pBuf + m_nCur, sizeof(T));
    m_nCur += sizeof(T);
    return *this;
  }
  void FlushBuffer();
  // Makes at least nBytes available in the buffer, or throws the end-of-file exception.
  void FillBuffer(UINT nBytes);
  BOOL PeekByte(BYTE& by);
  BOOL WriteBackReference(const void* p, DWORD dwClassBit);
  void CheckCount();

  // A slot of the load table: what an index read from the archive stands for.
  struct LoadedEntry {
    void* pointer;
    bool isClass;
  };

  void Init(UINT nMode, int nBufSize, void* lpBuf);

  CFile* m_pFile = nullptr;
  std::unique_ptr<CArchiveStream> m_ownStream;  // the adapter of m_pFile
  CArchiveStream* m_pStream = nullptr;          // null once closed
  UINT m_nMode = 0;
  std::vector<BYTE> m_ownBuffer;
  BYTE* m_pBuf = nullptr;
  UINT m_nBufSize = 0;
  UINT m_nCur = 0;  // next byte to read or write
  UINT m_nMax = 0;  // loading: end of valid bytes; storing: end of the buffer
  UINT m_nObjectSchema = (UINT)-1;
  DWORD m_nMapCount = 0;
  std::unordered_map<const void*, DWORD> m_storeMap;
  std::vector<LoadedEntry> m_loadArray;
  std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
};

CArchive& operator<<(CArchive& ar, const CString& str);
CArchive& operator>>(CArchive& ar, CString& str);
// A literal goes out as the string it spells, not as a pointer turned into a bool.
CArchive& operator<<(CArchive& ar, LPCSTR lpsz);
CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
CArchive& operator<<(CArchive& ar, const POINT& pt);
CArchive& operator>>(CArchive& ar, POINT& pt);
CArchive& operator<<(CArchive& ar, const SIZE& size);
CArchive& operator>>(CArchive& ar, SIZE& size);
CArchive& operator<<(CArchive& ar, const RECT& rect);
CArchive& operator>>(CArchive& ar, RECT& rect);
