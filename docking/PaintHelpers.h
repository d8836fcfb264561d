#pragma once
// Small helpers shared by the styles' painters.
#include "mfc/Afx.h"

namespace paint {

// Saves the text attributes a painter changes and puts them back when it returns.
struct TextState {
  CDC& dc;
  int mode;
  COLORREF bk, text;
  explicit TextState(CDC& d) : dc(d), mode(d.GetBkMode()), bk(d.GetBkColor()), text(d.GetTextColor()) {}
  ~TextState() {
    dc.SetBkMode(mode);
    dc.SetBkColor(bk);
    dc.SetTextColor(text);
  }
};

// A one-pixel frame of one colour.
inline void Frame(CDC& dc, const CRect& rc, COLORREF c) { dc.Draw3dRect(&rc, c, c); }

// The text without its mnemonic marks ("&&" stays one ampersand).
inline CString WithoutMnemonic(LPCSTR s) {
  CString out;
  for (const char* p = s; *p; ++p) {
    if (*p == '&') {
      if (p[1] == '&') out += '&', ++p;
      continue;
    }
    out += *p;
  }
  return out;
}

}  // namespace paint
