#pragma once
// The crash recorder: when an exception escapes start-up or the message loop, the guard around
// them calls CrashRecorder, which writes "ERRORLOG.TXT" (exception, registers, code bytes, stack,
// modules, system) and "CRASH.DMP" into the current directory and starts "Reporter.exe" from the
// program folder. It uses nothing of the program's own state, only the system.
#include "win32/Windows.h"

// The fault as the guard hands it over.
struct CrashExceptionRecord {
  DWORD code;
  DWORD flags;
  ULONG_PTR address;  // the faulting instruction
  DWORD parameterCount;
  ULONG_PTR parameters[15];
};

// Registers of the faulting thread, and what the guard knows of its stack and readable memory.
struct CrashContext {
  ULONG_PTR edi, esi, eax, ebx, ecx, edx, eip, ebp, esp, eflags;
  DWORD segCs, segSs;
  ULONG_PTR stackBase;  // the thread's stack top; 0 when unknown
  // Whether a byte may be read; null: none may (the code bytes are then reported unreadable).
  BOOL (*isReadable)(ULONG_PTR address);
  // Copies the stack out for the report when set (the words are then read as the system sees
  // them); null: the stack is read in place.
  size_t (*readMemory)(ULONG_PTR address, void* out, size_t size);
};

struct CrashPointers {
  CrashExceptionRecord* record;
  CrashContext* context;
};

// Writes the crash files and starts the reporter. Returns handledResult; 0 when the report file
// cannot be created, or when the reporter was asked for and could not be started.
int CrashRecorder(CrashPointers* pointers, LPCSTR site, BOOL startReporter, int handledResult);

// Pieces of the report, apart so they can be checked.
LPCSTR GetExceptionDescription(DWORD code);
// "%d/%d/%d %02d:%02d:%02d" (month, day, year, time at two-second resolution); empty on failure.
void FormatFileTimeText(char* out, size_t size, const FILETIME& time);
void GetWindowsVersionText(char* name, size_t nameSize, char* version, size_t versionSize);
LPCSTR FileNamePart(LPCSTR path);
// Formats the stack lines of [start, end) (words read from memory) into the report buffer.
void DumpStackWords(HANDLE file, const BYTE* start, ULONG_PTR firstAddress, size_t bytes);

// The guard of the running program: a fault of any thread is recorded as above (the report, the
// dump, the reporter) on a stack of its own, and the program then ends with exit code 1.
void InstallCrashGuard();

// "Reporter.exe" beside the program; the test points it elsewhere.
void SetCrashReporterName(LPCSTR name);
