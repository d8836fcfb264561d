/*
 * Provides the Microsoft run-time's file and path calls on top of the layer's Windows file
 * functions, turning Windows errors into errno. Opening parses the mode string, creates a file
 * handle and wraps it with fopencookie, so that the C library's FILE functions arrive at
 * StreamRead, StreamWrite, StreamSeek and StreamClose. Those four share a CrtStream, which tracks
 * the read-ahead and the end mark of a text stream. The path calls split, join and complete
 * Windows paths, and the find calls wrap the Windows directory search.
 */
#include "win32/Crt.h"

#include "win32/FileApi.h"
#include "win32/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {
namespace {

int ErrnoFromWindows(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_DIRECTORY:
      return EACCES;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EINVAL;
  }
}

// Returns -1 so that callers can pass it straight on. It must run before another call replaces the
// last error.
int FailFromLastError() {
  errno = ErrnoFromWindows(GetLastError());
  return -1;
}

constexpr char kEndOfText = 0x1A;

// A run-time stream over a file handle. Text streams translate here, and keep their own
// read-ahead so that every position the stream reports is the position on disk, as the Windows
// run-time's are: the C library's stream over them is unbuffered, and its own idea of the offset
// (which counts translated bytes) is dropped after every transfer.
struct CrtStream {
  HANDLE file;
  bool text;
  bool append;
  bool ownsFile;
  // Set only for text streams, so ForgetLibraryOffset does nothing for binary ones.
  FILE* stream = nullptr;
  bool atEndMark = false;  // a Ctrl-Z was met: the data ends there
  std::string ahead;       // bytes read from the file and not yet delivered
  size_t aheadPos = 0;
};

// An offset of -1 means unknown to glibc, which then has to ask StreamSeek instead of relying on
// its own count.
void ForgetLibraryOffset(CrtStream* s) {
#ifdef __GLIBC__
  if (s->stream)
    s->stream->_offset = -1;
#endif
}

LONGLONG HandlePosition(HANDLE file) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  return SetFilePointerEx(file, zero, &now, FILE_CURRENT) ? now.QuadPart : -1;
}

// Puts the file back where delivery stopped and forgets what was read ahead.
void DropAhead(CrtStream* s) {
  // The handle stands past the last delivered byte by the unread amount: with 4096 bytes read and
  // 10 consumed, it moves back 4086.
  size_t unread = s->ahead.size() - s->aheadPos;
  if (unread > 0) {
    LARGE_INTEGER back;
    back.QuadPart = -(LONGLONG)unread;
    SetFilePointerEx(s->file, back, nullptr, FILE_CURRENT);
  }
  s->ahead.clear();
  s->aheadPos = 0;
}

// At least `need` undelivered bytes, unless the file ends first; false on a read error.
bool Ensure(CrtStream* s, size_t need) {
  if (s->ahead.size() - s->aheadPos >= need)
    return true;
  // Consumed bytes are dropped first, so the buffer holds just the unread ones before it grows.
  // One call makes one read of up to 4096 bytes.
  s->ahead.erase(0, s->aheadPos);
  s->aheadPos = 0;
  size_t have = s->ahead.size();
  s->ahead.resize(have + 4096);
  DWORD n = 0;
  BOOL ok = ReadFile(s->file, &s->ahead[have], 4096, &n, nullptr);
  s->ahead.resize(have + n);
  return ok != FALSE;
}

// Binary reads go straight to the handle. Text reads deliver from the read-ahead, turning CR LF
// into LF, so fewer bytes may be delivered than are consumed on disk.
ssize_t StreamRead(void* cookie, char* buf, size_t size) {
  auto* s = (CrtStream*)cookie;
  if (!s->text) {
    DWORD n = 0;
    return ReadFile(s->file, buf, (DWORD)size, &n, nullptr) ? (ssize_t)n : FailFromLastError();
  }
  ForgetLibraryOffset(s);
  size_t out = 0;
  while (out < size && !s->atEndMark) {
    // Two bytes are wanted so that a CR at the end of the read-ahead can still be matched with its
    // LF. After a failed read the bytes at hand are delivered first, and the error is returned
    // only when there are none.
    if (!Ensure(s, 2) && s->ahead.size() == s->aheadPos)
      return out > 0 ? (ssize_t)out : FailFromLastError();
    size_t left = s->ahead.size() - s->aheadPos;
    if (left == 0)
      break;
    char c = s->ahead[s->aheadPos];
    if (c == kEndOfText) {
      s->atEndMark = true;  // the position stays on the mark
      break;
    }
    if (c == '\r' && left >= 2 && s->ahead[s->aheadPos + 1] == '\n') {
      buf[out++] = '\n';
      s->aheadPos += 2;
      continue;
    }
    buf[out++] = c;  // a CR on its own is kept
    ++s->aheadPos;
  }
  return (ssize_t)out;
}

ssize_t StreamWrite(void* cookie, const char* buf, size_t size) {
  auto* s = (CrtStream*)cookie;
  // Moves the handle back to where the reader stopped, so that the write lands there and not after
  // the read-ahead.
  DropAhead(s);
  ForgetLibraryOffset(s);
  // Done before each write, so appended data goes to the end even after a seek or a read.
  if (s->append)
    SetFilePointer(s->file, 0, nullptr, FILE_END);
  std::string translated;
  if (s->text) {
    translated.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
      // Each LF gets a CR in front, whatever precedes it: the 3 bytes of "a\nb" become 4 on disk.
      if (buf[i] == '\n')
        translated += '\r';
      translated += buf[i];
    }
    buf = translated.data();
  }
  DWORD length = s->text ? (DWORD)translated.size() : (DWORD)size;
  DWORD written = 0;
  if (!WriteFile(s->file, buf, length, &written, nullptr) || written != length)
    return FailFromLastError();
  // Reports the caller's own count, not the translated one, because the C library compares it with
  // what it handed over.
  return (ssize_t)size;
}

int StreamSeek(void* cookie, off64_t* pos, int whence) {
  auto* s = (CrtStream*)cookie;
  LONGLONG base = 0;
  if (whence == SEEK_CUR) {
    // The reader's position is the handle's less the unread bytes: 4096 with 4086 unread is
    // position 10.
    base = HandlePosition(s->file) - (LONGLONG)(s->ahead.size() - s->aheadPos);
  } else if (whence == SEEK_END) {
    LARGE_INTEGER size;
    base = GetFileSizeEx(s->file, &size) ? size.QuadPart : -1;
  }
  LARGE_INTEGER target;
  target.QuadPart = base + *pos;
  if (base < 0 || target.QuadPart < 0) {
    errno = EINVAL;
    return -1;
  }
  // The target is absolute by now, so the read-ahead can be thrown away without moving the handle
  // back first.
  s->ahead.clear();
  s->aheadPos = 0;
  if (!SetFilePointerEx(s->file, target, nullptr, FILE_BEGIN))
    return FailFromLastError();
  // Reading may go on after a seek; the mark stops it again if it is met again.
  s->atEndMark = false;
  *pos = target.QuadPart;
  return 0;
}

int StreamClose(void* cookie) {
  auto* s = (CrtStream*)cookie;
  DropAhead(s);  // a handle that stays open is left where the stream stopped
  BOOL ok = s->ownsFile ? CloseHandle(s->file) : TRUE;
  delete s;
  return ok ? 0 : -1;
}

// On success the CrtStream belongs to the stream and StreamClose deletes it. On failure it is
// deleted here, and the file handle is left for the caller to close.
FILE* MakeStream(HANDLE file, bool text, bool append, bool owns, const char* cookieMode) {
  auto* s = new CrtStream{file, text, append, owns};
  FILE* f = fopencookie(s, cookieMode, cookie_io_functions_t{StreamRead, StreamWrite, StreamSeek, StreamClose});
  if (!f) {
    delete s;
    errno = ENOMEM;
    return nullptr;
  }
  if (text) {
    s->stream = f;
    setvbuf(f, nullptr, _IONBF, 0);
  }
  return f;
}

struct Mode {
  DWORD access = 0;
  DWORD disposition = 0;
  bool append = false;
  bool text = true;
  const char* cookieMode = "r";
};

// Letters after the first may come in any order, up to a comma, and unknown ones are ignored. Text
// is the default: "rb+" opens an existing file as binary for reading and writing.
bool ParseMode(const char* mode, Mode& m) {
  if (!mode)
    return false;
  bool plus = false;
  for (const char* p = mode + 1; *p && *p != ','; ++p) {
    if (*p == '+') plus = true;
    else if (*p == 'b') m.text = false;
    else if (*p == 't') m.text = true;
  }
  switch (mode[0]) {
    case 'r': m.access = GENERIC_READ; m.disposition = OPEN_EXISTING; break;
    case 'w': m.access = GENERIC_WRITE; m.disposition = CREATE_ALWAYS; break;
    case 'a': m.access = GENERIC_READ | GENERIC_WRITE; m.disposition = OPEN_ALWAYS; m.append = true; break;  // reads only to find a Ctrl-Z at the end
    default: return false;
  }
  if (plus)
    m.access = GENERIC_READ | GENERIC_WRITE;
  // The library never hears of appending or truncating: StreamWrite moves to the end itself, and
  // CREATE_ALWAYS has already emptied the file for "w+".
  m.cookieMode = plus ? "r+" : mode[0] == 'r' ? "r" : "w";
  return true;
}

// Windows states what others may do, the run-time what they may not, so denying writes leaves read
// sharing.
DWORD ShareFromFlag(int shflag) {
  switch (shflag) {
    case _SH_DENYRW: return 0;
    case _SH_DENYWR: return FILE_SHARE_READ;
    case _SH_DENYRD: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;
  }
}

FILE* Open(const char* path, const char* mode, int shflag) {
  Mode m;
  if (!path || !ParseMode(mode, m)) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE h = CreateFile(path, m.access, ShareFromFlag(shflag), nullptr, m.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    FailFromLastError();
    return nullptr;
  }
  // Appending in text mode drops a Ctrl-Z that ends the file, so the new text is not hidden.
  if (m.append && m.text) {
    LARGE_INTEGER size;
    GetFileSizeEx(h, &size);
    char last = 0;
    DWORD got = 0;
    if (size.QuadPart > 0 && SetFilePointer(h, -1, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
        ReadFile(h, &last, 1, &got, nullptr) && got == 1 && last == kEndOfText) {
      // Reading the byte moved the pointer past it, so it steps back once more: SetEndOfFile cuts
      // the file at the pointer.
      SetFilePointer(h, -1, nullptr, FILE_END);
      SetEndOfFile(h);
    }
  }
  FILE* f = MakeStream(h, m.text, m.append, true, m.cookieMode);
  if (!f)
    CloseHandle(h);
  return f;
}

}  // namespace

FILE* OpenCrtStream(const char* path, const char* mode) { return Open(path, mode, _SH_DENYNO); }

FILE* StreamOverHandle(HANDLE file, bool text, bool append) {
  // The descriptor only shows whether the handle has a file behind it; the stream itself works
  // through the handle. Closing the stream leaves the handle open.
  int fd = FileDescriptorOf(file);
  if (fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  return MakeStream(file, text, append, false, "r+");
}

}  // namespace platform

using namespace platform;

FILE* _fsopen(const char* path, const char* mode, int shflag) { return Open(path, mode, shflag); }

errno_t fopen_s(FILE** stream, const char* path, const char* mode) {
  if (!stream)
    return EINVAL;
  *stream = Open(path, mode, _SH_DENYNO);
  return *stream ? 0 : errno;
}

// Accepts 0, 2, 4 and 6. Being there is enough to count as readable; only the write bit looks
// further, and the read-only attribute does not count against a folder.
int _access(const char* path, int mode) {
  if (mode & ~6) {
    errno = EINVAL;
    return -1;
  }
  DWORD attributes = path ? GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ENOENT;
    return -1;
  }
  if ((mode & 2) && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int _mkdir(const char* dirname) { return CreateDirectory(dirname, nullptr) ? 0 : FailFromLastError(); }
int _rmdir(const char* dirname) { return RemoveDirectory(dirname) ? 0 : FailFromLastError(); }
int _unlink(const char* filename) { return DeleteFile(filename) ? 0 : FailFromLastError(); }
int _chdir(const char* dirname) { return SetCurrentDirectory(dirname) ? 0 : FailFromLastError(); }

namespace {

// Copies a path out with the run-time's rules: NULL buffer means allocate, a short one is ERANGE.
char* HandOut(const std::string& s, char* buffer, size_t size) {
  if (!buffer) {
    // The size asked for is only a minimum here, so a longer path still fits. The caller releases
    // the buffer with free.
    buffer = (char*)malloc(std::max(size, s.size() + 1));
    if (!buffer) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (size < s.size() + 1) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}

// The limit counts the closing zero and must be at least 1: with a limit of 4, "abcdef" is cut to
// "abc". A null target is skipped, so callers may leave out parts they do not want.
void CopyCut(char* out, std::string_view s, size_t limit) {
  if (!out)
    return;
  size_t n = std::min(s.size(), limit - 1);
  if (n > 0)
    memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Nothing follows a closing separator, so the file name then starts at the very end of the path.
bool EndsWithSeparator(std::string_view s) { return !s.empty() && FileNameOffset(s) == s.size(); }

}  // namespace

char* _getcwd(char* buffer, int maxlen) { return HandOut(CurrentDirectory(), buffer, maxlen < 0 ? 0 : (size_t)maxlen); }

char* _fullpath(char* absPath, const char* relPath, size_t maxLength) {
  std::string full;
  DWORD error;
  if (!relPath || !*relPath) {
    full = CurrentDirectory();
  } else if (!FullWindowsPath(relPath, full, error)) {
    errno = ErrnoFromWindows(error);
    return nullptr;
  }
  // Without a buffer at least _MAX_PATH bytes are allocated; with one, a path that does not fit
  // fails with ERANGE.
  return HandOut(full, absPath, absPath ? maxLength : std::max<size_t>(maxLength, _MAX_PATH));
}

// For C:\dir\a.tar.gz the parts are "C:", "\dir\", "a.tar" and ".gz". Absent parts come back as
// empty strings.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string_view p(path ? path : "");
  std::string_view d;
  if (p.size() >= 2 && p[1] == ':') {
    d = p.substr(0, 2);
    p.remove_prefix(2);
  }
  size_t at = FileNameOffset(p);
  std::string_view name = p.substr(at);
  // Only the name is searched, so a dot in a folder's name does not start an extension.
  size_t dot = name.rfind('.');  // '.' is never the second byte of a double-byte character
  if (dot == std::string_view::npos)
    dot = name.size();
  CopyCut(drive, d, _MAX_DRIVE);
  CopyCut(dir, p.substr(0, at), _MAX_DIR);
  CopyCut(fname, name.substr(0, dot), _MAX_FNAME);
  CopyCut(ext, name.substr(dot), _MAX_EXT);
}

// Adds the colon, backslash and dot where they are needed: "c", "dir", "a" and "txt" give
// c:dir\a.txt. Only the first character of the drive is used.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  std::string out;
  if (drive && *drive) {
    out += drive[0];
    out += ':';
  }
  if (dir && *dir) {
    out += dir;
    if (!EndsWithSeparator(dir))
      out += '\\';
  }
  if (fname)
    out += fname;
  if (ext && *ext) {
    if (*ext != '.')
      out += '.';
    out += ext;
  }
  CopyCut(path, out, _MAX_PATH);
}

int _stat(const char* path, struct _stat* buffer) {
  ResolvedPath p;
  DWORD error;
  // Bad arguments, a path that cannot be resolved and a file that is not there are all reported as
  // ENOENT.
  if (!path || !buffer || !ResolvePath(path, p, error) || !p.exists) {
    errno = ENOENT;
    return -1;
  }
  struct stat* target = buffer;
  if (stat(p.linuxPath.c_str(), target) != 0)
    return -1;
  return 0;
}

namespace {

void FillFindData(const WIN32_FIND_DATA& fd, struct _finddata_t* info) {
  // Only the attribute bits the run-time defines are passed on.
  info->attrib = fd.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
  info->time_create = (time_t)UnixFromFileTime(fd.ftCreationTime);
  info->time_access = (time_t)UnixFromFileTime(fd.ftLastAccessTime);
  info->time_write = (time_t)UnixFromFileTime(fd.ftLastWriteTime);
  info->size = fd.nFileSizeLow;
  CopyCut(info->name, fd.cFileName, sizeof info->name);
}

}  // namespace

// The search handle itself is returned as the number that _findnext and _findclose take, and
// _findclose must end the search.
intptr_t _findfirst(const char* filespec, struct _finddata_t* fileinfo) {
  WIN32_FIND_DATA fd;
  HANDLE h = filespec && fileinfo ? FindFirstFile(filespec, &fd) : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) {
    errno = ENOENT;
    return -1;
  }
  FillFindData(fd, fileinfo);
  return (intptr_t)h;
}

int _findnext(intptr_t handle, struct _finddata_t* fileinfo) {
  WIN32_FIND_DATA fd;
  // The end of the listing comes back the same way as a failure, as -1 with ENOENT.
  if (!FindNextFile((HANDLE)handle, &fd)) {
    errno = ENOENT;
    return -1;
  }
  FillFindData(fd, fileinfo);
  return 0;
}

int _findclose(intptr_t handle) {
  if (!FindClose((HANDLE)handle)) {
    errno = ENOENT;
    return -1;
  }
  return 0;
}
