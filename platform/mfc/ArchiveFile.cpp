/*
 * Connects an archive to a CFile: an adapter forwards stream calls to the file, and the archive
 * owns that adapter but not the file.
 */
#include "mfc/Archive.h"
#include "mfc/File.h"

namespace {

// An archive's bytes in a CFile; unused read-ahead is given back by seeking.
class CFileArchiveStream : public CArchiveStream {
 public:
  explicit CFileArchiveStream(CFile* pFile) : m_pFile(pFile) {}
  UINT Read(void* lpBuf, UINT nCount) override { return m_pFile->Read(lpBuf, nCount); }
  void Write(const void* lpBuf, UINT nCount) override { m_pFile->Write(lpBuf, nCount); }
  // Widened before negating: 10 becomes -10, where negating the unsigned count would wrap to
  // 4294967286.
  void Unread(UINT nCount) override { m_pFile->Seek(-(LONGLONG)nCount, CFile::current); }
  CString GetName() const override { return m_pFile->GetFilePath(); }

 private:
  CFile* m_pFile;
};

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_ownStream(pFile ? new CFileArchiveStream(pFile) : nullptr), m_pStream(m_ownStream.get()) {
  Init(nMode, nBufSize, lpBuf);
}
