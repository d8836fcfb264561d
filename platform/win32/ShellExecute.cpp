/*
 * Opens addresses, programs, documents and folders, and finds the program file behind a path.
 * ShellExecuteA tries its cases in a fixed order: an address goes to xdg-open as it stands, a
 * program file goes to CreateProcessA, and whatever is left must resolve to something that exists
 * before xdg-open gets its Linux path. The opener's path is looked up on first use and then shared
 * under a lock, and SetDesktopOpener can replace it. Both entry points answer with a number
 * dressed as an HINSTANCE: 42 for success, an SE_ERR code for failure.
 */
#include "win32/ProcessApi.h"

#include <cstring>
#include <mutex>

#include "win32/ErrorApi.h"
#include "win32/Paths.h"
#include "win32/ProcessSpawn.h"

using namespace platform;

namespace {

struct Opener {
  std::mutex lock;
  std::string path = "?";  // "?" until looked up in PATH
};
Opener& TheOpener() {
  static auto* opener = new Opener;
  return *opener;
}

// PATH is searched only while the stored path is still "?". Clearing it first makes a failed
// search stick as an empty path, so later calls do not search again and callers report
// SE_ERR_NOASSOC.
std::string DesktopOpener() {
  std::lock_guard lock(TheOpener().lock);
  std::string& opener = TheOpener().path;
  if (opener == "?") {
    opener.clear();
    for (const std::string& folder : SearchPathFolders())
      if (IsExecutableFile(folder + "/xdg-open")) {
        opener = folder + "/xdg-open";
        break;
      }
  }
  return opener;
}

bool IsAddress(const std::string& file) {
  for (const char* scheme : {"http:", "https:", "ftp:", "mailto:", "file:", "news:"})
    if (file.size() >= strlen(scheme) && platform::EqualsNoAsciiCase(std::string_view(file).substr(0, strlen(scheme)), scheme))
      return true;
  return false;
}

bool IsProgramFile(const std::string& file) {
  return EndsWithNoCase(file, ".exe") || EndsWithNoCase(file, ".com") || EndsWithNoCase(file, ".bat");
}

// Windows callers take a value above 32 as success, so 42 passes that test and the SE_ERR codes do
// not.
HINSTANCE ShellResult(INT_PTR code) { return (HINSTANCE)code; }

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT) {
  if (!lpFile || !*lpFile) return ShellResult(SE_ERR_FNF);
  const std::string file = lpFile;
  const bool open = !lpOperation || !*lpOperation || platform::EqualsNoAsciiCase(lpOperation, "open") ||
                    platform::EqualsNoAsciiCase(lpOperation, "explore");
  if (!open) return ShellResult(SE_ERR_NOASSOC);
  std::string opener = DesktopOpener();
  DWORD pid = 0;
  if (IsAddress(file)) {
    if (opener.empty()) return ShellResult(SE_ERR_NOASSOC);
    if (!SpawnProgram(opener, {opener, file}, LinuxFolder(platform::CurrentDirectory()), nullptr, &pid)) return ShellResult(SE_ERR_NOASSOC);
    CloseHandle(AdoptChildProcess(pid));
    return ShellResult(42);
  }
  if (IsProgramFile(file)) {
    // The quotes keep a path with spaces in one piece: Z:\My App\a.exe with -x becomes "Z:\My
    // App\a.exe" -x.
    std::string line = "\"" + file + "\"";
    if (lpParameters && *lpParameters) line += std::string(" ") + lpParameters;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, lpDirectory, nullptr, &pi)) {
      DWORD e = GetLastError();
      return ShellResult(e == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                                                           : SE_ERR_FNF);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ShellResult(42);
  }
  // A document or folder: it must exist; then the desktop decides what opens it.
  std::string path = file;
  // An offset of 0 means a bare name with no folder part; only such a name is looked for in
  // lpDirectory.
  if (platform::FileNameOffset(path) == 0 && lpDirectory && *lpDirectory) path = WithSeparator(lpDirectory) + path;
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(path, resolved, e) || !resolved.exists)
    return ShellResult(resolved.parentExists ? SE_ERR_FNF : SE_ERR_PNF);
  if (opener.empty() || !SpawnProgram(opener, {opener, resolved.linuxPath}, std::string(), nullptr, &pid))
    return ShellResult(SE_ERR_NOASSOC);
  CloseHandle(AdoptChildProcess(pid));
  return ShellResult(42);
}

HINSTANCE FindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult) {
  if (lpResult) *lpResult = 0;
  if (!lpFile || !*lpFile || !lpResult) return ShellResult(SE_ERR_FNF);
  std::string path = lpFile;
  if (platform::FileNameOffset(path) == 0 && lpDirectory && *lpDirectory) path = WithSeparator(lpDirectory) + path;
  if (IsProgramFile(path)) {
    DWORD error = 0;
    std::string program = FindProgram(path, &error);
    if (program.empty())
      return ShellResult(error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF
                         : error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                         : SE_ERR_FNF);
    CopyOutText(platform::WindowsPathFromLinux(program), lpResult, MAX_PATH);
    return ShellResult(42);
  }
  platform::ResolvedPath resolved;
  DWORD e = 0;
  if (!platform::ResolvePath(path, resolved, e) || !resolved.exists)
    return ShellResult(resolved.parentExists ? SE_ERR_FNF : SE_ERR_PNF);
  // An existing file that is not a program has no program named for it here, and lpResult stays
  // empty.
  return ShellResult(SE_ERR_NOASSOC);
}

namespace platform {

// Setting "?" brings back the search of PATH at the next use; an empty path means there is no
// opener.
void SetDesktopOpener(const std::string& linuxPath) {
  std::lock_guard lock(TheOpener().lock);
  TheOpener().path = linuxPath;
}

}  // namespace platform
