#include "win32/KeptFolders.h"

#include "win32/Clock.h"
#include "win32/FolderNames.h"
#include "win32/Paths.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr int kKeptFolders = 8;
constexpr uint64_t kLookAgainAfterMs = 1000;

struct KeptFolder {
  std::string windows;  // the path as asked
  int fd = -1;
  unsigned long long namesGone = 0;  // the program's removals and renames when it was opened
  uint64_t openedMs = 0;  // on the layer's clock

  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    windows.clear();
  }
};

struct ThreadFolders {
  KeptFolder folders[kKeptFolders];
  int next = 0;
  ~ThreadFolders() {
    for (KeptFolder& f : folders) f.Close();
  }
};

thread_local ThreadFolders t_folders;

// A name that maps to itself on Linux and that the folder can only spell one way when it opens:
// ASCII letters, digits, '_', '-' and inner dots.
bool PlainName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.') return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

// The open folder at `folder`, kept for the thread; -1 when it is not a folder.
int FolderOf(std::string_view folder) {
  const uint64_t now = CurrentClock().MonotonicMs();
  // Read before the path is looked up: a removal while it is looked up makes the next call look again.
  const unsigned long long gone = NamesGoneCount();
  ThreadFolders& kept = t_folders;
  for (KeptFolder& f : kept.folders) {
    if (f.fd < 0 || f.windows != folder) continue;
    if (f.namesGone == gone && now - f.openedMs < kLookAgainAfterMs) return f.fd;
    f.Close();
    break;
  }
  ResolvedPath path;
  DWORD error = 0;
  if (!ResolvePath(folder, path, error) || !path.exists || !path.isDirectory) return -1;
  const int fd = ::open(path.linuxPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  KeptFolder* slot = nullptr;
  for (KeptFolder& f : kept.folders)
    if (f.fd < 0) {
      slot = &f;
      break;
    }
  if (slot == nullptr) {
    slot = &kept.folders[kept.next];
    kept.next = (kept.next + 1) % kKeptFolders;
    slot->Close();
  }
  slot->windows.assign(folder);
  slot->fd = fd;
  slot->namesGone = gone;
  slot->openedMs = now;
  return fd;
}

}  // namespace

namespace {

// The open file `fd` from its start into `room` (see ReadKeptFolderFile); closes it. False on an
// error, or when it holds `limit` bytes or more (`tooLong` then set).
bool ReadAndClose(int fd, std::vector<unsigned char>& room, size_t& bytes, size_t limit, bool& tooLong) {
  bytes = 0;
  tooLong = false;
  bool ok = true;
  for (;;) {
    const size_t end = std::min(room.size(), limit);
    if (bytes == end) {
      if (end == limit) {
        ok = false, tooLong = true;
        break;
      }
      room.resize(std::min(limit, std::max<size_t>(room.size() * 2, 4096)));
      continue;
    }
    const size_t space = end - bytes;
    const ssize_t n = ::read(fd, room.data() + bytes, space);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;  // a folder, or the disk failed
      break;
    }
    bytes += (size_t)n;
    // A regular file's short read is its end.
    if ((size_t)n < space) break;
  }
  ::close(fd);
  if (!ok) bytes = 0;
  return ok;
}

// Not blocking: a pipe answers at once with nothing rather than waiting for a writer.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

bool ReadKept(std::string_view folder, std::string_view name, std::vector<unsigned char>& room, size_t& bytes,
              size_t limit, bool& tooLong) {
  bytes = 0;
  tooLong = false;
  if (!PlainName(name)) return false;
  const int dir = FolderOf(folder);
  if (dir < 0) return false;
  char leaf[256];
  memcpy(leaf, name.data(), name.size());
  leaf[name.size()] = '\0';
  const int fd = ::openat(dir, leaf, kReadFlags);
  return fd >= 0 && ReadAndClose(fd, room, bytes, limit, tooLong);
}

}  // namespace

bool ReadKeptFolderFile(std::string_view folder, std::string_view name, std::vector<unsigned char>& room,
                        size_t& bytes, size_t limit) {
  bool tooLong = false;
  return ReadKept(folder, name, room, bytes, limit, tooLong);
}

bool ReadFileIntoRoom(std::string_view path, std::vector<unsigned char>& room, size_t& bytes, size_t limit) {
  bool tooLong = false;
  const size_t slash = path.rfind('\\');
  if (slash != std::string_view::npos && ReadKept(path.substr(0, slash), path.substr(slash + 1), room, bytes, limit, tooLong))
    return true;
  if (!tooLong) {
    ResolvedPath resolved;
    DWORD error = 0;
    if (!ResolvePath(path, resolved, error) || !resolved.exists || resolved.isDirectory) return false;
    const int fd = ::open(resolved.linuxPath.c_str(), kReadFlags);
    if (fd < 0 || ReadAndClose(fd, room, bytes, limit, tooLong)) return fd >= 0;
  }
  if (tooLong) bytes = limit;
  return tooLong;
}

}  // namespace platform
