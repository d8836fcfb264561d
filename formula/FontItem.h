#pragma once
// A font item of the display settings; it owns its font object.
#include "mfc/Afx.h"

class CFont;

class CFontItem {
 public:
  explicit CFontItem(short id = -1, CFont* font = nullptr, LPCSTR name = nullptr);
  ~CFontItem();
  CFontItem(const CFontItem&) = delete;
  CFontItem& operator=(const CFontItem&) = delete;

  short id;
  CFont* font;  // owned
  CString name;
};
