#include "grid/ctrl/GridLook.h"

#include "chartbase/PublicData.h"

namespace {

template <class Item>
Item* FindByName(CPtrArray* items, LPCSTR name) {
  if (items == nullptr) return nullptr;
  for (INT_PTR i = 0; i < items->GetSize(); ++i) {
    Item* item = static_cast<Item*>(items->GetAt(i));
    if (item != nullptr && item->name == name) return item;
  }
  return nullptr;
}

// The items are built at start-up; a grid shown before that (a tool, a test) builds them itself.
CPublicData* Settings() {
  CPublicData* settings = GetPublicData();
  if (settings != nullptr && settings->GetColorItems()->GetSize() == 0) settings->BuildDefaultItems();
  return settings;
}

}  // namespace

ColorSetting* GridColorItem(LPCSTR name) {
  CPublicData* settings = Settings();
  return settings ? FindByName<ColorSetting>(settings->GetColorItems(), name) : nullptr;
}

COLORREF GridColor(LPCSTR name) {
  ColorSetting* item = GridColorItem(name);
  return item ? item->GetColor() : RGB(192, 192, 192);
}

CFont* GridFont(LPCSTR name) {
  CPublicData* settings = Settings();
  CFontItem* item = settings ? FindByName<CFontItem>(settings->GetFontItems(), name) : nullptr;
  if (item != nullptr && item->font != nullptr) return item->font;
  return CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
}
