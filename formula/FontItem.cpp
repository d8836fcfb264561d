/*
 * Keeps an id, a name and an owned font together, and clones the font through its LOGFONT so that
 * a default copy has a font object of its own.
 */
#include "formula/FontItem.h"

#include "mfc/GdiObject.h"

CFontItem::CFontItem(short id, CFont* font, LPCSTR name) : id(id), font(font), name(name) {}

CFontItem::~CFontItem() { delete font; }

void CFontItem::Set(short newId, CFont* newFont, LPCSTR newName, CPtrArray* list, CPtrArray* defaultCopies) {
  // Passing the font already held must not delete it, since the same pointer is stored again
  // below.
  if (font != newFont) delete font;
  id = newId;
  font = newFont;
  name = newName;
  if (list == nullptr) return;
  list->Add(this);
  if (defaultCopies != nullptr) defaultCopies->Add(new CFontItem(id, CopyFont(), name));
}

CFont* CFontItem::CopyFont() const {
  if (font == nullptr || AfxHandleOf(font) == nullptr) return nullptr;
  LOGFONT logFont;
  if (font->GetObject(sizeof(LOGFONT), &logFont) == 0) return nullptr;
  auto* copy = new CFont;
  if (!copy->CreateFontIndirect(&logFont)) {
    delete copy;
    return nullptr;
  }
  return copy;
}
