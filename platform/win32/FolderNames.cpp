#include "win32/FolderNames.h"

#include "win32/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Bounds: a folder beyond this many names is read each time rather than kept; beyond this many
// folders the oldest listings go.
constexpr size_t kMaxNamesKept = 200000;
constexpr size_t kMaxFolders = 64;

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec modified{};
  bool young = false;  // read while the folder's time was within the last tick: read again
  unsigned long long used = 0;
  // Folded name -> the spellings on disk (more than one only when names differ in case alone).
  std::unordered_map<std::string, std::vector<std::string>> names;
};

// Lock: `lock` guards every field; readdir runs under it (a listing is read rarely).
struct FolderNames {
  std::mutex lock;
  std::unordered_map<std::string, Listing> folders;
  unsigned long long clock = 0;
  std::atomic<size_t> listingsRead{0};
  std::atomic<unsigned long long> namesGone{0};
};

FolderNames& State() {
  static FolderNames* state = new FolderNames;
  return *state;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// True when `modified` lies within the last two ticks of the clock file times are taken from.
bool WithinLastTick(const timespec& modified) {
  timespec now{}, tick{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  const long long nowNs = now.tv_sec * 1000000000LL + now.tv_nsec;
  const long long thenNs = modified.tv_sec * 1000000000LL + modified.tv_nsec;
  return thenNs + 2 * (tick.tv_sec * 1000000000LL + tick.tv_nsec) >= nowNs;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the folder; false when it cannot be read or holds too many names to keep.
bool ReadListing(const std::string& folder, const struct stat& st, Listing& out) {
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  State().listingsRead.fetch_add(1, std::memory_order_relaxed);
  out = Listing();
  out.dev = st.st_dev;
  out.ino = st.st_ino;
  out.modified = st.st_mtim;
  out.young = WithinLastTick(st.st_mtim);
  size_t count = 0;
  bool kept = true;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (++count > kMaxNamesKept) {
      kept = false;
      break;
    }
    out.names[Folded(entry)].emplace_back(entry);
  }
  closedir(d);
  return kept;
}

// A folder read past the bound: searched without keeping anything.
bool SearchFolder(const std::string& folder, std::string_view name, std::string& found) {
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  State().listingsRead.fetch_add(1, std::memory_order_relaxed);
  bool any = false;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    if (EqualsNoAsciiCase(entry, name) && (!any || entry < found)) {
      found.assign(entry);
      any = true;
    }
  }
  closedir(d);
  return any;
}

void DropOldest(FolderNames& s) {
  auto oldest = s.folders.begin();
  for (auto it = s.folders.begin(); it != s.folders.end(); ++it)
    if (it->second.used < oldest->second.used) oldest = it;
  if (oldest != s.folders.end()) s.folders.erase(oldest);
}

// After the program's own change to `folder`: the listing takes the folder's new time, so the
// change is not mistaken for another program's.
template <class Change>
void ChangeListing(const std::string& path, Change change) {
  std::string folder, name;
  SplitPath(path, folder, name);
  if (name.empty() || name == "." || name == "..") return;
  FolderNames& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.folders.find(folder);
  if (it == s.folders.end()) return;
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || st.st_ino != it->second.ino || st.st_dev != it->second.dev) {
    s.folders.erase(it);
    return;
  }
  change(it->second.names[Folded(name)], name);
  if (it->second.names[Folded(name)].empty()) it->second.names.erase(Folded(name));
  it->second.modified = st.st_mtim;
  // Taken as current from here: another program's change within the tick of this one is the
  // one thing the folder's time cannot show.
  it->second.young = false;
}

}  // namespace

bool FindFolderNameNoCase(const std::string& folder, std::string_view name, std::string& found) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  FolderNames& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.folders.find(folder);
  const bool current = it != s.folders.end() && !it->second.young && it->second.dev == st.st_dev &&
                       it->second.ino == st.st_ino && SameTime(it->second.modified, st.st_mtim);
  if (!current) {
    Listing listing;
    if (!ReadListing(folder, st, listing)) {
      if (it != s.folders.end()) s.folders.erase(it);
      return SearchFolder(folder, name, found);
    }
    if (it == s.folders.end() && s.folders.size() >= kMaxFolders) DropOldest(s);
    it = s.folders.insert_or_assign(folder, std::move(listing)).first;
  }
  it->second.used = ++s.clock;
  auto names = it->second.names.find(Folded(name));
  if (names == it->second.names.end() || names->second.empty()) return false;
  const std::string* smallest = &names->second.front();
  for (const std::string& n : names->second)
    if (n < *smallest) smallest = &n;
  found = *smallest;
  return true;
}

void NoteNameMade(const std::string& path) {
  ChangeListing(path, [](std::vector<std::string>& spellings, const std::string& name) {
    for (const std::string& n : spellings)
      if (n == name) return;
    spellings.push_back(name);
  });
}

void NoteNameGone(const std::string& path) {
  State().namesGone.fetch_add(1, std::memory_order_release);
  ChangeListing(path, [](std::vector<std::string>& spellings, const std::string& name) {
    std::erase(spellings, name);
  });
}

unsigned long long NamesGoneCount() { return State().namesGone.load(std::memory_order_acquire); }

size_t FolderListingsRead() { return State().listingsRead.load(std::memory_order_relaxed); }

}  // namespace platform
