#include "grid/ctrl/GridLook.h"

#include "chartbase/PublicData.h"

#include <algorithm>
#include <cstring>

namespace {

// The painters ask for the same few names for every cell: the last place each name (by its text's
// address) was found is tried first, and checked, so a rebuilt item list is searched again.
// Two names are the same text when their bytes are (a character-wise comparison finds the same),
// compared without the double-byte walk: every cell's paint asks for its colours by name.
bool SameName(const CString& a, LPCSTR b) { return strcmp(a, b) == 0; }

template <class Item>
Item* FindByName(CPtrArray* items, LPCSTR name) {
  if (items == nullptr || name == nullptr) return nullptr;
  struct Seen {
    const void* list;
    LPCSTR name;
    INT_PTR index;
  };
  static Seen seen[32] = {};
  Seen& slot = seen[((UINT_PTR)name >> 3) % 32];
  if (slot.list == items && slot.name == name && slot.index < items->GetSize()) {
    Item* item = static_cast<Item*>(items->GetAt(slot.index));
    if (item != nullptr && SameName(item->name, name)) return item;
  }
  for (INT_PTR i = 0; i < items->GetSize(); ++i) {
    Item* item = static_cast<Item*>(items->GetAt(i));
    if (item != nullptr && SameName(item->name, name)) {
      slot = {items, name, i};
      return item;
    }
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

COLORREF GridRowBarColor() {
  const COLORREF bar = GridColor("加亮背景颜色"), back = GridColor("背景");
  if (bar != back) return bar;
  constexpr int kStep = 0x40;
  const int r = GetRValue(back), g = GetGValue(back), b = GetBValue(back);
  const bool dark = r * 299 + g * 587 + b * 114 < 128 * 1000;
  auto shade = [&](int c) { return dark ? std::min(c + kStep, 255) : std::max(c - kStep, 0); };
  return RGB(shade(r), shade(g), shade(b));
}

CFont* GridFont(LPCSTR name) {
  CPublicData* settings = Settings();
  CFontItem* item = settings ? FindByName<CFontItem>(settings->GetFontItems(), name) : nullptr;
  if (item != nullptr && item->font != nullptr) return item->font;
  return CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
}
