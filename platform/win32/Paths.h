#pragma once
// Windows paths onto the Linux tree. The system sees drive Z: as the Linux root ("Z:\opt\x" is
// /opt/x), takes '\' and '/' alike, and names are GBK; they become UTF-8 only here, at the OS.
// A name that does not exist as spelled is looked up again without regard to ASCII case, one
// component at a time, so "DAY\X.BLK" finds day/x.blk as it would on Windows.
#include "win32/WinDef.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Absolute, normalised Windows form of a path ("Z:\a\b", "Z:\" for the root): separators
// unified, "." and ".." applied, trailing dots and blanks of names dropped, relative paths taken
// against the current directory. A trailing separator is kept. False with the Windows error when
// the path names another drive, a network share or nothing at all.
bool FullWindowsPath(std::string_view path, std::string& full, DWORD& error);

struct ResolvedPath {
  std::string linuxPath;   // UTF-8; existing components carry their spelling on disk
  std::string windowsPath; // the normalised Windows form
  bool exists = false;     // the whole path names a file or folder
  bool parentExists = false;  // the folder that holds the last name exists
  bool isDirectory = false;
};

// Maps a Windows path to the Linux path to hand to the OS. False with the Windows error only
// when the path itself is unusable; a missing file is reported through the flags.
bool ResolvePath(std::string_view path, ResolvedPath& out, DWORD& error);

// The Linux path of `path` spelled exactly as given, without looking at the disk: what an open
// tries first, since nearly every path the program builds is spelled as on disk. False with the
// Windows error when the path itself is unusable.
bool ExactLinuxPath(std::string_view path, std::string& linuxPath, std::string& windowsPath, DWORD& error);

// The error Windows gives when opening a path that does not exist.
inline DWORD MissingPathError(const ResolvedPath& r) {
  return r.parentExists ? 2 /*ERROR_FILE_NOT_FOUND*/ : 3 /*ERROR_PATH_NOT_FOUND*/;
}

// "/tmp/x" as the system sees it: "Z:\tmp\x", GBK.
std::string WindowsPathFromLinux(std::string_view linuxPath);

// Splits a Windows path at its separators, stepping over double-byte characters whose second
// byte happens to be '\'. Empty names are dropped.
std::vector<std::string> SplitWindowsPath(std::string_view path);

// Offset of the last name in a Windows path (after the last separator), double-byte aware.
size_t FileNameOffset(std::string_view path);

// Compares ignoring the case of ASCII letters only; other bytes compare as they are.
bool EqualsNoAsciiCase(std::string_view a, std::string_view b);

// Process-wide current directory, kept in Windows form.
std::string CurrentDirectory();
void SetCurrentDirectoryPath(std::string fullWindowsPath);

// The program file and its folder ("Z:\opt\qv\" with the separator). Tests point them at a
// temporary folder; by default they follow the running executable.
std::string ModuleFileName();
// The running program's own file on the Linux side, whatever module name the program took (a
// desktop entry starts it by this); empty when unknown.
std::string RunningProgramLinuxPath();
std::string ProgramFolder();
void SetModuleFileName(std::string_view windowsPath);
void SetProgramFolder(std::string_view windowsFolder);  // the module becomes <folder>\Merowlind.exe

// Folder GetTempPath reports, with the separator; by default $TMPDIR or /tmp.
std::string TempFilesFolder();
void SetTempFilesFolder(std::string_view windowsFolder);

}  // namespace platform
