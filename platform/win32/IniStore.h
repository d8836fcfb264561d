#pragma once
// Ini files on disk by Linux path. Parsed files are kept while their size, time and inode stand,
// so the many reads of one file in a row parse it once; every change is written through at once.
// Callers hold IniLock() around a load and its use, and around a change.
#include "win32/IniDocument.h"

#include <functional>
#include <mutex>
#include <string>

namespace platform {

std::mutex& IniLock();

enum class IniLoad { Ok, Missing, Failed };
// The parsed file; Missing and Failed leave *doc null and set the last error.
IniLoad LoadIni(const std::string& path, const IniDocument** doc);

// Applies change to the file (an empty document when it does not exist yet) and writes it back
// when change answers true. The folder is never created. False, with the last error set, when the
// file cannot be read or written; an unreadable file is never replaced.
bool ChangeIni(const std::string& path, const std::function<bool(IniDocument&)>& change,
               bool createMissing = true);

}  // namespace platform
