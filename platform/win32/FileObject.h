#pragma once
// The kernel object behind a file handle, and the process's table of open files by which sharing
// modes are enforced between handles, as Windows does. Internal to the layer.
#include "win32/HandleTable.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

class FileObject final : public KernelObject {
public:
  FileObject(int fd, const struct stat& st, DWORD access, DWORD share, std::string linuxPath, bool deleteOnClose);
  ~FileObject() override;

  int fd() const { return m_fd; }
  bool canRead() const;
  bool canWrite() const;
  const std::string& linuxPath() const { return m_linuxPath; }
  // A regular file's read returns fewer bytes than asked only at its end.
  bool isRegular() const { return m_regular; }

  // Registers the open with the sharing table; false when an earlier open forbids it.
  bool Admit();

private:
  int m_fd;
  dev_t m_dev;
  ino_t m_ino;
  DWORD m_access;
  DWORD m_share;
  std::string m_linuxPath;
  bool m_deleteOnClose;
  bool m_regular;
  bool m_admitted = false;
};

// The three Windows times of a file, from its descriptor when fd >= 0, else from its path.
// Linux has no settable creation time: one set through SetFileTime is kept beside the file (an
// extended attribute); otherwise the birth time serves, or the last write time where there is none.
void FileTimesOf(int fd, const std::string& linuxPath, const struct stat& st, FILETIME* created,
                 FILETIME* accessed, FILETIME* written);
bool SetCreationTime(int fd, const FILETIME& created);
// The creation time kept beside the file by SetCreationTime; false when it has none.
bool KeptCreationTime(int fd, const std::string& linuxPath, FILETIME* created);

// Whether the file (by its Linux path) is open in a way that forbids deleting or renaming it.
bool OpenWithoutDeleteSharing(const std::string& linuxPath);

}  // namespace platform
