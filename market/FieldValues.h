#pragma once
// Values of a stock by field id: quote fields (3-39, 10048-10124), current-finance fields
// (11151-11199) and historical finance report fields (50000-50118) with their keywords.
#include "market/Records.h"

// Missing data: the integer 0x80000000 as a number, as the formula values carry it.
constexpr double INVALID_FIELD_VALUE = -2147483648.0;

double GetQuoteFieldValue(const StockQuoteRecord* quote, int fieldId, int priceUnit);
// f[index + 1] for index -1..37.
double GetCurrentFinanceValue(const CurrentFinance* finance, int index);
double GetExtraFieldValue(const CurrentFinance* finance, int fieldId);
// The share base of the turnover: B shares 11155, others 11157, domestic indices 0; times 100.
double GetScaledShareField(const CurrentFinance* finance, const CodeInfo* code);
double GetFinanceFieldValue(const FinanceRecord* record, int fieldId);
double GetFinanceFieldValueByKeyword(const FinanceRecord* record, LPCSTR keyword);
// 1-4 for the quarter-end month-days, 0 otherwise.
int ReportQuarterOfDate(int date);

// A keyword of the finance report fields.
struct FinanceFieldEntry {
  int nId;
  CString strKeyword;
};
typedef CMapStringToPtr CFinanceFieldMap;
CFinanceFieldMap& GetFinanceFieldMap();
void FreeFinanceFieldMap();
// Keyword (blanks and case ignored) or a number n (50000 + n for 0..999); -1 when neither.
int GetFinanceFieldId(LPCSTR keyword, FinanceFieldEntry* entry = nullptr);
