// Registration of the built-ins. Entries whose body is PendingBuiltin belong to the built-in
// families still to come (references and windows, averages, conditions, statistics, drawing,
// quote and finance, interval, index, sector and text functions).
#include "formula/Builtins.h"
#include "formula/BuiltinsAverages.h"
#include "formula/BuiltinsConditions.h"
#include "formula/BuiltinsDrawing.h"
#include "formula/BuiltinsSeries.h"
#include "formula/BuiltinsStatistics.h"

#include <cstring>

#include "formula/DataBuiltins.h"

namespace {

#define P PendingBuiltin
// Macros are expanded where they are used, so these may stand before the functions they name. They
// serve rows with one fixed answer; a row whose answer depends on the argument count names
// StubNeeding<N> instead.
#define STUB_INVALID StubInvalid
#define STUB_SERIES StubSeries
#define STUB_ZERO StubZero

FormulaValue StubInvalid(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return FORMULA_INVALID; }
// Returns the marker that the computing bodies return after filling slot->data, but fills nothing
// itself. A parent that evaluates this call into an Arg goes by slot.data, not by the returned
// marker, so it sees a series only if the slot holds data.
FormulaValue StubSeries(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return FORMULA_SERIES; }
// Unlike StubInvalid this gives a usable number: MAX of it and 5 is 5, where an invalid side would
// make the result invalid.
FormulaValue StubZero(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return 0.0; }

// Stubs that want a least number of arguments; with fewer they clear the status.
template <int N>
FormulaValue StubNeeding(CExpression*, PtrArrayHolder* args, CalcSeries*, int* status) {
  // A null list counts as no arguments. With N = 4, as for DRAWNUMBER, four or more arguments give
  // the invalid value and leave the status alone, while three go on to the lines below.
  if ((args ? args->GetCount() : 0) >= N) return FORMULA_INVALID;
  *status = 0;
  // The cleared status, not this zero, tells a short call apart, since StubZero returns 0.0 for
  // any call. CheckCall clears the status in the same way for an empty list.
  return 0.0;
}

// A short name keeps each table row on one line. In a row with this flag the argument count is a
// least number: STROUT with count 1 takes one text or more, and a row with count 0 can be called
// with or without arguments.
constexpr DWORD VA = FUNCTION_VARIABLE_ARGS;
// Shared by all rows without an id of their own, so 0xFFFF does not identify a function and such
// rows are told apart by name. The numbered rows use ids between 203 and 398, each once; a new
// numbered row needs a free one.
constexpr WORD NOID = 0xFFFF;

// The interval statistics read an optional first argument N, STROUT takes any number of texts,
// the sector functions a sector and the statement functions their dates, series and offsets
// after the names: they are registered as taking at least their count, so calls that pass them
// compile.
const BuiltinEntry kTable[] = {
    // Prices, volumes and quotes.
    {"NETVALUE", 219, 0, FnNetValue, 0},
    {"ADVANCE", 203, 0, FnPlaceholderZero, 0},
    {"AMOUNT=成交额", 204, 0, FnAmount, 0},
    {"ASKPRICE", 205, 1, FnAskPrice, 0},
    {"ASKVOL", 206, 1, FnAskVol, 0},
    {"BIDPRICE", 207, 1, FnBidPrice, 0},
    {"BIDVOL", 208, 1, FnBidVol, 0},
    {"BUYVOL", 209, 0, FnBuyVol, 0},
    {"CLOSE=C=收盘价", 210, 0, FnClose, 0},
    {"DECLINE", 211, 0, FnPlaceholderZero, 0},
    {"EXTDATA", 212, 1, FnPlaceholderZero, 0},
    {"HIGH=H=最高价", 213, 0, FnHigh, 0},
    {"ISBUYORDER", 214, 0, FnPlaceholderZero, 0},
    {"LOW=L=最低价", 215, 0, FnLow, 0},
    {"OPEN=O=开盘价", 216, 0, FnOpen, 0},
    {"SELLVOL", 217, 0, FnSellVol, 0},
    {"VOL=V=成交量", 218, 0, FnVol, 0},
    // Calendar.
    {"DATE", 224, 0, FnDate, 0},
    {"DAY", 225, 0, FnDay, 0},
    {"HOUR", 226, 0, FnHour, 0},
    {"MINUTE", 227, 0, FnMinute, 0},
    {"MONTH", 228, 0, FnMonth, 0},
    {"TIME", 229, 0, FnTime, 0},
    {"WEEKDAY", 230, 0, FnWeekday, 0},
    {"YEAR", 231, 0, FnYear, 0},
    // References and windows.
    {"BACKSET", 235, 2, FnBackset, 0},
    {"BARSCOUNT", 236, 1, FnBarsCount, 0},
    {"BARSLAST", 237, 1, FnBarsLast, 0},
    {"BARSSINCE", 238, 1, FnBarsSince, 0},
    {"COUNT", 239, 2, FnCount, 0},
    {"DMA", 240, 2, FnDma, 0},
    {"EMA", 241, 2, FnEma, 0},
    {"HHV", 242, 2, FnHhv, 0},
    {"HHVBARS", 243, 2, FnHhvBars, 0},
    {"LLV", 244, 2, FnLlv, 0},
    {"LLVBARS", 245, 2, FnLlvBars, 0},
    {"MA", 246, 2, FnMa, 0},
    {"REF", 247, 2, FnRef, 0},
    {"SMA", 248, 3, FnSma, 0},
    {"SUM", 249, 2, FnSum, 0},
    {"SUMBARS", 250, 2, FnSumBars, 0},
    // Conditions.
    {"IF", 256, 3, FnIf, 0},
    {"ISDOWN", 257, 0, FnIsDown, 0},
    {"ISEQUAL", 258, 0, FnIsEqual, 0},
    {"ISUP", 259, 0, FnIsUp, 0},
    // Arithmetic.
    {"ABS", 267, 1, FnAbs, 0},
    {"CROSS", 268, 2, FnCross, 0},
    {"MAX", 269, 2, FnMax, 0},
    {"MIN", 270, 2, FnMin, 0},
    {"MOD", 271, 2, FnMod, 0},
    {"NOT", 272, 1, FnNot, 0},
    {"REVERSE", 273, 1, FnReverse, 0},
    {"SGN", 274, 1, FnSgn, 0},
    // Mathematics.
    {"ACOS", 278, 1, FnMathPlaceholder, 0},
    {"ASIN", 279, 1, FnMathPlaceholder, 0},
    {"ATAN", 280, 1, FnMathPlaceholder, 0},
    {"COS", 281, 1, FnMathPlaceholder, 0},
    {"EXP", 282, 1, FnMathPlaceholder, 0},
    {"LN", 283, 1, FnLn, 0},
    {"LOG", 284, 1, FnLog, 0},
    {"POW", 285, 2, FnPow, 0},
    {"SIN", 286, 1, FnMathPlaceholder, 0},
    {"SQRT", 287, 1, FnMathPlaceholder, 0},
    {"TAN", 288, 1, FnMathPlaceholder, 0},
    // Statistics.
    {"AVEDEV", 294, 2, FnAveDev, 0},
    {"DEVSQ", 295, 2, FnDevSq, 0},
    {"FORCAST", 296, 2, FnForcast, 0},
    {"SLOPE", 297, 2, FnSlope, 0},
    {"STD", 298, 2, FnStd, 0},
    {"STDP", 299, 2, FnStdP, 0},
    {"VAR", 300, 2, FnVar, 0},
    {"VARP", 301, 2, FnVarP, 0},
    // Placeholders of chip and turning-point functions.
    {"COST", 305, 1, FnPlaceholderZero, 0},
    {"PEAK", 306, 3, FnPlaceholderZero, 0},
    {"PEAKBARS", 307, 3, FnPeakBars, 0},
    {"SAR", 308, 3, FnPlaceholderZero, 0},
    {"SARTURN", 309, 3, FnPlaceholderZero, 0},
    {"TROUGH", 310, 3, FnPlaceholderZero, 0},
    {"TROUGHBARS", 311, 3, FnPlaceholderZero, 0},
    {"WINNER", 312, 1, FnPlaceholderZero, 0},
    {"ZIG", 313, 2, FnPlaceholderZero, 0},
    // Index series.
    {"INDEXA", 316, 0, FnIndexA, 0},
    {"INDEXADV", 317, 0, FnPlaceholderZero, 0},
    {"INDEXC", 318, 0, FnIndexC, 0},
    {"INDEXDEC", 319, 0, FnPlaceholderZero, 0},
    {"INDEXH", 320, 0, FnIndexH, 0},
    {"INDEXL", 321, 0, FnIndexL, 0},
    {"INDEXO", 322, 0, FnIndexO, 0},
    {"INDEXV", 323, 0, FnIndexV, 0},
    // Quote, finance and text.
    {"CAPITAL", 327, 0, FnCapital, 0},
    {"VOLUNIT", 328, 0, FnPlaceholderZero, 0},
    {"DYNAINFO", 329, 1, FnDynaInfo, 0},
    {"FINANCE", 330, 1, FnFinance, 0},
    {"PROFFIN", 331, 2, FnProfFin, 0},
    {"PROFFINON", 334, 1, FnProfFinOn, VA},
    {"STROUT", 342, 1, FnStrOut, VA},
    {"DATETOSTR", 343, 2, FnDateToStr, 0},
    {"BLOCKCALC", 344, 2, FnBlockCalc, VA},
    // Drawing styles and colours.
    {"STICK", 358, 0, FnKeyword<1>, 0},
    {"COLORSTICK", 359, 0, FnKeyword<2>, 0},
    {"VOLSTICK", 360, 0, FnKeyword<4>, 0},
    {"LINESTICK", 361, 0, FnKeyword<8>, 0},
    {"CROSSDOT", 362, 0, FnKeyword<16>, 0},
    {"CIRCLEDOT", 363, 0, FnKeyword<32>, 0},
    {"POINTDOT", 364, 0, FnKeyword<64>, 0},
    {"DRAW3D", 365, 0, FnKeyword<512>, 0},
    {"LINEDRAW3D", 366, 0, FnKeyword<32768>, 0},
    {"NOTDRAWLINE", 367, 0, FnKeyword<65536>, 0},
    {"NOTDRAWTEXT", 368, 0, FnKeyword<131072>, 0},
    {"NOTDRAWLINETEXT", 369, 0, FnKeyword<196608>, 0},
    {"NOTDRAW", 370, 0, FnKeyword<1048576>, 0},
    {"NOTTABLE", 371, 0, FnKeyword<524288>, 0},
    {"NOTMAXMIN", 372, 0, FnKeyword<1073741824>, 0},
    {"COLORRED", 373, 0, FnKeyword<255>, 0},
    {"COLORGREEN", 374, 0, FnKeyword<65280>, 0},
    {"COLORBLUE", 375, 0, FnKeyword<16711680>, 0},
    {"COLORBLACK", 376, 0, FnKeyword<0>, 0},
    {"COLORWHITE", 377, 0, FnKeyword<16777215>, 0},
    {"COLORGRAY", 378, 0, FnKeyword<12632256>, 0},
    {"COLORYELLOW", 379, 0, FnKeyword<65535>, 0},
    {"COLORCYAN", 380, 0, FnKeyword<12615680>, 0},
    {"COLORMAGENTA", 381, 0, FnKeyword<16744703>, 0},
    {"COLORBROWN", 382, 0, FnKeyword<128>, 0},
    {"RGB", 383, 3, FnRgb, 0},
    {"SOLID", 384, 0, FnKeyword<0>, 0},
    {"DASH", 385, 0, FnKeyword<1>, 0},
    {"DOT", 386, 0, FnKeyword<2>, 0},
    {"DASHDOT", 387, 0, FnKeyword<3>, 0},
    {"DASHDOTDOT", 388, 0, FnKeyword<4>, 0},
    // Drawing functions.
    {"DRAWICON", 394, 3, FnDrawIcon, 0},
    {"DRAWLINE", 395, 5, FnDrawLine, 0},
    {"DRAWTEXT", 396, 3, FnDrawText, 0},
    {"POLYLINE", 397, 2, FnPolyline, 0},
    {"STICKLINE", 398, 5, FnStickLine, 0},
    // Interval and sector statistics, and names kept for formulas written elsewhere.
    {"QIANGDU", NOID, 0, FnQiangDu, VA},
    {"ZHANGDIEFUDU", NOID, 0, FnZhangDieFuDu, VA},
    {"HUANSHOULV", NOID, 0, FnHuanShouLv, VA},
    {"LIANGBIFUDU", NOID, 0, FnLiangBiFuDu, VA},
    {"ZHENGDANGFUDU", NOID, 0, FnZhengDangFuDu, VA},
    {"BETWEENSHICHANGBILI", NOID, 0, FnBetweenShiChangBiLi, VA},
    {"BETWEENOPEN", NOID, 0, FnBetweenOpen, VA},
    {"BETWEENCLOSE", NOID, 0, FnBetweenClose, VA},
    {"BETWEENHIGH", NOID, 0, FnBetweenHigh, VA},
    {"BETWEENLOW", NOID, 0, FnBetweenLow, VA},
    {"BETWEENVOL", NOID, 0, FnBetweenVol, VA},
    {"BETWEENAMOUNT", NOID, 0, FnBetweenAmount, VA},
    {"CENTERPRICE", NOID, 0, FnCenterPrice, VA},
    {"BETWEENBEGINDATE", NOID, 0, FnBetweenBeginDate, VA},
    {"BETWEENENDDATE", NOID, 0, FnBetweenEndDate, VA},
    {"BK_ZHANGDIEFUDU", NOID, 0, FnBkZhangDieFuDu, VA},
    {"BK_Q_ZHANGDIEFUDU", NOID, 0, FnBkQZhangDieFuDu, VA},
    {"BK_VOL", NOID, 0, FnBkVol, VA},
    {"BK_AMOUNT", NOID, 0, FnBkAmount, VA},
    {"BK_DEAL", NOID, 0, FnBkDeal, VA},
    {"BK_HUANSHOULV", NOID, 0, FnBkHuanShouLv, VA},
    {"BK_SHIYING", NOID, 0, FnBkShiYing, VA},
    {"BK_LINGZHANG", NOID, 0, FnBkLingZhang, VA},
    {"BK_LINGDIE", NOID, 0, FnBkLingDie, VA},
    {"BK_NUM", NOID, 0, FnBkNum, VA},
    {"HLTCH", NOID, 4, STUB_INVALID, 0},
    {"HLTHBQ", NOID, 4, STUB_INVALID, 0},
    {"BUYSELL", NOID, 4, STUB_INVALID, 0},
    {"DLLINPUT", NOID, 1, STUB_SERIES, 0},
    {"FILTER", NOID, 2, STUB_INVALID, 0},
    {"DRAWSL", NOID, 5, STUB_SERIES, 0},
    {"PARTLINE", NOID, 2, STUB_INVALID, 0},
    {"REFX", NOID, 2, STUB_SERIES, 0},
    {"CM", NOID, 6, STUB_SERIES, 0},
    {"ANGLELINE", NOID, 4, STUB_SERIES, 0},
    {"PKLINE", NOID, 4, STUB_ZERO, 0},
    {"PLAYSOUND", NOID, 3, STUB_SERIES, 0},
    {"DRAWBKBMP", NOID, 2, StubNeeding<2>, 0},
    {"DRAWGBK", NOID, 4, STUB_ZERO, 0},
    {"DRAWNUMBER", NOID, 4, StubNeeding<4>, 0},
    {"FILLRGN", NOID, 3, StubNeeding<3>, 0},
    {"VERTLINE", NOID, 1, StubNeeding<1>, 0},
    {"DISPSRVDATA", NOID, 6, STUB_ZERO, 0},
};

}  // namespace

FormulaValue PendingBuiltin(CExpression*, PtrArrayHolder*, CalcSeries*, int*) { return FORMULA_INVALID; }

// Hands out the constant array itself, not a copy, so the pointer stays good for the life of the
// program and must not be freed. The count is of rows, not names: CLOSE=C=收盘价 counts once though
// it registers three names. count must not be null.
const BuiltinEntry* GetBuiltinTable(int* count) {
  *count = (int)(sizeof kTable / sizeof kTable[0]);
  return kTable;
}

// Turns each row into one map entry per alias. The caller passes the address of its map pointer so
// that a map created here reaches it; a map that already exists is kept and added to.
void RegisterBuiltinFunctions(CFormulaNameMap** map) {
  if (map == nullptr) return;
  if (*map == nullptr) *map = new CFormulaNameMap;
  for (const BuiltinEntry& entry : kTable) {
    CString names = entry.names;
    // Walks the aliases, start being the first character of the next one. For CLOSE=C=收盘价 the
    // starts are 0, 6 and 8. After the last alias start is the length plus one, which ends the
    // loop.
    for (int start = 0; start <= names.GetLength();) {
      int end = names.Find('=', start);
      // Without a further '=' the rest of the text is the name. A row with a single name takes
      // this path at once: for MA end is 2, start becomes 3 and the loop stops.
      if (end < 0) end = names.GetLength();
      CString name = names.Mid(start, end - start);
      // Each alias gets an object of its own, with its own name but the same id, argument count
      // and body, so C and CLOSE run the same code. The objects are not deleted here; the map
      // holds the pointers to them.
      auto* function = new CFunExpresion(entry.id, name, entry.argCount, entry.body);
      // The row's flags are added after construction because the constructor takes only id, name,
      // count and body. This is how STROUT gets its variable arguments; a row with 0 adds nothing.
      function->AddFlags(entry.flags);
      (*map)->SetAt(name, function);
      // Steps over the '='. The names of a row must therefore not end in '=': start would then
      // equal the length, the loop would run once more and an empty name would be registered.
      start = end + 1;
    }
  }
}
