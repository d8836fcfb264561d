#pragma once
// Small helpers the information windows share: the application profile and fixed-size text fields.
#include <cstring>

#include "mfc/Afx.h"

// The application profile's path, null without an application object.
inline LPCSTR InfoProfileFile() {
  CWinApp* app = AfxGetApp();
  return app ? app->m_pszProfileName : nullptr;
}

// The text of a fixed-size field, which is not terminated when it is full.
inline CString FieldText(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }
