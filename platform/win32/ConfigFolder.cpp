/*
 * Picks the settings folder from the environment on each call and creates the parts of it that are
 * absent.
 */
#include "win32/ConfigFolder.h"
#include "win32/FolderNames.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace platform {

namespace {

void MakeConfigFolders(const std::string& path) {
  // Starts at 1 to pass the leading slash: /a/b tries /a, then /a/b. An existing part is passed
  // over; another failure ends the walk.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0700) == 0) NoteNameMade(part);
      else if (errno != EEXIST) return;
    }
  }
}

}  // namespace

std::string ConfigFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  std::string folder = base + "/qvterminal";
  MakeConfigFolders(folder);
  return folder;
}

}  // namespace platform
