#pragma once
#include "mfc/Afx.h"

// Many whole-file writes with one flush: while a batch is open on this thread, WriteFileWhole
// still writes and renames each file whole but leaves the flush to the batch, which flushes the
// folder's file system once at Commit. A crash before Commit may lose the newest contents of the
// batch's files, so a batch suits a tree that marks itself complete only after Commit.
class CWholeFileBatch {
 public:
  explicit CWholeFileBatch(LPCSTR folder);
  ~CWholeFileBatch();  // commits what Commit has not
  CWholeFileBatch(const CWholeFileBatch&) = delete;
  CWholeFileBatch& operator=(const CWholeFileBatch&) = delete;
  // FALSE with the last error set when the flush failed.
  BOOL Commit();

 private:
  CString m_folder;
  bool m_open = true;
};
