#pragma once
// Loading libraries by name. A name is looked up first among the built-in modules (the companion
// stand-ins and the layer's own system modules), by file name without regard to case and with any
// folder ignored; any other name is a shared object: "X.dll" is loaded as "X.so" from the folder
// the name gives, else from the program folder, else from the current folder.
#include <initializer_list>
#include <string>

#include "win32/WinDef.h"

typedef INT_PTR(WINAPI* FARPROC)();

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u

// NULL with ERROR_MOD_NOT_FOUND when no module has the name. Each success counts a reference.
HMODULE LoadLibraryA(LPCSTR lpLibFileName);
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
// A module already loaded, without counting a reference; NULL gives the program's own module.
HMODULE GetModuleHandleA(LPCSTR lpModuleName);
// NULL with ERROR_PROC_NOT_FOUND when the module has no such export (ordinals are not kept).
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
// Drops a reference; the last one unloads the module and its handle becomes invalid.
BOOL FreeLibrary(HMODULE hLibModule);
#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA

namespace platform {

// One export of a built-in module: {"TevConnect", &TevConnect}.
struct ModuleExport {
  template <class R, class... A>
  ModuleExport(const char* exportName, R (*function)(A...))
      : name(exportName), address(reinterpret_cast<FARPROC>(function)) {}
  const char* name;
  FARPROC address;
};

// Adds a module that LoadLibrary finds by its file name ("RecvSend.dll"). Companions call this
// from their registration function at start-up; registering a name again replaces its exports.
void RegisterBuiltinModule(const char* fileName, std::initializer_list<ModuleExport> exports);
void UnregisterBuiltinModule(const char* fileName);

// The handle GetModuleHandle(NULL) gives, the program's instance handle.
HMODULE ProgramModule();

// The Windows path of a loaded library's file (a built-in module is taken to sit in the program
// folder); empty for the program's own module or a handle that names no loaded library.
std::string LoadedModulePath(HMODULE hModule);

}  // namespace platform
