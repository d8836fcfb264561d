/*
 * Loads an archive library at run time and forwards calls to its exports through function
 * pointers. Load fills the pointers, and a wrapper whose pointer is still null returns 0 instead
 * of calling. UnZipArchive checks its paths first and then unpacks through the shared instance
 * from GetZipDll.
 */
#include "foundation/ZipDll.h"

#include <mutex>

#include "win32/FileApi.h"
#include "win32/LibLoader.h"

CZipDll::CZipDll() = default;

CZipDll::~CZipDll() {
  if (m_hModule) FreeLibrary(m_hModule);
}

BOOL CZipDll::Load() {
  // A repeated call keeps the library and its pointers; after a failed load the handle is still
  // null, so the next call tries again.
  if (m_hModule) return TRUE;
  m_hModule = LoadLibraryA("ZipDll.dll");
  if (!m_hModule) return FALSE;
  // GetProcAddress gives null for a missing export, which disables just that wrapper.
  m_pfnZip = reinterpret_cast<Fn2>(GetProcAddress(m_hModule, "Zip"));
  m_pfnUnZip = reinterpret_cast<Fn2>(GetProcAddress(m_hModule, "UnZip"));
  m_pfnZipMultiFiles = reinterpret_cast<Fn5>(GetProcAddress(m_hModule, "ZipMultiFiles"));
  m_pfnTevZipup = reinterpret_cast<Fn3>(GetProcAddress(m_hModule, "TevZipup"));
  m_pfnTevUnzip = reinterpret_cast<Fn3>(GetProcAddress(m_hModule, "TevUnzip"));
  m_pfnTevSZipup = reinterpret_cast<Fn4>(GetProcAddress(m_hModule, "TevSZipup"));
  m_pfnTevSUnzip = reinterpret_cast<Fn4>(GetProcAddress(m_hModule, "TevSUnzip"));
  return TRUE;
}

int CZipDll::UnZip(LPCSTR archive, LPCSTR folder) {
  return m_pfnUnZip ? m_pfnUnZip(archive, folder) : 0;
}
int CZipDll::Zip(LPCSTR a, LPCSTR b) { return m_pfnZip ? m_pfnZip(a, b) : 0; }
int CZipDll::ZipMultiFiles(LPCSTR a, LPCSTR b, int c, int d, int e) {
  return m_pfnZipMultiFiles ? m_pfnZipMultiFiles(a, b, c, d, e) : 0;
}
int CZipDll::TevZipup(LPCSTR a, LPCSTR b, int c) { return m_pfnTevZipup ? m_pfnTevZipup(a, b, c) : 0; }
int CZipDll::TevUnzip(LPCSTR a, LPCSTR b, int c) { return m_pfnTevUnzip ? m_pfnTevUnzip(a, b, c) : 0; }
int CZipDll::TevSZipup(LPCSTR a, LPCSTR b, int c, int d) {
  return m_pfnTevSZipup ? m_pfnTevSZipup(a, b, c, d) : 0;
}
int CZipDll::TevSUnzip(LPCSTR a, LPCSTR b, int c, int d) {
  return m_pfnTevSUnzip ? m_pfnTevSUnzip(a, b, c, d) : 0;
}

CZipDll* GetZipDll() {
  // Download and attachment workers may both be first; the library is freed at exit.
  static std::once_flag once;
  static CZipDll* instance = nullptr;
  std::call_once(once, [] {
    static CZipDll zip;
    zip.Load();
    instance = &zip;
  });
  // call_once does not run again, so a library that could not be loaded the first time gets
  // another try here at each request.
  if (!instance->IsLoaded()) instance->Load();
  return instance;
}

int UnZipArchive(LPCSTR archive, LPCSTR folder) {
  if (!archive || !folder) return 0;
  // Opened only to prove that the archive exists and can be read; the handle is closed before the
  // library gets the path.
  HANDLE probe = CreateFileA(archive, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(probe);
  DWORD attributes = GetFileAttributesA(folder);
  // The failure value has all bits set, the directory bit included, so it must be tested
  // separately.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  try {
    // An exception from loading or unpacking ends in the handler below and becomes 0.
    return GetZipDll()->UnZip(archive, folder);
  } catch (...) {
    return 0;
  }
}
