/*
 * Implements the Windows library calls on top of dlopen and dlsym. A load reduces the name to a
 * lower-case key, then looks in the table of loaded modules, the registered built-ins and the
 * disk, in that order. Whatever it finds gets a made-up numeric handle, through which later calls
 * reach the module's entry. The tables and reference counts sit in one shared Loader and are
 * touched only under its lock. System modules are registered lazily, by the first load or by-name
 * handle lookup.
 */
#include "win32/LibLoader.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/ErrorApi.h"
#include "win32/Paths.h"

namespace platform {
void RegisterSystemModules();  // the layer's own system libraries (ProcessApi.cpp)
}

namespace {

// Never given to a loaded library and never put in the module table, so FreeLibrary and
// GetProcAddress answer it with ERROR_INVALID_HANDLE.
constexpr DWORD kProgramModule = 0x00400000;
constexpr DWORD kFirstModule = 0x10000000;
constexpr DWORD kModuleStep = 0x00010000;

// Changes only A to Z, whatever the locale; other bytes pass through, so names differing in the
// case of a non-ASCII letter stay distinct.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return s;
}

struct Builtin {
  std::string fileName;  // as registered
  std::map<std::string, FARPROC> exports;
};

struct Module {
  std::string key;  // lower-case file name
  std::string windowsPath;  // the file it came from
  // Shared with the registry: a loaded module keeps its exports after the name is unregistered or
  // registered anew.
  std::shared_ptr<Builtin> builtin;
  // From dlopen; null exactly when builtin is set.
  void* dl = nullptr;
  int refs = 0;
};

struct Loader {
  std::recursive_mutex lock;  // system module registration runs under it
  std::map<std::string, std::shared_ptr<Builtin>> builtins;  // by lower-case file name
  std::map<DWORD, Module> modules;
  DWORD next = kFirstModule;
  bool systemRegistered = false;
};

Loader& TheLoader() {
  // Never deleted, so calls made while static objects are being destroyed at exit still find it.
  static auto* loader = new Loader;
  return *loader;
}

// The file name a module is known by: the last name of the path, ".dll" added when it has no
// extension (a trailing '.' means "no extension, add none").
std::string ModuleFileName(const std::string& name) {
  std::string file = name.substr(platform::FileNameOffset(name));
  // "Tev." gives "Tev", "Tev" gives "Tev.dll", and "Tev.drv" stays as it is.
  if (!file.empty() && file.back() == '.')
    file.pop_back();
  else if (file.find('.') == std::string::npos)
    file += ".dll";
  return file;
}

// The shared object that stands for a Windows library name: ".dll" read as ".so".
std::string SharedObjectName(const std::string& windowsName) {
  std::string name = windowsName;
  size_t dot = name.rfind('.');
  size_t sep = platform::FileNameOffset(name);
  // The dot must lie in the last name: in "a.b\Tev" it belongs to the folder, so the result is
  // "a.b\Tev.so". An extension other than ".dll" is kept.
  if (dot != std::string::npos && dot >= sep && LowerAscii(name.substr(dot)) == ".dll") name.replace(dot, 4, ".so");
  else if (dot == std::string::npos || dot < sep) name += ".so";
  return name;
}

bool IsRegularFile(const std::string& linuxPath) {
  struct stat st;
  return stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Finds the shared object for a name: the folder the name gives, else the program folder, else
// the current folder.
std::string FindSharedObject(const std::string& name) {
  const std::string so = SharedObjectName(name);
  std::vector<std::string> candidates;
  bool hasFolder = platform::FileNameOffset(so) != 0;
  if (hasFolder) {
    candidates.push_back(so);
  } else {
    candidates.push_back(platform::ProgramFolder() + so);
    std::string current = platform::CurrentDirectory();
    // A root such as "C:\" already ends in the separator.
    if (current.empty() || current.back() != '\\') current += '\\';
    candidates.push_back(current + so);
  }
  for (const std::string& c : candidates) {
    platform::ResolvedPath resolved;
    DWORD error = 0;
    if (platform::ResolvePath(c, resolved, error) && resolved.exists && IsRegularFile(resolved.linuxPath))
      return resolved.linuxPath;
  }
  return std::string();
}

// The caller holds the lock. Only the key is compared, so same-named files from two folders count
// as one module: the first one loaded.
Module* FindLoaded(Loader& l, const std::string& key, DWORD* value) {
  for (auto& [v, m] : l.modules)
    if (m.key == key) {
      *value = v;
      return &m;
    }
  return nullptr;
}

void EnsureSystemModules(Loader& l) {
  if (l.systemRegistered) return;
  // Set before the call, so that registration code coming back into the loader on this thread
  // doesn't start it again.
  l.systemRegistered = true;
  platform::RegisterSystemModules();
}

// Hands out 0x10000000, 0x10010000 and so on, going back to the start on reaching 0x7FFF0000. A
// freed value therefore isn't reused until the wrap, and values still loaded are then stepped
// over.
DWORD NewModuleValue(Loader& l) {
  while (l.modules.count(l.next) || l.next == kProgramModule) l.next += kModuleStep;
  DWORD v = l.next;
  l.next += kModuleStep;
  if (l.next >= 0x7FFF0000u) l.next = kFirstModule;
  return v;
}

}  // namespace

namespace platform {

void RegisterBuiltinModule(const char* fileName, std::initializer_list<ModuleExport> exports) {
  auto builtin = std::make_shared<Builtin>();
  builtin->fileName = fileName;
  // A name listed twice keeps its last address.
  for (const ModuleExport& e : exports) builtin->exports[e.name] = e.address;
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  l.builtins[LowerAscii(fileName)] = std::move(builtin);
}

void UnregisterBuiltinModule(const char* fileName) {
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  l.builtins.erase(LowerAscii(fileName));
}

HMODULE ProgramModule() { return ValueToHandle<HMODULE>(kProgramModule); }

std::string LoadedModulePath(HMODULE hModule) {
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  auto it = l.modules.find(HandleToValue(hModule));
  return it == l.modules.end() ? std::string() : it->second.windowsPath;
}

}  // namespace platform

// The file handle and the flags are ignored, so a load asked for as a data file is still a full
// load.
HMODULE LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  const std::string name = lpLibFileName;
  const std::string key = LowerAscii(ModuleFileName(name));
  Loader& l = TheLoader();
  // Held through dlopen too; the lock is recursive, so a library's initialisers may call the
  // loader on this thread.
  std::lock_guard lock(l.lock);
  EnsureSystemModules(l);
  DWORD value = 0;
  if (Module* m = FindLoaded(l, key, &value)) {
    ++m->refs;
    return ValueToHandle<HMODULE>(value);
  }
  Module module;
  module.key = key;
  module.refs = 1;
  if (auto it = l.builtins.find(key); it != l.builtins.end()) {
    module.builtin = it->second;
    module.windowsPath = platform::ProgramFolder() + it->second->fileName;
  } else {
    // The folder is kept and only the file name normalised: "lib\Tev" becomes "lib\Tev.dll", then
    // looked for as "lib\Tev.so".
    std::string path = FindSharedObject(name.substr(0, platform::FileNameOffset(name)) + ModuleFileName(name));
    if (path.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return NULL;
    }
    module.windowsPath = platform::WindowsPathFromLinux(path);
    // RTLD_NOW makes a missing function fail the load here rather than at its first call;
    // RTLD_LOCAL keeps the library's symbols from resolving those of libraries loaded later.
    module.dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module.dl) {
      SetLastError(ERROR_BAD_EXE_FORMAT);  // there, but not a library we can load
      return NULL;
    }
  }
  // Reached only on success, so a failed load leaves no entry and uses up no value.
  value = NewModuleValue(l);
  l.modules.emplace(value, std::move(module));
  return ValueToHandle<HMODULE>(value);
}

HMODULE LoadLibraryA(LPCSTR lpLibFileName) { return LoadLibraryExA(lpLibFileName, NULL, 0); }

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return platform::ProgramModule();
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  EnsureSystemModules(l);
  DWORD value = 0;
  // A built-in that is registered but not yet loaded isn't found here.
  if (FindLoaded(l, LowerAscii(ModuleFileName(lpModuleName)), &value)) return ValueToHandle<HMODULE>(value);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return NULL;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  auto it = l.modules.find(HandleToValue(hModule));
  if (it == l.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  // An ordinal (a value below 0x10000 in place of a name) is not kept by this loader.
  if ((UINT_PTR)lpProcName < 0x10000) {
    // A null name ends here as well, before it could be read as a string.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return NULL;
  }
  FARPROC address = nullptr;
  if (it->second.builtin) {
    // Export names, unlike module names, match by exact case.
    auto e = it->second.builtin->exports.find(lpProcName);
    if (e != it->second.builtin->exports.end()) address = e->second;
  } else if (void* symbol = dlsym(it->second.dl, lpProcName)) {
    static_assert(sizeof symbol == sizeof address);
    memcpy(&address, &symbol, sizeof address);  // what dlsym finds in a library is code
  }
  if (!address) SetLastError(ERROR_PROC_NOT_FOUND);
  return address;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  Loader& l = TheLoader();
  std::lock_guard lock(l.lock);
  auto it = l.modules.find(HandleToValue(hLibModule));
  if (it == l.modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Two loads of one name need two calls: refs goes 2, 1, 0, and only the last closes the library
  // and drops the entry.
  if (--it->second.refs == 0) {
    if (it->second.dl) dlclose(it->second.dl);
    l.modules.erase(it);
  }
  return TRUE;
}
