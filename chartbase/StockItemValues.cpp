/*
 * Turns a stock's quote and finance record into the number behind one report field id. Ids in the
 * two finance ranges go to a record lookup and need no quote; the rest are computed in one switch,
 * where prices are divided by the price unit and volumes mostly by the hand size. Finance figures
 * that are not finite or carry a missing-value mark become 0.0, so a caller cannot tell a missing
 * figure from a true zero.
 */
#include "chartbase/StockItemValues.h"

#include <cmath>
#include <cstring>

#include "formula/FormulaValue.h"
#include "market/CurrentFinance.h"
#include "market/FieldValues.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"

namespace {

bool IsInvalidNumber(double value) {
  if (!std::isfinite(value)) return true;
  if (value >= 2147483647.0 || value <= -2147483648.0) return true;  // the two missing-value marks
  return false;
}

double ShareBase(const CurrentFinance* finance, const CodeInfo* code) {
  if (finance == nullptr) return 0.0;
  // The field getter is handed a copy, which keeps the record that was found out of its reach.
  CurrentFinance copy = *finance;
  const double value = GetScaledShareField(&copy, code);
  return IsInvalidNumber(value) ? 0.0 : value;
}

double FinanceFieldValue(const CStockInfo* stock, int fieldId) {
  const CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
  if (finance == nullptr) return 0.0;
  CurrentFinance copy = *finance;
  double value;
  if (fieldId == 11155 || fieldId == 11157) {
    value = GetScaledShareField(&copy, &stock->m_code);
    // The marks must be tested before scaling: 2147483647 times 0.01 is 21474836.47, which would
    // pass the last check as a real value.
    if (!IsInvalidNumber(value)) value *= 0.01;
  } else {
    value = GetExtraFieldValue(&copy, fieldId);
  }
  return IsInvalidNumber(value) ? 0.0 : value;
}

}  // namespace

double CalcStockItemValue(const int* q, const int* e, const CStockInfo* stock, int unit, int fieldId) {
  // Answered before the quote is checked, so a null quote or a zero unit still yields a finance
  // figure. Id 11171 lies between the two ranges and ends as 0.0.
  if ((fieldId >= 11151 && fieldId <= 11170) || (fieldId >= 11172 && fieldId <= 11221))
    return stock ? FinanceFieldValue(stock, fieldId) : 0.0;
  if (q == nullptr || e == nullptr || unit == 0 || stock == nullptr) return 0.0;
  const double u = unit;
  const double R = stock->m_nPrevClose;
  // Read as unsigned, because a count above 2147483647 is held as a negative int.
  const double W = (DWORD)stock->m_nAvgVolume;
  auto U = [](int v) { return (double)(DWORD)v; };
  double L = GetHandSize(&stock->m_code, (SHORT)q[26]);
  // L divides the volume fields below, so a zero or negative hand size is replaced by 100.
  if (L < 1) L = 100;
  // Widening the first term makes the whole sum 64-bit; five large int volumes could overflow
  // otherwise.
  const long long B = (long long)q[13] + q[15] + q[11] + q[9] + q[7];
  const long long A = (long long)q[23] + q[21] + q[25] + q[17] + q[19];
  switch (fieldId) {
    case 10048: return q[0] / u;
    case 10049: return q[3] / u;
    case 10050: return q[3] == 0 ? 0.0 : (q[3] - R) / u;
    case 10051: return U(q[4]) / L;
    case 10052: return U(e[1]) / L;
    case 10053: return q[1] / u;
    case 10054: return q[2] / u;
    case 10055: case 10061: case 10102: return q[6] / u;
    case 10056: case 10063: case 10112: return q[16] / u;
    case 10057: return R == 0 || q[3] == 0 ? 0.0 : (q[3] - R) * 100.0 / R;
    case 10059: return R / u;
    case 10060: {
      const double minutes = (SHORT)GetDayMinuteCount(stock->m_code.wMarketType);
      const MarketInfo* info = GetMarketInfo(stock->m_code.wMarketType);
      int reached = 0;
      // The loop is bounded by the table size as well as the stated count. Without a match the
      // minute stays 0.
      if (info != nullptr)
        for (int i = 0; i < info->nTypeCount && i < MAX_STOCK_TYPES; i++)
          if (info->types[i].wType == stock->m_code.wMarketType) reached = info->types[i].nCurMinute;
      return VolumeRatioHundredths(U(q[4]), (int)L, (int)minutes, reached, W) * 0.01;
    }
    case 10062: case 10103: return U(q[7]) / L;
    case 10064: case 10113: return U(q[17]) / L;
    case 10065: return U(e[3]) / L;
    case 10066: return U(e[2]) / L;
    case 10067: {
      float amount;
      // The slot holds the bits of a float, not an integer, so the bytes are copied instead of the
      // value being converted.
      memcpy(&amount, &q[5], sizeof(amount));
      return amount * 0.0001;
    }
    case 10069: {
      if (q[4] == 0) return 0.0;
      float amount;
      memcpy(&amount, &q[5], sizeof(amount));
      return (amount * u / U(q[4])) / u;
    }
    case 10070: return R == 0 ? 0.0 : (q[1] - q[2]) / R;
    case 10071:
      if (B + A == 0 || B - A == 0) return 0.0;
      // Truncated, not rounded, to two decimals: B = 200 and A = 100 give 3333.33, cut to 3333,
      // then 33.33.
      return std::trunc((double)(B - A) * 10000.0 / (double)(B + A)) * 0.01;
    case 10072: return (double)(B - A) / L;
    case 10104: return q[8] / u;
    case 10105: return U(q[9]) / L;
    case 10106: return q[10] / u;
    case 10107: return U(q[11]) / L;
    case 10108: return q[12] / u;
    case 10109: return U(q[13]) / L;
    case 10110: return q[14] / u;
    case 10111: return U(q[15]) / L;
    case 10114: return q[18] / u;
    case 10115: return U(q[19]) / L;
    case 10116: return q[20] / u;
    case 10117: return U(q[21]) / L;
    case 10118: return q[22] / u;
    case 10119: return U(q[23]) / L;
    case 10120: return q[24] / u;
    case 10121: return U(q[25]) / L;
    case 10122: {
      const double x = ShareBase(FindFinanceRecord(&stock->m_code), &stock->m_code);
      if (x == 0) return 0.0;
      return x > 10000 ? U(q[4]) / (x * 0.0001) * 0.0001 : U(q[4]) / x * 0.0001;
    }
    case 10123: return W;
    case 10124: {
      const CurrentFinance* finance = FindFinanceRecord(&stock->m_code);
      if (finance == nullptr) return 0.0;
      CurrentFinance copy = *finance;
      double x = GetExtraFieldValue(&copy, 11195);
      if (IsInvalidNumber(x)) x = 0;
      const double h = x * u;
      return h == 0 ? 0.0 : q[3] / h;
    }
    default: return 0.0;
  }
}
