#pragma once
// What an item identifier of the layer's shell names: shared by the namespace and its icons.
#include <string>

#include "win32/ShlObj.h"

namespace platform::shell {

enum class Place { Desktop, Computer, Documents, Drive, Folder, File };

struct Location {
  Place place = Place::Desktop;
  std::string path;      // Windows path; for the desktop its folder's, empty when it has none
  std::string name;      // the last item's name (folders and files)
  DWORD attributes = 0;  // file attributes kept in the identifier
};

Location DesktopLocation();
// Follows an identifier relative to `base`; false for a malformed item or one that cannot stand
// where it is (a drive under a folder, anything under a file).
bool Follow(const Location& base, LPCITEMIDLIST pidl, Location& out);
// The attributes of `asked` that the place has; looks on disk only for SFGAO_HASSUBFOLDER.
SFGAOF AttributesOf(const Location& at, SFGAOF asked);
std::string NormalName(const Location& at);  // as SHGDN_NORMAL names it
// The desktop's identifier of a Windows path that exists, as its items' bytes (no terminator).
HRESULT ParseFromDesktop(const std::string& windowsPath, std::string& items);

}  // namespace platform::shell
