#include "win32/FileApi.h"

#include "win32/FileObject.h"
#include "win32/FolderNames.h"
#include "win32/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

namespace platform {
namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;

struct OpenEntry {
  DWORD access;
  DWORD share;
  const FileObject* owner;
};

struct ShareTable {
  std::mutex lock;
  std::map<std::pair<dev_t, ino_t>, std::vector<OpenEntry>> opens;
};

ShareTable& Shares() {
  static ShareTable* table = new ShareTable;
  return *table;
}

DWORD Rights(DWORD access) {
  DWORD r = 0;
  if (access & kReadRights) r |= FILE_SHARE_READ;
  if (access & kWriteRights) r |= FILE_SHARE_WRITE;
  if (access & (DELETE | GENERIC_ALL)) r |= FILE_SHARE_DELETE;
  return r;
}

enum class Need { Handle, Read, Write };

// The open file behind a handle, with the right the call needs; null with the error set.
std::shared_ptr<FileObject> FileOf(HANDLE h, Need need = Need::Handle) {
  auto f = LookupHandleAs<FileObject>(h);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if ((need == Need::Read && !f->canRead()) || (need == Need::Write && !f->canWrite())) {
    SetLastError(ERROR_ACCESS_DENIED);
    f.reset();
  }
  return f;
}

BOOL FailWithErrno() {
  SetLastError(WindowsErrorFromErrno(errno));
  return FALSE;
}

}  // namespace

FileObject::FileObject(int fd, const struct stat& st, DWORD access, DWORD share, std::string linuxPath,
                       bool deleteOnClose)
    : m_fd(fd), m_dev(st.st_dev), m_ino(st.st_ino), m_access(access), m_share(share),
      m_linuxPath(std::move(linuxPath)), m_deleteOnClose(deleteOnClose), m_regular(S_ISREG(st.st_mode)) {}

FileObject::~FileObject() {
  if (m_admitted) {
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.opens.find({m_dev, m_ino});
    if (it != t.opens.end()) {
      std::erase_if(it->second, [this](const OpenEntry& e) { return e.owner == this; });
      if (it->second.empty())
        t.opens.erase(it);
    }
  }
  if (m_deleteOnClose && unlink(m_linuxPath.c_str()) == 0)
    NoteNameGone(m_linuxPath);
  close(m_fd);
}

bool FileObject::canRead() const { return (m_access & kReadRights) != 0; }
bool FileObject::canWrite() const { return (m_access & kWriteRights) != 0; }

bool FileObject::Admit() {
  DWORD mine = Rights(m_access);
  ShareTable& t = Shares();
  std::lock_guard<std::mutex> guard(t.lock);
  std::vector<OpenEntry>& list = t.opens[{m_dev, m_ino}];
  // An open that asks for no data access (attributes only) is never refused.
  if (mine != 0) {
    for (const OpenEntry& e : list) {
      DWORD theirs = Rights(e.access);
      if ((mine & ~e.share) != 0 || (theirs & ~m_share) != 0)
        return false;
    }
  }
  list.push_back({m_access, m_share, this});
  m_admitted = true;
  return true;
}

bool OpenWithoutDeleteSharing(const std::string& linuxPath) {
  struct stat st;
  if (stat(linuxPath.c_str(), &st) != 0)
    return false;
  ShareTable& t = Shares();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.opens.find({st.st_dev, st.st_ino});
  if (it == t.opens.end())
    return false;
  for (const OpenEntry& e : it->second)
    if (!(e.share & FILE_SHARE_DELETE))
      return true;
  return false;
}

namespace {
constexpr const char* kCreationAttribute = "user.qv.creation_time";
}

void FileTimesOf(int fd, const std::string& linuxPath, const struct stat& st, FILETIME* created,
                 FILETIME* accessed, FILETIME* written) {
  if (accessed)
    *accessed = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (written)
    *written = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (!created)
    return;
  if (KeptCreationTime(fd, linuxPath, created))
    return;
  struct statx sx;
  int r = fd >= 0 ? statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                  : statx(AT_FDCWD, linuxPath.c_str(), 0, STATX_BTIME, &sx);
  if (r == 0 && (sx.stx_mask & STATX_BTIME))
    *created = FileTimeFromUnix(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  else
    *created = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

bool KeptCreationTime(int fd, const std::string& linuxPath, FILETIME* created) {
  FILETIME kept;
  ssize_t n = fd >= 0 ? fgetxattr(fd, kCreationAttribute, &kept, sizeof kept)
                      : getxattr(linuxPath.c_str(), kCreationAttribute, &kept, sizeof kept);
  if (n != (ssize_t)sizeof kept)
    return false;
  *created = kept;
  return true;
}

bool SetCreationTime(int fd, const FILETIME& created) {
  return fsetxattr(fd, kCreationAttribute, &created, sizeof created, 0) == 0;
}

int FileDescriptorOf(HANDLE hFile) {
  auto f = LookupHandleAs<FileObject>(hFile);
  return f ? f->fd() : -1;
}

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  uint64_t t = (uint64_t)(seconds + 11644473600LL) * 10000000ULL + (uint64_t)(nanoseconds / 100);
  return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

int64_t UnixFromFileTime(const FILETIME& ft, long* nanoseconds) {
  uint64_t t = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  if (nanoseconds)
    *nanoseconds = (long)(t % 10000000ULL) * 100;
  return (int64_t)(t / 10000000ULL) - 11644473600LL;
}

DWORD WindowsErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC: case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE: case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY: return ERROR_SHARING_VIOLATION;
    default: return ERROR_ACCESS_DENIED;
  }
}

}  // namespace platform

using namespace platform;

namespace {

int OpenFlags(DWORD access, DWORD attributes) {
  const bool wantsWrite = (access & kWriteRights) != 0;
  const bool canRead = (access & kReadRights) != 0;
  int flags = O_CLOEXEC | (wantsWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  if (attributes & FILE_FLAG_WRITE_THROUGH)
    flags |= O_DSYNC;
  return flags;
}

// The handle of a descriptor just opened and looked at (`st`): admitted by the sharing table,
// truncated when asked.
HANDLE HandleOfOpened(int fd, const struct stat& st, const std::string& linuxPath, bool existed, DWORD access,
                      DWORD share, DWORD disposition, DWORD attributes) {
  auto file = std::make_shared<FileObject>(fd, st, access, share, linuxPath,
                                           (attributes & FILE_FLAG_DELETE_ON_CLOSE) != 0);
  if (!file->Admit()) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;  // the file closes with the object; nothing was truncated
  }
  if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
    if (ftruncate(fd, 0) != 0) {
      SetLastError(WindowsErrorFromErrno(errno));
      return INVALID_HANDLE_VALUE;
    }
  }
  HANDLE h = RegisterHandle(std::move(file));
  bool reportsExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

// Opening an existing file by its exact spelling: the open itself finds it, with no look at the
// path beforehand (a second walk of every folder on the way). `done` is false when the path is not
// there as spelled, and the case-blind road must look for it.
HANDLE OpenExactlySpelled(LPCSTR name, DWORD access, DWORD share, DWORD attributes, bool& done) {
  done = true;
  std::string linuxPath, windowsPath;
  DWORD error;
  if (!ExactLinuxPath(name, linuxPath, windowsPath, error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  const bool wantsWrite = (access & kWriteRights) != 0;
  int fd = windowsPath.back() == '\\' ? -1 : open(linuxPath.c_str(), OpenFlags(access, attributes));
  if (fd < 0) {
    if (windowsPath.back() == '\\' || errno == ENOENT || errno == ENOTDIR) {
      done = false;
    } else {
      SetLastError(WindowsErrorFromErrno(errno));
    }
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A folder opens only for its attributes and times, as with backup semantics; the read-only
  // attribute is the owner's write bit, honoured even when running as root.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (wantsWrite && !(st.st_mode & S_IWUSR))) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return HandleOfOpened(fd, st, linuxPath, true, access, share, OPEN_EXISTING, attributes);
}

}  // namespace

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                  DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  if (!lpFileName || dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  bool wantsWrite = (dwDesiredAccess & kWriteRights) != 0;
  if (dwCreationDisposition == TRUNCATE_EXISTING && !wantsWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (dwCreationDisposition == OPEN_EXISTING && !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)) {
    bool done = false;
    HANDLE h = OpenExactlySpelled(lpFileName, dwDesiredAccess, dwShareMode, dwFlagsAndAttributes, done);
    if (done)
      return h;
  }
  ResolvedPath path;
  DWORD error;
  if (!ResolvePath(lpFileName, path, error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  if (path.windowsPath.back() == '\\' && !path.isDirectory) {
    SetLastError(path.exists ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (path.exists) {
    if (dwCreationDisposition == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // A folder opens only for its attributes and times, as with backup semantics.
    if (path.isDirectory && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantsWrite)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // The read-only attribute is the owner's write bit; honoured even when running as root.
    if (wantsWrite && stat(path.linuxPath.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    if (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING ||
        !path.parentExists) {
      SetLastError(MissingPathError(path));
      return INVALID_HANDLE_VALUE;
    }
  }

  int flags = OpenFlags(dwDesiredAccess, dwFlagsAndAttributes);
  if (path.isDirectory)
    flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (!path.exists)
    flags |= O_CREAT | O_EXCL;
  mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(path.linuxPath.c_str(), flags, mode);
  if (fd < 0) {
    DWORD e = errno == EEXIST ? ERROR_FILE_EXISTS : WindowsErrorFromErrno(errno);
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  if (!path.exists)
    NoteNameMade(path.linuxPath);
  struct stat st {};
  fstat(fd, &st);
  return HandleOfOpened(fd, st, path.linuxPath, path.exists, dwDesiredAccess, dwShareMode, dwCreationDisposition,
                        dwFlagsAndAttributes);
}

namespace {

// Moves all the bytes asked for unless the file ends (reading) or the OS fails; a short count
// with success means the end of the file, as ReadFile reports it. `shortIsEnd`: a short read is
// the end (a regular file's), so a reader asking for more than is left pays no second read.
template <class Op>
BOOL Transfer(int fd, char* buf, DWORD size, LPDWORD done, Op op, bool shortIsEnd = false) {
  DWORD moved = 0;
  BOOL ok = TRUE;
  while (moved < size) {
    const DWORD asked = size - moved;
    ssize_t n = op(fd, buf + moved, asked);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ok = FailWithErrno();
    if (n <= 0)
      break;
    moved += (DWORD)n;
    // Linux moves at most 0x7FFFF000 bytes a call, short of the end.
    if (shortIsEnd && (DWORD)n < asked && asked <= 0x7FFFF000u)
      break;
  }
  if (done)
    *done = moved;
  return ok;
}

}  // namespace

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead, LPOVERLAPPED) {
  if (lpNumberOfBytesRead)
    *lpNumberOfBytesRead = 0;
  auto f = FileOf(hFile, Need::Read);
  if (!f)
    return FALSE;
  return Transfer(f->fd(), (char*)lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead,
                  [](int fd, char* p, size_t n) { return read(fd, p, n); }, f->isRegular());
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED) {
  if (lpNumberOfBytesWritten)
    *lpNumberOfBytesWritten = 0;
  auto f = FileOf(hFile, Need::Write);
  if (!f)
    return FALSE;
  return Transfer(f->fd(), (char*)lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten,
                  [](int fd, char* p, size_t n) { return write(fd, p, n); });
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  if (dwMoveMethod > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  off_t base = 0;
  if (dwMoveMethod == FILE_CURRENT) {
    base = lseek(f->fd(), 0, SEEK_CUR);
  } else if (dwMoveMethod == FILE_END) {
    struct stat st;
    fstat(f->fd(), &st);
    base = st.st_size;
  }
  int64_t target = (int64_t)base + liDistanceToMove.QuadPart;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  if (lseek(f->fd(), (off_t)target, SEEK_SET) < 0)
    return FailWithErrno();
  if (lpNewFilePointer)
    lpNewFilePointer->QuadPart = target;
  return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  LARGE_INTEGER move, now;
  // Without a high part the distance is a signed 32-bit value; with one, a 64-bit pair.
  move.QuadPart = lpDistanceToMoveHigh
                      ? (LONGLONG)(((uint64_t)(DWORD)*lpDistanceToMoveHigh << 32) | (DWORD)lDistanceToMove)
                      : (LONGLONG)lDistanceToMove;
  if (!SetFilePointerEx(hFile, move, &now, dwMoveMethod))
    return INVALID_SET_FILE_POINTER;
  if (lpDistanceToMoveHigh)
    *lpDistanceToMoveHigh = now.HighPart;
  // A position of 0xFFFFFFFF is told apart from failure by a last error of 0.
  SetLastError(ERROR_SUCCESS);
  return now.LowPart;
}

BOOL SetEndOfFile(HANDLE hFile) {
  auto f = FileOf(hFile, Need::Write);
  if (!f)
    return FALSE;
  off_t pos = lseek(f->fd(), 0, SEEK_CUR);
  if (ftruncate(f->fd(), pos) != 0)
    return FailWithErrno();
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  struct stat st;
  if (fstat(f->fd(), &st) != 0)
    return FailWithErrno();
  lpFileSize->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(hFile, &size))
    return INVALID_FILE_SIZE;
  if (lpFileSizeHigh)
    *lpFileSizeHigh = (DWORD)size.HighPart;
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  // A folder's handle flushes what was written below it (its whole file system here): one flush
  // after writing many files, in place of one per file.
  struct stat st;
  if (fstat(f->fd(), &st) == 0 && S_ISDIR(st.st_mode)) {
    if (syncfs(f->fd()) != 0)
      return FailWithErrno();
    return TRUE;
  }
  if (!f->canWrite()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fdatasync(f->fd()) != 0 && errno != EINVAL)
    return FailWithErrno();
  return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  struct stat st;
  if (fstat(f->fd(), &st) != 0)
    return FailWithErrno();
  FileTimesOf(f->fd(), f->linuxPath(), st, lpCreationTime, lpLastAccessTime, lpLastWriteTime);
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  timespec times[2];
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  long ns;
  if (lpLastAccessTime) {
    times[0].tv_sec = UnixFromFileTime(*lpLastAccessTime, &ns);
    times[0].tv_nsec = ns;
  }
  if (lpLastWriteTime) {
    times[1].tv_sec = UnixFromFileTime(*lpLastWriteTime, &ns);
    times[1].tv_nsec = ns;
  }
  if (futimens(f->fd(), times) != 0)
    return FailWithErrno();
  // Where the file system keeps no extra attributes the creation time stays what it was.
  if (lpCreationTime)
    SetCreationTime(f->fd(), *lpCreationTime);
  return TRUE;
}

namespace {

// A byte range on the open file description of the handle (not the process): it holds against other
// handles of this process and against other processes, as a Windows lock does. Advisory only.
BOOL LockRangeOf(HANDLE hFile, DWORD offsetLow, DWORD offsetHigh, DWORD countLow, DWORD countHigh, short type) {
  auto f = FileOf(hFile);
  if (!f)
    return FALSE;
  const uint64_t offset = ((uint64_t)offsetHigh << 32) | offsetLow;
  const uint64_t count = ((uint64_t)countHigh << 32) | countLow;
  if (offset > (uint64_t)INT64_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (count == 0)
    return TRUE;
  struct flock range{};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = (off_t)offset;
  // A range past the largest offset runs to the end of all offsets (length 0).
  range.l_len = count > (uint64_t)INT64_MAX - offset ? 0 : (off_t)count;
  if (fcntl(f->fd(), F_OFD_SETLK, &range) == 0)
    return TRUE;
  if (errno == EAGAIN || errno == EACCES) {
    SetLastError(ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return FailWithErrno();
}

}  // namespace

BOOL LockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToLockLow,
              DWORD nNumberOfBytesToLockHigh) {
  return LockRangeOf(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToLockLow, nNumberOfBytesToLockHigh,
                     F_WRLCK);
}

BOOL UnlockFile(HANDLE hFile, DWORD dwFileOffsetLow, DWORD dwFileOffsetHigh, DWORD nNumberOfBytesToUnlockLow,
                DWORD nNumberOfBytesToUnlockHigh) {
  return LockRangeOf(hFile, dwFileOffsetLow, dwFileOffsetHigh, nNumberOfBytesToUnlockLow, nNumberOfBytesToUnlockHigh,
                     F_UNLCK);
}
