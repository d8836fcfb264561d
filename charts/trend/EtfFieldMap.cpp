/*
 * Keeps the extra lines of an ETF page: a map from line id to an owned buffer of one int per
 * minute, plus a shared table of names and colours. A line is added without a buffer; ResizeLines
 * gives it one, and GetLine then hands out the raw pointer. Resizing to another count or removing
 * the line frees the buffer, so such pointers must be fetched again afterwards.
 */
#include "charts/trend/EtfFieldMap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "formula/ColorSetting.h"

namespace {

struct EtfLineName {
  LPCSTR name;
  COLORREF colour;
};
// Indexed by line id, so the order must follow the ETF_LINE_ ids: entry 12 is 股份买1,
// ETF_LINE_BASKET_BID1. A COLORREF holds blue in its high byte and red in its low one: 0xFF0000 is
// blue.
const EtfLineName kEtfLineNames[ETF_LINE_COUNT] = {
    {"成交价", 0xFFFFFF},    {"成交量", 0xFFFF00},    {"ETF买1", 0xFF00FF},    {"ETF买2", 0x00EAEA},
    {"ETF买3", 0xAE00AE},    {"ETF买4", 0xFFFF00},    {"ETF买5", 0xFF0000},    {"ETF卖1", 0x808080},
    {"ETF卖2", 0x008080},    {"ETF卖3", 0x000080},    {"ETF卖4", 0x808000},    {"ETF卖5", 0x800000},
    {"股份买1", 0xFF0000},   {"股份买2", 0xC07B7B},   {"股份买3", 0x666666},   {"股份买4", 0x0000FF},
    {"股份买5", 0x5BADFF},   {"股份卖1", 0x71B33C},   {"股份卖2", 0x00FFFF},   {"股份卖3", 0x00FF00},
    {"股份卖4", 0x8B8368},   {"股份卖5", 0xFFFFFF},   {"ETF卖自动", 0x008000}, {"ETF买自动", 0x00FF00},
    {"股份买自动", 0x32CD32}, {"股份卖自动", 0x6C6C6C}, {"IOPV", 0xD0C800},      {"成本线1", 0x6A6A6A},
    {"成本线2", 0x6E6E6E},
};

ColorSetting* EtfColourTable() {
  static ColorSetting table[ETF_LINE_COUNT];
  static bool filled = false;
  // Filled a single time, so a change made later through a pointer from GetEtfLineColour is not
  // overwritten by the next map.
  if (!filled) {
    filled = true;
    for (int i = 0; i < ETF_LINE_COUNT; ++i) table[i].Set(0, kEtfLineNames[i].colour, kEtfLineNames[i].name);
  }
  return table;
}

}  // namespace

ColorSetting* GetEtfLineColour(int id) { return id >= 0 && id < ETF_LINE_COUNT ? &EtfColourTable()[id] : nullptr; }

int EtfLine::Resize(int n) {
  if (n < 1) {
    Release();
    return 0;
  }
  if (n == Count && Values) return 1;
  // The old buffer goes first, so a failed allocation leaves an empty line with Count 0, not the
  // old values.
  Release();
  Values = new (std::nothrow) int[(size_t)n];
  if (!Values) return 0;
  Count = n;
  std::fill(Values, Values + n, 0);
  return 1;
}

void EtfLine::Clear() {
  if (Values && Count > 0) std::fill(Values, Values + Count, 0);
}

void EtfLine::Release() {
  delete[] Values;
  // With the pointer cleared, the destructor can call this again after an explicit Release.
  Values = nullptr;
  Count = 0;
}

CEtfFieldMap::CEtfFieldMap() { EtfColourTable(); }

CEtfFieldMap::~CEtfFieldMap() { RemoveAllLines(); }

// The new line has no values until ResizeLines runs. An id already present keeps its line and
// values.
void CEtfFieldMap::AddLine(SHORT id) {
  if (id < 0 || id >= ETF_LINE_COUNT || m_lines.count(id)) return;
  auto* line = new EtfLine;
  line->Colour = GetEtfLineColour(id);
  m_lines[id] = line;
}

void CEtfFieldMap::AddLines(std::initializer_list<SHORT> ids) {
  for (SHORT id : ids) {
    if (id == -1) break;
    AddLine(id);
  }
}

// Null means either no such line or a line without a buffer; in the first case *colour is left
// untouched.
int* CEtfFieldMap::GetLine(SHORT id, ColorSetting** colour) const {
  auto it = m_lines.find(id);
  if (it == m_lines.end()) return nullptr;
  if (colour) *colour = it->second->Colour;
  return it->second->Values;
}

BOOL CEtfFieldMap::RemoveLine(SHORT id) {
  auto it = m_lines.find(id);
  if (it == m_lines.end()) return FALSE;
  delete it->second;
  m_lines.erase(it);
  return TRUE;
}

int CEtfFieldMap::GetLineIds(SHORT* out, int maximum) const {
  int n = 0;
  for (const auto& [id, line] : m_lines) {
    if (n >= maximum) break;
    if (line && id != ETF_LINE_PRICE && id != ETF_LINE_VOLUME) out[n++] = id;
  }
  return n;
}

void CEtfFieldMap::SetShownIds(SHORT a, SHORT b, SHORT c, SHORT d) {
  m_shownIds[0] = a, m_shownIds[1] = b, m_shownIds[2] = c, m_shownIds[3] = d;
}

int CEtfFieldMap::GetShownIds(SHORT* out, int n) const {
  if (out) memcpy(out, m_shownIds, sizeof m_shownIds);
  return n;
}

// The slots start at 0, so id 0 counts as shown until SetShownIds is called.
BOOL CEtfFieldMap::IsShown(SHORT id) const { return std::find(m_shownIds, m_shownIds + 4, id) != m_shownIds + 4; }

int CEtfFieldMap::ResizeLines(int n) {
  // A count below 1 frees the values but keeps the lines and their colours.
  for (auto& [id, line] : m_lines) line->Resize(n);
  return 1;
}

void CEtfFieldMap::ClearLines() {
  for (auto& [id, line] : m_lines) line->Clear();
}

void CEtfFieldMap::RemoveAllLines() {
  // The map holds plain pointers, so clearing it alone would leak the lines.
  for (auto& [id, line] : m_lines) delete line;
  m_lines.clear();
}
