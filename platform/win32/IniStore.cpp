/*
 * Loads profile files through a cache of parsed documents and writes changes back to disk. LoadIni
 * compares a fresh stat with the cached stamp and parses again unless the two agree and the entry
 * is settled. ChangeIni loads through it, edits a copy, replaces the file and then stores the copy
 * in the cache. The cache is one static map without a lock of its own, so both calls rely on the
 * caller holding IniLock.
 */
#include "win32/IniStore.h"

#include "win32/ErrorApi.h"
#include "win32/FileApi.h"
#include "win32/WholeFile.h"

#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <sys/stat.h>

namespace platform {

namespace {

// The inode and device catch a file replaced by another of equal size and time.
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

// A file time ahead of the clock gives a negative difference and counts as not settled.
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

FileStamp StampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size,
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::mutex& IniLock() {
  static std::mutex lock;
  return lock;
}

// *doc points into the cache, so it is good only until the next load or change and must be used
// under the same lock.
IniLoad LoadIni(const std::string& path, const IniDocument** doc) {
  *doc = nullptr;
  auto& cache = Cache();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // Saved first because the erase may change errno.
    int err = errno;
    cache.erase(path);
    SetLastError(WindowsErrorFromErrno(err));
    return err == ENOENT || err == ENOTDIR ? IniLoad::Missing : IniLoad::Failed;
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
  std::string text;
  if (!ReadWholeFile(path, text)) return IniLoad::Failed;
  // A full cache is emptied whole, which ends every document pointer handed out earlier.
  if (cache.size() >= kMaxCached && it == cache.end()) cache.clear();
  CachedIni& entry = cache[path];
  // The stamp was taken before the read, so a write in between shows up as a mismatch at the next
  // load.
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
    // The edit works on a copy, so a refused or failed change leaves the cached document
    // unaltered.
    case IniLoad::Ok: doc = *loaded; break;
    case IniLoad::Failed: return false;
    case IniLoad::Missing: {
      struct stat st {};
      if (stat(FolderOf(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
      }
      // Nothing to change in a missing file counts as success, and the callback is not run.
      if (!createMissing) return true;
      break;
    }
  }
  if (!change(doc)) return true;
  struct stat after {};
  if (!ReplaceWholeFile(path, doc.Serialize())) {
    Cache().erase(path);
    return false;
  }
  if (stat(path.c_str(), &after) != 0) after = {};
  CachedIni& entry = Cache()[path];
  entry.stamp = StampOf(after);
  // Just written, so the next load reads the file again instead of relying on this stamp.
  entry.settled = false;
  entry.doc = std::move(doc);
  return true;
}

}  // namespace platform
