#pragma once
// The registry archiver: a byte stream kept under a registry key in 16-byte binary values, with
// an integrity text; and the key paths of profiles.
#include "mfc/Afx.h"

// Four ELF hash words fed byte by byte in turn.
class CUiIntegrityHash {
public:
  void Update(const BYTE* pBytes, UINT nLength);
  CString GetText() const;

private:
  DWORD m_h[4] = {0, 0, 0, 0};
  int m_nPos = 0;
};

class CUiRegistryArchiver {
public:
  // The key path is relative to HKEY_CURRENT_USER.
  static bool Write(CMemFile& stream, LPCSTR lpszKeyPath);
  static bool Read(CMemFile& stream, LPCSTR lpszKeyPath);
};

CString BuildProfileRegistryPath(LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile, LPCSTR lpszPart);
CString BuildCommandManagerPath(LPCSTR lpszCompany, LPCSTR lpszProduct, LPCSTR lpszProfile);
bool DeleteRegistryEntry(HKEY hRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
