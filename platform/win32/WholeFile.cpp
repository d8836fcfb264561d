/*
 * Moves complete files between disk and strings through raw descriptors, and sets a Windows last
 * error on each false return. Reading appends chunks until end of file. Replacing resolves links,
 * fills a temporary file beside the target through WriteAll, then renames it into place, so the
 * target's name refers to either the old contents or the new.
 */
#include "win32/WholeFile.h"

#include "win32/ErrorApi.h"
#include "win32/FileApi.h"
#include "win32/FolderNames.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // write may take fewer bytes than asked, so each pass resumes at the offset already reached.
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(WindowsErrorFromErrno(errno));
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      int err = errno;
      close(fd);
      SetLastError(WindowsErrorFromErrno(err));
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool ReplaceWholeFile(const std::string& path, const std::string& data) {
  std::string target = path;
  // realpath fails for a file that does not exist yet; the given path is then used as it stands.
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    free(real);
  }
  struct stat old {};
  bool existed = stat(target.c_str(), &old) == 0;
  // The read-only attribute is the owner's write bit, honoured even when running as root.
  if (existed && !(old.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  mode_t mode = existed ? (old.st_mode & 07777) : 0644;
  std::string temp = target + ".~" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    SetLastError(WindowsErrorFromErrno(errno));
    return false;
  }
  NoteNameMade(temp);
  // The umask trims the mode passed to open, so an existing file's exact bits are set again here.
  if (existed) fchmod(fd, mode);
  bool ok = WriteAll(fd, data);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  NoteNameGone(temp);
  if (ok) NoteNameMade(target);
  if (!ok) {
    unlink(temp.c_str());
    SetLastError(WindowsErrorFromErrno(err));
  }
  return ok;
}

}  // namespace platform
