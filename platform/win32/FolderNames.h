#pragma once
// The names of a folder as Windows compares them (ASCII case folded), read once per folder and
// kept, so a path that misses its exact spelling does not read the whole folder again: creating
// 20,000 files in one folder would otherwise read it 20,000 times.
//
// Kept right two ways: the program's own creates, renames and deletes are noted here by the
// layer's file calls as they happen; a change by another program shows in the folder's modified
// time and inode, checked on every lookup, and a listing read while the folder's time is still
// within the clock's last tick is read again at the next lookup (a change in the same tick would
// not move the time) unless a change of the program's own came between.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The entry of the Linux folder `folder` equal to `name` without regard to ASCII case; the
// byte-wise smallest when several differ only in case, so the choice does not depend on the order
// of the folder. False when none, or the folder cannot be read.
bool FindFolderNameNoCase(const std::string& folder, std::string_view name, std::string& found);

// The program made or removed the Linux path `path` (a file or a folder).
void NoteNameMade(const std::string& path);
void NoteNameGone(const std::string& path);

// How many names the program has removed or renamed away since the start: what was found by a
// path before may have moved.
unsigned long long NamesGoneCount();

// How many times a folder's listing was read from disk since the start (for tests).
size_t FolderListingsRead();

}  // namespace platform
