/*
 * Answers what can be told from a market type and a code alone: index or not, lot size, index
 * category and display name. The functions keep no state and work on the category and kind held in
 * the type. GetHandSizeEx adds the lot from a realtime record and otherwise shares its rules with
 * GetHandSize through GetHandSizeOfType.
 */
#include "market/MarketType.h"

#include <cstring>

CString GetCodeText(const CodeInfo* code) {
  if (code == nullptr) return CString();
  // The code field need not end in a zero when all six characters are used.
  int n = 0;
  while (n < 6 && code->szCode[n] != 0) ++n;
  return CString(code->szCode, n);
}

BOOL IsSameMarketClass(WORD a, WORD b) { return ((SHORT)a >> 12) == ((SHORT)b >> 12); }

BOOL IsIndexKind(WORD type) {
  const int kind = MarketKind(type);
  // The bare category 0x1000 is no index because it names no market; 0x1100 and 0x120E are.
  return CategoryNibble(type) == CATEGORY_DOMESTIC && (type & 0x0F00) != 0 && (kind == 0 || kind == 0xE);
}

// Gives 3 for codes starting with 13, 18, 20, 500, 58 or 03 and -1 for no opinion. The code must
// not be null.
SHORT GetCodePrefixKind(const CodeInfo* code) {
  const char* c = code->szCode;
  const bool three = (c[0] == '1' && (c[1] == '3' || c[1] == '8')) || (c[0] == '2' && c[1] == '0') ||
                     (c[0] == '5' && c[1] == '0' && c[2] == '0') || (c[0] == '5' && c[1] == '8') ||
                     (c[0] == '0' && c[1] == '3');
  return three ? 3 : -1;
}

int GetHandSizeOfType(WORD type, int given) {
  // Only the low 16 bits count, as a signed number: 65636 is taken as 100, while 0 and negative
  // values fall through to the rules by type.
  if ((SHORT)given > 0) return (SHORT)given;
  const WORD category = CategoryNibble(type);
  if (category == CATEGORY_FUTURES || category == CATEGORY_OUTER || category == CATEGORY_FOREX) return 1;
  if (category == CATEGORY_DOMESTIC && MarketKind(type) == 3) return 1;
  if (IsIndexKind(type)) return 1;
  return 100;
}

namespace {
bool IsShanghaiWarrant(WORD type) { return MarketOfType(type) == MARKET_SHANGHAI && MarketKind(type) == 0xA; }

int ReadInt32At(const void* record, int offset) {
  int v;
  // Copied bytewise because the offset need not be aligned for an int.
  memcpy(&v, static_cast<const BYTE*>(record) + offset, sizeof v);
  return v;
}
}  // namespace

int GetHandSize(const CodeInfo* code, int given) {
  if (code == nullptr) return 1;
  // These markets ignore a given lot size, so this test must come before GetHandSizeOfType, which
  // would accept it.
  if (IsShanghaiWarrant(code->wMarketType) || CategoryNibble(code->wMarketType) == CATEGORY_HONGKONG) return 1;
  return GetHandSizeOfType(code->wMarketType, given);
}

int GetHandSizeEx(const CodeInfo* code, const void* realtime) {
  if (realtime == nullptr) return GetHandSize(code, 0);
  if (code == nullptr) return 1;
  const WORD type = code->wMarketType;
  switch (CategoryNibble(type)) {
    case CATEGORY_DOMESTIC: {
      if (IsShanghaiWarrant(type)) return 1;
      // Index and stock records keep the lot at different offsets, so the kind of the type must be
      // known before reading.
      const int given = ReadInt32At(realtime, IsIndexKind(type) ? REALTIME_INDEX_HAND_OFFSET : REALTIME_STOCK_HAND_OFFSET);
      return GetHandSizeOfType(type, given);
    }
    case CATEGORY_HONGKONG:
    case CATEGORY_FOREX:
      return 1;
    case CATEGORY_FUTURES:
    case CATEGORY_OUTER:
      return GetHandSizeOfType(type, ReadInt32At(realtime, REALTIME_CONTRACT_HAND_OFFSET));
    default:
      return GetHandSizeOfType(type, 0);
  }
}

int GetIndexCategory(LPCSTR code) {
  if (code == nullptr) return -1;
  CString text(code);
  text = text.Left(6);
  // Short codes may arrive padded to six characters: "2C01  " has to match "2C01".
  text.TrimRight(' ');
  static const struct {
    const char* code;
    int category;
  } kIndices[] = {{"1A0001", 18}, {"1A0002", 19}, {"1A0003", 20}, {"2C01", 25},
                  {"2A01", 27},   {"2A02", 28},   {"2A03", 29}};
  for (const auto& index : kIndices)
    if (text.CompareNoCase(index.code) == 0) return index.category;
  return -1;
}

int GetCategoryOfCode(const CodeInfo* code) {
  if (code == nullptr || !IsIndexKind(code->wMarketType)) return 96;
  const int category = GetIndexCategory(GetCodeText(code));
  // 96 stands for anything but an index, 40 for an index missing from the table.
  return category == -1 ? 40 : category;
}

int GetCategoryOfCodeEx(const CodeInfo* code) { return GetCategoryOfCode(code); }

// Not the inverse of GetIndexCategory, as several categories share an index: 26 gives "2A01",
// which maps back to 27. Unknown categories give 0xFFFF and an empty code.
void GetReferenceIndexCode(int category, WORD* marketType, CString* code) {
  WORD type = 0xFFFF;
  const char* text = "";
  switch (category) {
    case 16: type = MARKET_SHANGHAI, text = "1B0007"; break;
    case 17: case 18: case 21: case 22: case 23: case 34: type = MARKET_SHANGHAI, text = "1A0001"; break;
    case 19: type = MARKET_SHANGHAI, text = "1A0002"; break;
    case 20: type = MARKET_SHANGHAI, text = "1A0003"; break;
    case 24: type = MARKET_SHANGHAI, text = "1B0001"; break;
    case 25: type = MARKET_SHENZHEN, text = "2C01  "; break;
    case 28: type = MARKET_SHENZHEN, text = "2A02  "; break;
    case 29: type = MARKET_SHENZHEN, text = "2A03  "; break;
    case 26: case 27: case 30: case 31: case 32: case 33: type = MARKET_SHENZHEN, text = "2A01  "; break;
    default: break;
  }
  if (marketType) *marketType = type;
  if (code) *code = text;
}

int GetMarketKindName(WORD type, char* buffer) {
  if (buffer == nullptr) return 0;
  const WORD market = MarketOfType(type);
  if (market != MARKET_SHANGHAI && market != MARKET_SHENZHEN) return 0;
  // Written before the kind is checked, so a result of 0 can leave the exchange name alone in the
  // buffer. The caller provides room for both parts and the closing zero.
  strcpy(buffer, market == MARKET_SHANGHAI ? "上海" : "深圳");
  static const char* const kKinds[] = {"指数", "Ａ股", "Ｂ股", nullptr, "债券", "基金"};
  const int kind = MarketKind(type);
  if (kind > 5 || kKinds[kind] == nullptr) return 0;
  strcat(buffer, kKinds[kind]);
  return 1;
}

BOOL IsDomesticKind9(const CodeInfo* code) {
  return code != nullptr && CategoryNibble(code->wMarketType) == CATEGORY_DOMESTIC && MarketKind(code->wMarketType) == 9;
}
