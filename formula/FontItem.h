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

  // Stores id, font (taken over) and name. With a list the item is registered there and, with a
  // list of default copies as well, a heap copy with a font of its own is appended to that list.
  void Set(short id, CFont* font, LPCSTR name, CPtrArray* list = nullptr, CPtrArray* defaultCopies = nullptr);
  // A new font made from this item's logical font; null without a font or when creation fails.
  CFont* CopyFont() const;

  short id;
  CFont* font;  // owned
  CString name;
};
