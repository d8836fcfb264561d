/*
 * Maps the shell's special folder numbers to XDG folders and hands them out as Windows paths.
 * SHGetSpecialFolderPathA calls SHGetFolderPathA, which asks SpecialFolderLinuxPath for the Linux
 * folder, creates it if needed and converts the name. The home, config and data folders are worked
 * out afresh on each request, so a change made through SetHomeFolder takes effect at the next
 * call. The home override is the one piece of shared state, and g_lock guards it.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

#include "win32/ErrorApi.h"
#include "win32/FolderNames.h"
#include "win32/Paths.h"
#include "win32/ShellApi.h"

namespace platform {

namespace {

std::mutex g_lock;
std::string g_home;  // set by tests; empty: the user's own

struct Home {
  std::string home, config, data;
  bool isolated = false;
};

// The lock is held just long enough to copy g_home. A HOME that is unset or not absolute gives
// /tmp, and an XDG variable that is not absolute gives way to its default under the home folder.
Home CurrentHome() {
  Home h;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    h.home = g_home;
  }
  h.isolated = !h.home.empty();
  if (!h.isolated) {
    const char* home = std::getenv("HOME");
    h.home = home && *home == '/' ? home : "/tmp";
  }
  auto xdg = [&](const char* name, const char* fallback) {
    const char* value = h.isolated ? nullptr : std::getenv(name);
    return value && *value == '/' ? std::string(value) : h.home + fallback;
  };
  h.config = xdg("XDG_CONFIG_HOME", "/.config");
  h.data = xdg("XDG_DATA_HOME", "/.local/share");
  return h;
}

// The user's named folder (DESKTOP, DOCUMENTS…) from user-dirs.dirs, else home + fallback.
std::string UserDir(const Home& h, const std::string& key, const char* fallback) {
  std::ifstream dirs(h.config + "/user-dirs.dirs");
  std::string line, prefix = "XDG_" + key + "_DIR=";
  while (std::getline(dirs, line)) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // Dropping five characters keeps the slash: "$HOME/Bureau" under /home/u gives /home/u/Bureau.
    // A value that is neither of this form nor absolute is skipped and the search goes on.
    if (value.compare(0, 6, "$HOME/") == 0) return h.home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return h.home + fallback;
}

// Makes each leading part in turn: /a/b tries /a, then /a/b. EEXIST is also what mkdir reports for
// a plain file, so the closing stat checks that the result really is a folder.
bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0700) == 0) NoteNameMade(part);
      else if (errno != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetHomeFolder(const std::string& linuxPath) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_home = linuxPath;
  while (g_home.size() > 1 && g_home.back() == '/') g_home.pop_back();
}

// The Linux folder of a special folder; empty when it has no counterpart here.
std::string HomeFolder() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_home;
}

std::string SpecialFolderLinuxPath(int csidl) {
  const Home h = CurrentHome();
  // The create flag is masked off before the lookup, so 0x8005 is handled as CSIDL_PERSONAL.
  switch (csidl & ~CSIDL_FLAG_CREATE) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      return UserDir(h, "DESKTOP", "/Desktop");
    case CSIDL_PROGRAMS:
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_STARTMENU:
    case CSIDL_COMMON_STARTMENU:
      return h.data + "/applications";
    case CSIDL_STARTUP:
    case CSIDL_COMMON_STARTUP:
      return h.config + "/autostart";
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
      return UserDir(h, "DOCUMENTS", "/Documents");
    case CSIDL_TEMPLATES:
      return UserDir(h, "TEMPLATES", "/Templates");
    case CSIDL_FONTS:
      return h.data + "/fonts";
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
      return h.data;
    default:
      return {};
  }
}

}  // namespace platform

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  *pszPath = 0;
  const std::string folder = platform::SpecialFolderLinuxPath(csidl);
  if (folder.empty()) return E_INVALIDARG;
  // A Windows user always has these folders, so they are made rather than reported missing.
  if (!platform::MakeFolders(folder)) return E_FAIL;
  const std::string windows = platform::WindowsPathFromLinux(folder);
  // MAX_PATH counts the terminating zero, so a path of exactly that length no longer fits.
  if (windows.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(pszPath, windows.c_str(), windows.size() + 1);
  return S_OK;
}

// The create argument is ignored: the folder is made whether or not the caller asks for it.
BOOL SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL) {
  return SHGetFolderPathA(hwnd, csidl, nullptr, 0, pszPath) == S_OK;
}

void SHChangeNotify(LONG, UINT, LPCVOID, LPCVOID) {}
