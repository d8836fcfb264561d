#pragma once
// What every file of the local store shares: the disk lock, whole-file writes that leave either
// the old file or the new one, run-log reports and the profile values the store keeps.
#include "mfc/Afx.h"

// The store's disk lock: one process mutex, made on first use. The installer's worker and the
// savers of the UI thread take it around their writes.
BOOL LockDisk();
void UnlockDisk();

class CDiskLock {
 public:
  CDiskLock() : m_locked(LockDisk()) {}
  ~CDiskLock() { if (m_locked) UnlockDisk(); }
  CDiskLock(const CDiskLock&) = delete;
  CDiskLock& operator=(const CDiskLock&) = delete;

 private:
  BOOL m_locked;
};

// Writes the bytes to "<path>.tmp" and then puts that file in place of `path`; on any failure the
// old file stays as it was and the temporary file is removed.
BOOL WriteFileWhole(LPCSTR path, const void* data, size_t size);
// After a create failed for want of its folder: forgets the folders the store resolved and makes
// this one again.
bool RemakeFolderOf(LPCSTR path);
// Size from the file's status; 0 when it cannot be read.
int GetDataFileSize(LPCSTR path);

// Error lines of the store in the run log.
#define STORE_MODULE "ZaZidiRov"
void ReportStoreError(LPCSTR module, LPCSTR source, int line, LPCSTR description);
// "File:%s, cause:%d, Oserror:%d" of a file exception, reported and deleted.
void ReportFileException(LPCSTR module, LPCSTR source, int line, CFileException* e);
void ReportMemoryException(LPCSTR module, LPCSTR source, int line);
// Reports a file the store refuses to read (cut short or of another kind), or reads in part, once
// per path, reason and process, so a chart that keeps asking does not fill the log.
void ReportRefusedFile(LPCSTR source, int line, LPCSTR path, LPCSTR why);

// Values of the application profile (the application's own, else "Setting\Merowlind.ini").
CString ReadStoreProfileString(LPCSTR section, LPCSTR key, LPCSTR fallback);
int ReadStoreProfileInt(LPCSTR section, LPCSTR key, int fallback);
void WriteStoreProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
void WriteStoreProfileInt(LPCSTR section, LPCSTR key, int value);
