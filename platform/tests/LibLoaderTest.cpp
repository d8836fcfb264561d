/*
 * Checks how library names are matched to registered modules, shared object files and modules that
 * are present from the start, and which error a failure leaves. The tests register local functions
 * as a module or put a real plugin into a temporary folder, then load it, look up its functions,
 * call them and free it. Handles are counted, so a module stays until its last load has been
 * freed. Registrations are not tied to a test object, so a test that makes one must also remove
 * it.
 */
#include "mfc/Afx.h"
#include "testing/TempFolder.h"
#include "win32/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

int Twice(int v) { return 2 * v; }
int Thrice(int v) { return 3 * v; }

typedef int (*IntFn)(int);
typedef int (*AddFn)(int, int);
typedef int (*CountFn)();

// The plugin is read in binary mode so that its bytes stay exact. If it cannot be opened the
// result is empty, and the test fails later when it loads the copy.
std::string PluginBytes() {
  std::ifstream in(QV_TEST_PLUGIN, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(LibLoader, MissingModulesAndExportsFailWithTheirErrors) {
  platform::TempFolder folder;
  const char* missing[] = {"NoSuchCompanion.dll", "nosuch", "Z:\\no\\where\\x.dll", "C:\\x.dll"};
  for (const char* name : missing) {
    // Clearing the error first makes sure the value checked below was set by this call and not by
    // the one before.
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND) << name;
  }
  EXPECT_EQ(GetModuleHandle("uxtheme.dll"), nullptr);
  platform::RegisterBuiltinModule("Probe.dll", {{"Twice", &Twice}});
  HMODULE probe = LoadLibrary("probe.DLL");
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(GetProcAddress(probe, "Thrice"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  // An ordinal is passed as a small number in place of the name pointer, so it must not be read as
  // text.
  EXPECT_EQ(GetProcAddress(probe, (LPCSTR)(UINT_PTR)1), nullptr);  // by ordinal
  FreeLibrary(probe);
  platform::UnregisterBuiltinModule("Probe.dll");
}

TEST(LibLoader, BuiltinModuleIsFoundByFileNameAndCounted) {
  platform::RegisterBuiltinModule("RecvSendProbe.dll", {{"Twice", &Twice}, {"Thrice", &Thrice}});
  HMODULE a = LoadLibrary("Z:\\opt\\qv\\RECVSENDPROBE.DLL");  // folder ignored, case folded
  ASSERT_NE(a, nullptr);
  // The handle must fit in 32 bits even where pointers are wider.
  EXPECT_LE(HandleToValue(a), 0xFFFFFFFFu);
  HMODULE b = LoadLibrary("recvsendprobe");  // ".dll" implied
  EXPECT_EQ(a, b);
  auto twice = reinterpret_cast<IntFn>(GetProcAddress(a, "Twice"));
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(GetModuleHandle("RecvSendProbe.dll"), a);
  // Two loads gave the same handle, so it takes two frees to let the module go.
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandle("RecvSendProbe.dll"), a);  // one reference left
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(GetModuleHandle("RecvSendProbe.dll"), nullptr);
  // The handle is stale now, and the error is for the handle, not for a missing function.
  EXPECT_EQ(GetProcAddress(a, "Twice"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(a));
  platform::UnregisterBuiltinModule("RecvSendProbe.dll");
}

TEST(LibLoader, SharedObjectStandsForTheDll) {
  platform::TempFolder folder;
  // The temporary folder serves as the program folder, so a bare file name is enough for the load.
  folder.Write("QvTestPlugin.so", PluginBytes());
  HMODULE plugin = LoadLibrary("QVTESTPLUGIN.DLL");  // from the program folder, case folded
  ASSERT_NE(plugin, nullptr) << GetLastError();
  auto add = reinterpret_cast<AddFn>(GetProcAddress(plugin, "PluginAdd"));
  auto calls = reinterpret_cast<CountFn>(GetProcAddress(plugin, "PluginCalls"));
  ASSERT_TRUE(add && calls);
  EXPECT_EQ(add(2, 3), 5);
  // The count is kept inside the plugin, which is how the reload below can be seen to start afresh
  // at 1.
  EXPECT_EQ(calls(), 1);
  EXPECT_EQ(calls(), 2);
  EXPECT_EQ(platform::LoadedModulePath(plugin), folder.Windows("QvTestPlugin.so"));
  // The program's own module is not a loaded library and gives an empty path.
  EXPECT_EQ(platform::LoadedModulePath(GetModuleHandle(nullptr)), "");
  EXPECT_EQ(GetProcAddress(plugin, "Missing"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(plugin));
  // The last reference unloaded it: a new load starts from fresh state.
  HMODULE again = LoadLibrary(folder.Windows("QvTestPlugin.dll").c_str());
  ASSERT_NE(again, nullptr);
  calls = reinterpret_cast<CountFn>(GetProcAddress(again, "PluginCalls"));
  EXPECT_EQ(calls(), 1);
  FreeLibrary(again);
  // A file that is not a library is there but cannot load.
  folder.Write("Broken.so", "not an ELF file");
  EXPECT_EQ(LoadLibrary("Broken.dll"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);
}

TEST(LibLoader, SystemModulesOfTheLayer) {
  EXPECT_NE(GetModuleHandle(nullptr), nullptr);
  HMODULE kernel = GetModuleHandle("KERNEL32.DLL");  // present without being loaded
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(GetProcAddress(kernel, "CreateToolhelp32Snapshot"), nullptr);
  HMODULE psapi = LoadLibrary("PSAPI.DLL");
  ASSERT_NE(psapi, nullptr);
  typedef BOOL (*EnumFn)(DWORD*, DWORD, LPDWORD);
  auto enumProcesses = reinterpret_cast<EnumFn>(GetProcAddress(psapi, "EnumProcesses"));
  ASSERT_NE(enumProcesses, nullptr);
  DWORD ids[4096], bytes = 0;
  EXPECT_TRUE(enumProcesses(ids, sizeof ids, &bytes));
  EXPECT_GT(bytes, 0u);
  FreeLibrary(psapi);
}

}  // namespace
