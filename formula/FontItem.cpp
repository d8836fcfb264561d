#include "formula/FontItem.h"

#include "mfc/GdiObject.h"

CFontItem::CFontItem(short id, CFont* font, LPCSTR name) : id(id), font(font), name(name) {}

CFontItem::~CFontItem() { delete font; }
