#pragma once
// Whole-file reads and replacing writes for the layer's own stores (ini files, the registry).
#include "win32/WinDef.h"

#include <string>

namespace platform {

// False with the last error set when the file cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// Writes beside the file and renames over it, so a failed write never leaves half a file; a
// link is written through, not replaced, and an existing file keeps its mode.
bool ReplaceWholeFile(const std::string& path, const std::string& data);

}  // namespace platform
