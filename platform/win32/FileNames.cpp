/*
 * Carries out Windows file name requests on Linux: attributes, folders, deleting, moving, copying,
 * temporary names and path queries. Most calls first turn their path into a ResolvedPath, through
 * Resolve when the target may be absent and ResolveExisting when it must be there; if that fails,
 * the last error is already set. Calls that add or remove a name tell the folder listings
 * afterwards through NoteNameMade and NoteNameGone, so a kept listing follows the program's own
 * changes.
 */
#include "win32/FileApi.h"

#include "win32/Clock.h"
#include "win32/FileObject.h"
#include "win32/FolderNames.h"
#include "win32/Paths.h"
#include "win32/TextCodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace platform;

namespace {

// A path that does not exist is still a success here; callers look at out.exists and
// out.parentExists. A null path or one that cannot be resolved fails.
bool Resolve(LPCSTR path, ResolvedPath& out) {
  DWORD error;
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!ResolvePath(path, out, error)) {
    SetLastError(error);
    return false;
  }
  return true;
}

bool ResolveExisting(LPCSTR path, ResolvedPath& out) {
  if (!Resolve(path, out))
    return false;
  if (!out.exists) {
    SetLastError(MissingPathError(out));
    return false;
  }
  return true;
}

// The API's rule for returned strings: the length without the terminator, or, when the buffer
// is too small, the size it needs with the terminator.
DWORD CopyOut(const std::string& s, LPSTR buffer, DWORD size) {
  // The size must leave room for the terminator: "Z:\" needs 4, so a size of 3 returns 4 and
  // writes nothing, while a size of 4 returns 3.
  if (!buffer || size <= s.size())
    return (DWORD)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (DWORD)s.size();
}

// Takes the errno value as an argument because a cleanup call, such as close, may change errno
// before the error is reported.
bool Fail(int err) {
  SetLastError(WindowsErrorFromErrno(err));
  return false;
}

// Copies the bytes, permission bits and last write time of one file onto another path. The copy
// is made beside the target and put in its place whole, so a failed or killed copy leaves the
// old file as it was.
bool CopyContents(const std::string& from, const std::string& to, bool failIfExists) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return Fail(errno);
  struct stat st;
  fstat(in, &st);
  // Being in the target's own folder keeps the temporary file on the same filesystem, which link
  // and rename need. The process id keeps two processes copying to one target apart.
  const std::string temp = to + ".~" + std::to_string(getpid());
  int out = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    int e = errno;
    close(in);
    return Fail(e);
  }
  NoteNameMade(temp);
  char buf[65536];
  bool ok = true;
  int err = 0;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = n == 0;
      err = errno;
      break;
    }
    // A write may take fewer bytes than offered: if 40000 of 65536 are taken, the next round
    // writes the remaining 25536.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(out, buf + off, n - off);
      if (w < 0 && errno == EINTR)
        continue;
      if (w < 0) {
        ok = false;
        err = errno;
        break;
      }
      off += w;
    }
    if (!ok)
      break;
  }
  // Set after the last write, since writing would move the last write time on to the present.
  timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(out, times);
  // The mode given to open is cut down by the umask, so the source's permission bits are set
  // outright here.
  fchmod(out, st.st_mode & 07777);
  close(in);
  // Closing can report a write error held back until then, so it must succeed before the copy
  // takes the target's name. An earlier error is kept, being the cause.
  if (close(out) != 0 && ok) {
    ok = false;
    err = errno;
  }
  // link() refuses an existing name where rename() would replace it.
  if (ok && (failIfExists ? link(temp.c_str(), to.c_str()) : rename(temp.c_str(), to.c_str())) != 0) {
    ok = false;
    err = errno;
  }
  unlink(temp.c_str());  // after a link, or after a failure; a renamed temp is gone already
  NoteNameGone(temp);
  if (!ok) {
    // link reports this when the target appeared after the caller's own check, so failIfExists
    // holds even then.
    if (err == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    return Fail(err);
  }
  NoteNameMade(to);
  return true;
}

}  // namespace

DWORD GetFileAttributes(LPCSTR lpFileName) {
  ResolvedPath p;
  if (!ResolveExisting(lpFileName, p))
    return INVALID_FILE_ATTRIBUTES;
  return AttributesOfLinuxPath(p.linuxPath);
}

BOOL GetFileAttributesEx(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation) {
  if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ResolvedPath p;
  if (!ResolveExisting(lpFileName, p))
    return FALSE;
  struct stat st;
  if (stat(p.linuxPath.c_str(), &st) != 0)
    return Fail(errno);
  auto* data = (WIN32_FILE_ATTRIBUTE_DATA*)lpFileInformation;
  data->dwFileAttributes = AttributesOfLinuxPath(p.linuxPath);
  FileTimesOf(-1, p.linuxPath, st, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
  // The size is split into two 32-bit halves: 5 GiB, or 5368709120 bytes, gives a high part of 1
  // and a low part of 1073741824.
  data->nFileSizeHigh = (DWORD)(size >> 32);
  data->nFileSizeLow = (DWORD)size;
  return TRUE;
}

BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes) {
  ResolvedPath p;
  if (!ResolveExisting(lpFileName, p))
    return FALSE;
  struct stat st;
  if (stat(p.linuxPath.c_str(), &st) != 0)
    return Fail(errno);
  // Only the read-only attribute has a home on Linux: the write bits.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only clears the write bit for owner, group and others, but clearing it gives
  // write back to the owner alone: 0664 becomes 0444, and then 0644.
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (chmod(p.linuxPath.c_str(), mode) != 0)
    return Fail(errno);
  return TRUE;
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  ResolvedPath p;
  if (!Resolve(lpPathName, p))
    return FALSE;
  if (p.exists) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (!p.parentExists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (mkdir(p.linuxPath.c_str(), 0777) != 0)
    return Fail(errno);
  NoteNameMade(p.linuxPath);
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR lpPathName) {
  ResolvedPath p;
  if (!ResolveExisting(lpPathName, p))
    return FALSE;
  if (!p.isDirectory) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (rmdir(p.linuxPath.c_str()) != 0)
    return Fail(errno);
  NoteNameGone(p.linuxPath);
  return TRUE;
}

BOOL DeleteFile(LPCSTR lpFileName) {
  ResolvedPath p;
  if (!ResolveExisting(lpFileName, p))
    return FALSE;
  // On Linux the folder's permissions, not the file's own mode, decide whether unlink works, so
  // the read-only rule has to be enforced here.
  if (p.isDirectory || (AttributesOfLinuxPath(p.linuxPath) & FILE_ATTRIBUTE_READONLY)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // unlink would also succeed on an open file, so the sharing rule is checked first against this
  // process's table of open files.
  if (OpenWithoutDeleteSharing(p.linuxPath)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(p.linuxPath.c_str()) != 0)
    return Fail(errno);
  NoteNameGone(p.linuxPath);
  return TRUE;
}

// Tries a rename first and copies only when the paths lie on different filesystems. The target is
// checked beforehand because rename replaces an existing file without asking.
BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
  ResolvedPath from, to;
  if (!ResolveExisting(lpExistingFileName, from) || !Resolve(lpNewFileName, to))
    return FALSE;
  if (OpenWithoutDeleteSharing(from.linuxPath)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  std::string target = to.linuxPath;
  if (to.exists) {
    struct stat a, b;
    bool same = stat(from.linuxPath.c_str(), &a) == 0 && stat(to.linuxPath.c_str(), &b) == 0 &&
                a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (same) {
      // A change of case only: the file takes the new spelling.
      std::string spelled = GbkToUtf8(std::string_view(to.windowsPath).substr(FileNameOffset(to.windowsPath)));
      // The folder part stays as found on disk and only the last name takes the requested
      // spelling, so moving "a.txt" to "A.txt" is a rename, not a clash with an existing file.
      target = to.linuxPath.substr(0, to.linuxPath.rfind('/') + 1) + spelled;
    } else {
      if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      if (to.isDirectory || (AttributesOfLinuxPath(to.linuxPath) & FILE_ATTRIBUTE_READONLY) ||
          OpenWithoutDeleteSharing(to.linuxPath)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
    }
  } else if (!to.parentExists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (rename(from.linuxPath.c_str(), target.c_str()) == 0) {
    NoteNameGone(from.linuxPath);
    NoteNameMade(target);
    return TRUE;
  }
  if (errno != EXDEV)
    return Fail(errno);
  // CopyContents handles a single file, so a folder is refused here even when copying is allowed.
  if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || from.isDirectory) {
    SetLastError(ERROR_NOT_SAME_DEVICE);
    return FALSE;
  }
  if (!CopyContents(from.linuxPath, target, false))
    return FALSE;
  // A source that cannot be removed does not fail the move: the copy is complete, and both files
  // remain.
  if (unlink(from.linuxPath.c_str()) == 0)
    NoteNameGone(from.linuxPath);
  return TRUE;
}

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
  return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  ResolvedPath from, to;
  if (!ResolveExisting(lpExistingFileName, from) || !Resolve(lpNewFileName, to))
    return FALSE;
  if (from.isDirectory) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (to.exists) {
    // This refuses early, before any bytes are copied; a target that appears later is caught by
    // link in CopyContents.
    if (bFailIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    if (to.isDirectory || (AttributesOfLinuxPath(to.linuxPath) & FILE_ATTRIBUTE_READONLY)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    struct stat a, b;
    if (stat(from.linuxPath.c_str(), &a) == 0 && stat(to.linuxPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
      SetLastError(ERROR_SHARING_VIOLATION);  // copying a file onto itself would empty it
      return FALSE;
    }
  } else if (!to.parentExists) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return CopyContents(from.linuxPath, to.linuxPath, bFailIfExists) ? TRUE : FALSE;
}

DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer) { return CopyOut(TempFilesFolder(), lpBuffer, nBufferLength); }

// With a nonzero uUnique it only builds the name and neither checks nor creates the file. With
// zero it looks for a free number and leaves an empty file there, which reserves the name for the
// caller.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string folder(lpPathName);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
    folder += '\\';
  std::string prefix(lpPrefixString ? lpPrefixString : "");
  prefix = prefix.substr(0, 3);
  // Only the low 16 bits and three prefix bytes are used: prefix "abcd" with 0x12345 gives
  // "abc2345.TMP".
  auto nameFor = [&](UINT n) {
    char hex[8];
    snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return folder + prefix + hex + ".TMP";
  };
  if (uUnique != 0) {
    std::string name = nameFor(uUnique);
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    strcpy(lpTempFileName, name.c_str());
    return uUnique & 0xFFFF;
  }
  ResolvedPath dir;
  if (!ResolveExisting(folder.c_str(), dir))
    return 0;
  UINT start = (UINT)(CurrentClock().MonotonicMs() & 0xFFFF);
  for (UINT i = 0; i < 0xFFFF; ++i) {
    // Runs once through 1 to 65535, wrapping round, and leaves out 0 because a return of 0 means
    // failure. A start of 65534 gives 65535 first and then 1.
    UINT n = (start + i) % 0xFFFF + 1;
    std::string name = nameFor(n);
    // CREATE_NEW tests for the name and takes it in one step, so two callers cannot be given the
    // same file.
    HANDLE h = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
      }
      strcpy(lpTempFileName, name.c_str());
      SetLastError(ERROR_SUCCESS);
      return n;
    }
    // Only a name already taken is worth another number; a different error, such as a folder that
    // cannot be written, would come back each time.
    if (GetLastError() != ERROR_FILE_EXISTS)
      return 0;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer) {
  return CopyOut(CurrentDirectory(), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectory(LPCSTR lpPathName) {
  ResolvedPath p;
  if (!ResolveExisting(lpPathName, p))
    return FALSE;
  if (!p.isDirectory) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  SetCurrentDirectoryPath(p.windowsPath);
  return TRUE;
}

DWORD GetFullPathName(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
  std::string full;
  DWORD error;
  if (!lpFileName || !FullWindowsPath(lpFileName, full, error)) {
    SetLastError(lpFileName ? error : ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD n = CopyOut(full, lpBuffer, nBufferLength);
  // CopyOut returns the bare length only when it has copied the string; a short buffer gives one
  // more. The pointer is therefore set only when it points into text really written, and is null
  // when the path has no last name.
  if (lpFilePart && n == full.size()) {
    size_t at = FileNameOffset(full);
    *lpFilePart = at < full.size() ? lpBuffer + at : nullptr;
  }
  return n;
}

DWORD GetShortPathName(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
  ResolvedPath p;
  if (!ResolveExisting(lpszLongPath, p))
    return 0;
  // Each name becomes its 8.3 form; siblings sharing the first letters are not told apart.
  std::string out = "Z:";
  // The first two characters are the drive, which the result already starts with.
  for (const std::string& name : SplitWindowsPath(std::string_view(p.windowsPath).substr(2)))
    out += "\\" + ShortNameOf(name);
  if (out.size() == 2 || p.windowsPath.back() == '\\')
    out += '\\';
  return CopyOut(out, lpszShortPath, cchBuffer);
}

DWORD GetModuleFileName(HMODULE, LPSTR lpFilename, DWORD nSize) {
  std::string name = ModuleFileName();
  if (!lpFilename || nSize == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A name of 10 characters fits a size of 11 and returns 10. With a size of 10, 9 characters and
  // the terminator are written and 10 is returned, so a result equal to nSize tells the caller the
  // name was cut.
  if (nSize <= name.size()) {
    // Cut to fit, still terminated, and said so.
    memcpy(lpFilename, name.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  memcpy(lpFilename, name.c_str(), name.size() + 1);
  return (DWORD)name.size();
}

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, ULARGE_INTEGER* lpFreeBytesAvailableToCaller,
                        ULARGE_INTEGER* lpTotalNumberOfBytes, ULARGE_INTEGER* lpTotalNumberOfFreeBytes) {
  ResolvedPath p;
  if (!ResolveExisting(lpDirectoryName ? lpDirectoryName : ".", p))
    return FALSE;
  struct statvfs vfs;
  if (statvfs(p.linuxPath.c_str(), &vfs) != 0)
    return Fail(errno);
  // f_bavail leaves out blocks reserved for privileged users, so this can be less than the total
  // free figure below. The block counts are in units of f_frsize, not f_bsize.
  if (lpFreeBytesAvailableToCaller)
    lpFreeBytesAvailableToCaller->QuadPart = (ULONGLONG)vfs.f_bavail * vfs.f_frsize;
  if (lpTotalNumberOfBytes)
    lpTotalNumberOfBytes->QuadPart = (ULONGLONG)vfs.f_blocks * vfs.f_frsize;
  if (lpTotalNumberOfFreeBytes)
    lpTotalNumberOfFreeBytes->QuadPart = (ULONGLONG)vfs.f_bfree * vfs.f_frsize;
  return TRUE;
}
