#pragma once
// Starting programs and the helpers that the process, shell and process-list calls share.
#include <string>
#include <vector>

#include "win32/WinDef.h"

namespace platform {

bool EndsWithNoCase(const std::string& s, const char* tail);
bool IsExecutableFile(const std::string& linuxPath);
std::vector<std::string> SearchPathFolders();  // the Linux folders of PATH, in order
std::string WithSeparator(std::string folder);
// The Linux path of the folder a Windows path names; empty when it is no existing folder.
std::string LinuxFolder(const std::string& windowsFolder);

// The Linux program for a Windows program name; empty with the Windows error when none is found.
std::string FindProgram(const std::string& name, DWORD* error);
// Starts a program with these arguments (GBK) in a folder (Linux path), with an environment block
// of "name=value" strings or the own one. No shell reads the arguments. False with the error set.
bool SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& linuxFolder, LPVOID environment, DWORD* pid);
// A handle to a child just started; the child is reaped when it ends.
HANDLE AdoptChildProcess(DWORD pid);
// The process id behind a process handle or the pseudo handle; false with ERROR_INVALID_HANDLE.
bool ProcessIdOfHandle(HANDLE hProcess, DWORD* pid);

// Copies text into a caller's buffer of size bytes, cut to fit; the count copied.
DWORD CopyOutText(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace platform
