#pragma once
// Whole files read by name from folders the thread keeps open: a reader of thousands of files in
// a few folders (a market's day files) walks each folder's path once, not once a file.
//
// A kept folder is looked up by its path again when the program itself renamed or removed any
// name since it was opened, and at least once a second, so a folder another program put in its
// place is seen within a second. Files changed inside a kept folder are seen at once.
#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

// Reads the file `name` of the folder at the Windows path `folder` from its start into `room`,
// which grows while it fills (never beyond `limit` bytes) and never shrinks; `bytes` the length
// read. False when the file cannot be read this way: missing, a name the folder may spell
// otherwise or that needs mapping (only plain ASCII names are taken), not a file, `limit` bytes or
// longer, or an error. The caller then opens it by its whole path, which says why.
bool ReadKeptFolderFile(std::string_view folder, std::string_view name, std::vector<unsigned char>& room,
                        size_t& bytes, size_t limit);

// The file at the Windows path `path` into `room` as above: by name from its folder kept open when
// it can be, else through the path's lookup (another spelling, a name that needs mapping). A file
// of `limit` bytes or more gives `limit` bytes, for the caller to refuse. False when it is missing,
// not a file, or cannot be read.
bool ReadFileIntoRoom(std::string_view path, std::vector<unsigned char>& room, size_t& bytes, size_t limit);

}  // namespace platform
