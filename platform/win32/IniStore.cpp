#include "win32/IniStore.h"

#include "win32/ErrorApi.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace platform {

namespace {

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

struct CachedIni {
  FileStamp stamp;
  bool settled = false;  // the file's time was well behind the clock when it was read
  IniDocument doc;
};

// File times are coarse (a clock tick), so a file changed twice within one tick can keep its
// stamp. A parse is trusted only when the file had been still for a while before it was read.
constexpr int64_t kSettleNs = 100 * 1000000LL;

bool IsSettled(const FileStamp& stamp) {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return nowNs - stamp.mtimeNs > kSettleNs;
}

std::map<std::string, CachedIni>& Cache() {
  static std::map<std::string, CachedIni> cache;
  return cache;
}

constexpr size_t kMaxCached = 64;

DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_CANTWRITE;
  }
}

FileStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool ReadWhole(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

bool WriteWhole(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes beside the file and renames over it, so a failed write never leaves half a file.
bool WriteFileAtomically(const std::string& path, const std::string& data, struct stat* after) {
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {  // write through a link, not over it
    target = real;
    free(real);
  }
  struct stat old {};
  bool existed = stat(target.c_str(), &old) == 0;
  std::string temp = target + ".~" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, existed ? (old.st_mode & 07777) : 0644);
  if (fd < 0) {
    SetLastError(ErrnoToError(errno));
    return false;
  }
  if (existed) fchmod(fd, old.st_mode & 07777);
  bool ok = WriteWhole(fd, data);
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    SetLastError(ErrnoToError(err));
    return false;
  }
  if (stat(target.c_str(), after) != 0) *after = {};
  return true;
}

}  // namespace

std::mutex& IniLock() {
  static std::mutex lock;
  return lock;
}

IniLoad LoadIni(const std::string& path, const IniDocument** doc) {
  *doc = nullptr;
  auto& cache = Cache();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    cache.erase(path);
    SetLastError(ErrnoToError(errno));
    return errno == ENOENT || errno == ENOTDIR ? IniLoad::Missing : IniLoad::Failed;
  }
  if (S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return IniLoad::Failed;
  }
  auto it = cache.find(path);
  if (it != cache.end() && it->second.settled && it->second.stamp == StampOf(st)) {
    *doc = &it->second.doc;
    return IniLoad::Ok;
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrnoToError(errno));
    return IniLoad::Failed;
  }
  std::string text;
  bool ok = ReadWhole(fd, text) && fstat(fd, &st) == 0;
  int err = errno;
  close(fd);
  if (!ok) {
    SetLastError(ErrnoToError(err));
    return IniLoad::Failed;
  }
  if (cache.size() >= kMaxCached && it == cache.end()) cache.clear();
  CachedIni& entry = cache[path];
  entry.stamp = StampOf(st);
  entry.settled = IsSettled(entry.stamp);
  entry.doc = IniDocument::Parse(text);
  *doc = &entry.doc;
  return IniLoad::Ok;
}

bool ChangeIni(const std::string& path, const std::function<bool(IniDocument&)>& change,
               bool createMissing) {
  const IniDocument* loaded = nullptr;
  IniDocument doc;
  switch (LoadIni(path, &loaded)) {
    case IniLoad::Ok: doc = *loaded; break;
    case IniLoad::Failed: return false;
    case IniLoad::Missing: {
      struct stat st {};
      if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
      if (!createMissing) return true;
      break;
    }
  }
  if (!change(doc)) return true;
  struct stat after {};
  if (!WriteFileAtomically(path, doc.Serialize(), &after)) {
    Cache().erase(path);
    return false;
  }
  CachedIni& entry = Cache()[path];
  entry.stamp = StampOf(after);
  entry.settled = false;
  entry.doc = std::move(doc);
  return true;
}

}  // namespace platform
