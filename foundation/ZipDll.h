#pragma once
// Binding of the archive library "ZipDll.dll", loaded on first use. Every wrapper gives 0 when the
// library or its export is missing.
#include "mfc/Afx.h"

class CZipDll {
public:
  CZipDll();
  virtual ~CZipDll();

  // 1 when the library is loaded (whether or not every export was found), 0 when it cannot be.
  BOOL Load();
  BOOL IsLoaded() const { return m_hModule != nullptr; }

  // Unpacks an archive into an existing folder; nonzero on success.
  int UnZip(LPCSTR archive, LPCSTR folder);
  int Zip(LPCSTR a, LPCSTR b);
  int ZipMultiFiles(LPCSTR a, LPCSTR b, int c, int d, int e);
  int TevZipup(LPCSTR a, LPCSTR b, int c);
  int TevUnzip(LPCSTR a, LPCSTR b, int c);
  int TevSZipup(LPCSTR a, LPCSTR b, int c, int d);
  int TevSUnzip(LPCSTR a, LPCSTR b, int c, int d);

private:
  typedef int(WINAPI* Fn2)(LPCSTR, LPCSTR);
  typedef int(WINAPI* Fn3)(LPCSTR, LPCSTR, int);
  typedef int(WINAPI* Fn4)(LPCSTR, LPCSTR, int, int);
  typedef int(WINAPI* Fn5)(LPCSTR, LPCSTR, int, int, int);

  HMODULE m_hModule = nullptr;
  Fn2 m_pfnZip = nullptr;
  Fn2 m_pfnUnZip = nullptr;
  Fn5 m_pfnZipMultiFiles = nullptr;
  Fn3 m_pfnTevZipup = nullptr;
  Fn3 m_pfnTevUnzip = nullptr;
  Fn4 m_pfnTevSZipup = nullptr;
  Fn4 m_pfnTevSUnzip = nullptr;
};

// The process-wide instance the local data store unpacks through, created on first use.
CZipDll* GetZipDll();

// What callers of UnZip do around it: the archive must be readable and the folder exist; a failure
// inside the library counts as 0.
int UnZipArchive(LPCSTR archive, LPCSTR folder);
