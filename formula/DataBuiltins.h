#pragma once
// Bodies of the built-ins that read more than the bar series: quotes and finance fields of the
// stock, finance statements, interval, index and sector statistics, texts, icons and powers.
// Each follows the built-in contract of Builtins.h.
#include <climits>
#include <cstddef>

#include "formula/Builtins.h"
#include "foundation/NumberConvert.h"
#include "formula/Expression.h"
#include "formula/QvDataSource.h"

#define DATA_BUILTIN(name) FormulaValue name(CExpression*, PtrArrayHolder*, CalcSeries*, int*)

// Quotes, finance fields and placeholders (BuiltinsQuote.cpp).
DATA_BUILTIN(FnAskPrice);
DATA_BUILTIN(FnAskVol);
DATA_BUILTIN(FnBidPrice);
DATA_BUILTIN(FnBidVol);
DATA_BUILTIN(FnBuyVol);
DATA_BUILTIN(FnSellVol);
DATA_BUILTIN(FnDynaInfo);
DATA_BUILTIN(FnFinance);
DATA_BUILTIN(FnCapital);
DATA_BUILTIN(FnPlaceholderZero);
DATA_BUILTIN(FnPeakBars);

// Finance statements (FinanceFunctions.cpp).
DATA_BUILTIN(FnProfFin);
DATA_BUILTIN(FnProfFinOn);
DATA_BUILTIN(FnBlockCalc);

// Interval statistics (IntervalFunctions.cpp).
DATA_BUILTIN(FnBetweenOpen);
DATA_BUILTIN(FnBetweenClose);
DATA_BUILTIN(FnBetweenHigh);
DATA_BUILTIN(FnBetweenLow);
DATA_BUILTIN(FnBetweenVol);
DATA_BUILTIN(FnBetweenAmount);
DATA_BUILTIN(FnBetweenBeginDate);
DATA_BUILTIN(FnBetweenEndDate);
DATA_BUILTIN(FnZhangDieFuDu);
DATA_BUILTIN(FnZhengDangFuDu);
DATA_BUILTIN(FnHuanShouLv);
DATA_BUILTIN(FnBetweenShiChangBiLi);
DATA_BUILTIN(FnQiangDu);
DATA_BUILTIN(FnLiangBiFuDu);
DATA_BUILTIN(FnCenterPrice);
DATA_BUILTIN(FnStickLine);
// Mean volume of bars b-4..b; 0.0 before bar 5, invalid without data or with a missing volume.
double GetAverageVolume5(CQvDataSource* source, int bar);
// Volume of a bar over the mean of the five bars before it; 0.0 when there is no such mean.
double GetVolumeRatio(CQvDataSource* source, int bar);
// An extreme of a stretch of values and where it stands; the index stays as it was when no value
// was taken.
struct IndexedValue {
  int index;
  double value;
};
// The smallest and largest valid values of [first, end).
void FindMinMax(const FormulaValue* values, int first, int end, IndexedValue* lowest, IndexedValue* highest);

// Index series (IndexFunctions.cpp).
DATA_BUILTIN(FnIndexO);
DATA_BUILTIN(FnIndexH);
DATA_BUILTIN(FnIndexL);
DATA_BUILTIN(FnIndexC);
DATA_BUILTIN(FnIndexV);
DATA_BUILTIN(FnIndexA);

// Sector statistics (SectorFunctions.cpp).
DATA_BUILTIN(FnBkVol);
DATA_BUILTIN(FnBkAmount);
DATA_BUILTIN(FnBkNum);
DATA_BUILTIN(FnBkDeal);
DATA_BUILTIN(FnBkHuanShouLv);
DATA_BUILTIN(FnBkShiYing);
DATA_BUILTIN(FnBkZhangDieFuDu);
DATA_BUILTIN(FnBkQZhangDieFuDu);
DATA_BUILTIN(FnBkLingZhang);
DATA_BUILTIN(FnBkLingDie);

// Texts, icons and powers (TextFunctions.cpp).
DATA_BUILTIN(FnStrOut);
DATA_BUILTIN(FnDateToStr);
DATA_BUILTIN(FnDrawIcon);
DATA_BUILTIN(FnPow);

#undef DATA_BUILTIN

// The member list a sector calculation hangs on the node of a sector function's first argument:
// pointers to the members' quote records (the layout below), null entries allowed.
struct SectorMemberList {
  const void* const* members;
  int count;
};

#pragma pack(push, 1)
// What the financial tables of the information pages hang on an output line: the dates, the stock
// and the sector the finance-statement functions serve instead of their arguments.
struct StatementRange {
  int firstDate;
  int lastDate;
  CodeInfo code;
  char sector[32];
};
static_assert(sizeof(StatementRange) == 48);

// What the sector functions read of a member's quote record.
struct SectorMemberQuote {
  CodeInfo code;
  BYTE reserved8[24];
  int previousClose;  // price units
  BYTE reserved36[8];
  int lastPrice;      // price units
  DWORD volume;
  float amount;
  BYTE reserved56[80];
  int volumeInLots;   // above 0: the volume is in lots already
};
#pragma pack(pop)
static_assert(sizeof(SectorMemberQuote) == 140);
static_assert(offsetof(SectorMemberQuote, lastPrice) == 44);
static_assert(offsetof(SectorMemberQuote, volumeInLots) == 136);

// ---- argument helpers shared by these families

inline int ArgumentCount(const PtrArrayHolder* args) { return args ? args->GetCount() : 0; }
inline ExpNode* ArgumentNode(const PtrArrayHolder* args, int i) {
  return i >= 0 && i < ArgumentCount(args) ? static_cast<ExpNode*>(args->GetAt(i)) : nullptr;
}
// The text a node carries (a name or a literal); null without one.
inline const CString* ArgumentText(const ExpNode* node) { return node ? node->Text() : nullptr; }
// The text of a string literal; null for anything else.
inline const CString* LiteralText(const ExpNode* node) {
  return node && node->op == OP_NAME && (node->flags & (NODE_TEXT | NODE_LITERAL)) == (NODE_TEXT | NODE_LITERAL)
             ? node->payload.text
             : nullptr;
}
// A built-in's returned query value: the double, its extension released.
inline double TakeValue(FormulaValue value) {
  double result = value.value;
  value.FreeExt();
  return result;
}
// Names from formula text become file names inside one folder: a name that could leave it (a
// separator, a drive, a parent step) or that is empty is refused. A backslash byte can be the
// second half of a double-byte character, which is no separator.
inline bool IsPlainFileName(const CString& name) {
  if (name.IsEmpty() || name.Find("..") >= 0) return false;
  const int length = name.GetLength();
  for (int i = 0; i < length; ++i) {
    const BYTE c = (BYTE)name[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < length) {
      ++i;
    } else if (c == '\\' || c == '/' || c == ':') {
      return false;
    }
  }
  return true;
}
