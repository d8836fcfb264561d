/*
 * Finds the caption of the page a command opens. The window style selects one of three name sets;
 * four commands have fixed names, while the technical (30012) and intraday (30013) names also
 * depend on the market type. The results are string literals, copied into the caller's string at
 * the end.
 */
#include "pages/PageNames.h"

#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "foundation/CodeInfo.h"

namespace {

// The values index the names array of kFixed, so their order must match its columns.
enum NameSet { SET_PICTURE, SET_PAGE, SET_PLAIN };

// Hong Kong names: warrants (kind 3), the index market (nibble 0x300), or the others.
LPCSTR HongKong(WORD type, LPCSTR warrant, LPCSTR other) {
  // The warrant test comes first, so 0x2303 is named as a warrant although its market nibble is
  // the index one.
  if ((type & 0xF) == 3) return warrant;
  if ((type & 0x0F00) == 0x300) return "港股指数";
  return other;
}

LPCSTR TechName(NameSet set, const CodeInfo* code) {
  if (set == SET_PICTURE) return "技术分析图";
  const WORD type = code ? code->wMarketType : 0;
  const WORD category = type & 0xF000;
  if (set == SET_PAGE) {
    if (!code) return "期货技术页";
    if (category == 0x2000) return HongKong(type, "股证技术页", "港股技术页");
    if (category == 0x1000) return "股票技术页";
    if (category == 0x8000) return "外汇技术页";
    return "期货技术页";
  }
  if (!code) return "期货技术";
  if (type == 0x4501) return "股指期货技术";
  if (type == 0x4401) return "黄金期货分时";
  if (category == 0x2000) return "港股技术";
  if (category == 0x1000) return "股票技术";
  if (category == 0x8000) return "外汇技术";
  return "期货技术";
}

// Without a code the page set falls back to futures, the other two to stocks.
LPCSTR TrendName(NameSet set, const CodeInfo* code) {
  const WORD type = code ? code->wMarketType : 0;
  const WORD category = type & 0xF000;
  switch (set) {
    case SET_PICTURE:
      if (!code) return "股票大利市";
      if (category == 0x2000) return HongKong(type, "股证大利市", "港股大利市");
      if (category == 0x4000 || category == 0x5000) return "期货大利市";
      if (category == 0x8000) return "外汇大利市";
      return "股票大利市";
    case SET_PAGE:
      if (!code) return "期货分时页";
      if (category == 0x2000) return HongKong(type, "股证分时页", "港股分时页");
      if (category == 0x1000) return "股票分时页";
      if (category == 0x8000) return "外汇分时页";
      return "期货分时页";
    default:
      if (!code) return "股票分时";
      if (category == 0x2000) return HongKong(type, "股证实时", "港股实时");
      // Exact types must precede the category test, which would otherwise name 0x4501 plain
      // "期货分时".
      if (type == 0x4501) return "股指期货分时";
      if (type == 0x4401) return "黄金期货分时";
      if (category == 0x4000 || category == 0x5000) return "期货分时";
      if (category == 0x8000) return "外汇分时";
      return "股票分时";
  }
}

}  // namespace

int GetPageNameForStyle(int styleId, const CodeInfo* code, int command, CString* name) {
  if (code && IsDomesticIndexType(code->wMarketType)) return 0;
  NameSet set;
  // The highest bit wins: style 6 selects the picture set.
  if (styleId & 4)
    set = SET_PICTURE;
  else if (styleId & 2)
    set = SET_PAGE;
  else if (styleId & 1)
    return 0;
  else
    set = SET_PLAIN;
  static const struct {
    int command;
    LPCSTR names[3];
  } kFixed[] = {
      {26201, {"报价图", "报价页", "报价"}},
      {28402, {"成交明细图", "成交明细页", "成交明细"}},
      {28407, {"分价图", "分价页", "分价"}},
      {30014, {"个股资料图", "个股资料页", "资料"}},
  };
  LPCSTR found = nullptr;
  for (const auto& entry : kFixed)
    if (entry.command == command) found = entry.names[set];
  if (command == 30012) found = TechName(set, code);
  if (command == 30013) found = TrendName(set, code);
  if (!found) return 0;
  // A null name just asks whether one exists; on failure the string is left untouched.
  if (name) *name = found;
  return 1;
}

int GetPageNameForCommand(const CodeInfo* code, int command, CString* name) {
  CPublicData* settings = GetPublicData();
  // Without settings the style is 0, the plain set.
  return GetPageNameForStyle(settings ? settings->TestStyleBits(0xFFFF) : 0, code, command, name);
}
