#pragma once
// Dealing with other programs: bring a running program's window to the front, start a program or
// document (resolving shortcuts), wait for it, split a "cd <folder>; <program> <arguments>"
// command and find a running program by its path. Short-lived: construct, call, destroy.
#include "mfc/Afx.h"

class CProcessManager {
public:
  CProcessManager();
  virtual ~CProcessManager();
  CProcessManager(const CProcessManager&) = delete;
  CProcessManager& operator=(const CProcessManager&) = delete;

  // TRUE when a visible, titled top-level window of that process was brought forward.
  BOOL ActivateProgramWindow(DWORD processId);
  BOOL ResolveShortcut(LPCSTR path, CString& target);
  // The new process's id (or its exit code when waiting), -1 after the error box.
  int LaunchProgram(LPCSTR path, LPCSTR arguments, LPCSTR folder, BOOL waitForExit);
  int WaitForProcessExit(DWORD processId);
  BOOL FormatSystemError(DWORD code, CString& text);
  virtual void ShowLaunchError(DWORD code, LPCSTR path);
  // 0 "cd", 1 a word, 2 ";", 3 the end.
  int NextCommandToken(CString& token);
  BOOL ParseLaunchCommand(LPCSTR command, CString& folder, CString& program, CString& arguments);
  // The id of a running process whose program is that path (long or short form, or its file
  // name), 0 when none.
  DWORD FindRunningProcessByPath(LPCSTR path);

protected:
  CString m_separators = " \t";
  const CString* m_command = nullptr;
  int m_position = 0;
  int m_length = 0;
};
