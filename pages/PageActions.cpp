/*
 * Computes where a page key leads from page type numbers, packed flags and market bits, and
 * shortens codes for F10. The stepping functions return a new type or -1, while the target
 * functions rewrite the caller's record in place. Nothing is kept between calls.
 */
#include "pages/PageActions.h"

#include <cctype>

#include "formula/StockItemInfo.h"

namespace {

BOOL Skipped(int type) {
  return type == 18 || type == 21 || type == 23 || type == 27 || type == 30 || type == 32;
}

BOOL IsLetter(char c) { return std::isalpha((unsigned char)c) != 0; }

}  // namespace

int StepIndexPageType(int type, BOOL forward) {
  if (type < 16 || type > 34) return -1;
  // Stepping before testing moves at least once: 17 forward passes 18 and gives 19.
  do {
    type += forward ? 1 : -1;
    if (type > 34) type = 16;
    if (type < 16) type = 34;
  } while (Skipped(type));
  return type;
}

int CycleIndexPageType(int type, WORD marketType, BOOL forward) {
  static const int kShanghai[] = {17, 18, 21, 22, 23};
  static const int kShenzhen[] = {26, 27, 30, 31, 32};
  const int* list = nullptr;
  if ((marketType & 0xFF00) == 0x1100) list = kShanghai;
  if ((marketType & 0xFF00) == 0x1200) list = kShenzhen;
  if (!list) return -1;
  for (int i = 0; i < 5; i++)
    if (list[i] == type) return list[(i + (forward ? 1 : 4)) % 5];
  return -1;
}

int SwitchTrendAndTechnical(StockItemInfo* target, int currentCategory, BOOL ownBox) {
  if (!target) return 0;
  const int type = target->category;
  const DWORD kind = target->flags;
  if ((type >= 16 && type <= 23) || (type >= 25 && type <= 32) || type == 40) {
    target->category = 36;
    target->flags = (kind & 0xFFFFFF00) | 6;
    return 1;
  }
  if (type == 36) {
    if (currentCategory <= 0) return 0;
    target->category = currentCategory;
    target->flags = kind & 0xFFFFFF00;
    return 1;
  }
  if (type == 80 || type == 105 || type == 114 || type == 116) {
    target->category = 96;
    // The mask drops a carry out of the low word, so the high word stays as it was.
    target->flags = (kind & 0xFFFF0000) | ((kind + 48) & 0xFFFF);
    return 1;
  }
  if (type == 96) {
    target->category = 105;
    const DWORD second = (kind >> 8) & 0xFF;
    const DWORD third = ownBox ? 2 : (kind >> 16) & 0xFF;
    // The top byte is dropped: 0x05030102 becomes 0x00030106, or 0x00020106 with ownBox.
    target->flags = (third << 16) | (second << 8) | 6;
    return 1;
  }
  return 0;
}

void SetTechnicalTargetForKey(StockItemInfo* target, const CodeInfo* code, BOOL forward, BOOL ownBox) {
  if (!target) return;
  const DWORD kind = target->flags;
  // The intraday chart goes to its minute bars: one minute with F7, five with F8; other pages to
  // the day bars.
  const DWORD period = target->category == 96 ? (kind & 0xFF00) | (forward ? 2 : 1) : 6;
  // Without ownBox the top byte survives above a 3: 0x05000000 gives 0x0503.
  const DWORD high = ownBox ? 1 : (((kind >> 24) & 0xFF) << 8) | 3;
  target->category = 105;
  target->flags = (high << 16) | period;
  if (code) target->code = *code;
}

CString F10SettingsKey(WORD marketType) {
  CString key;
  key.Format("%hx-F10", (WORD)(marketType & 0xF000));
  return key;
}

CString F10CodeText(const CodeInfo& code) {
  // The bounded length covers a code that fills its array without a terminator.
  const CString text(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
  const WORD type = code.wMarketType;
  if ((type & 0xF000) != 0x4000) return text;
  const WORD market = type & 0xFF00;
  if (market == 0x4100) return text.GetLength() && IsLetter(text[0]) ? text.Left(1) : text;
  // A 0x44xx type whose low digit is 1 falls through and keeps its whole code.
  if (market == 0x4200 || market == 0x4300 || (market == 0x4400 && (type & 0xF) != 1) || market == 0x4500) {
    if ((text.GetLength() > 0 && IsLetter(text[0])) || (text.GetLength() > 1 && IsLetter(text[1]))) return text.Left(2);
    return text;
  }
  if ((type & 0xFFF0) >= 0x4600 && (type & 0xFFF0) <= 0x4630) {
    // For 0x460x "ABCD12" gives "CD", for 0x461x "ABCD"; a digit at the starting position gives an
    // empty text.
    const int skip = (type & 0xFFF0) == 0x4600 ? 2 : 0;
    CString letters;
    for (int i = skip; i < text.GetLength() && letters.GetLength() < 6; i++) {
      if (std::isdigit((unsigned char)text[i])) break;
      letters += text[i];
    }
    return letters;
  }
  return text;
}
