#pragma once
// Statistics of a trading-system test: each stock's trades become a result record, the results sum
// up into a whole-market summary, and trades, results and parameter combinations fill report lists.
#include <vector>

#include "jobs/systemtest/SystemTestRecords.h"

class CListCtrl;
class CImageList;

// The statistics of one stock's trades (into `result` when given, else a new zeroed record).
TestResultRecord EvaluateStockTest(const StockTestRecord& record);
// Adds one result to a summary being summed.
void AccumulateResult(TestResultRecord& summary, const TestResultRecord& result);
// The summary of every result of the set: sums, extremes and (trade-weighted) averages. Unless
// `keepLargestSum`, the largest position with costs becomes the mean over the stocks.
void SummariseResults(TestResultSet& set, bool keepLargestSum);

CString GetTradeTypeName(int type);
CString GetFormulaKindName(int kind);
// "(5,10.5)" of a combination's values; "无参数" without any.
CString GetParameterValuesText(const std::vector<double>& values);
// "(12,26,9)" of a formula's current parameter values; empty without a formula.
CString GetFormulaParameterText(const CExpression* formula);

void SetupTradeListColumns(CListCtrl& list, CImageList* images);
int AddTradeRow(CListCtrl& list, const TestTradeRecord& trade, LPCSTR label);
// Every stock's trades by date when `index` names no record, else that record's trades.
void FillTradeList(CListCtrl& list, const std::vector<StockTestRecord>& records, int index);
void SetupResultListColumns(CListCtrl& list, CImageList* images);
int AddResultRow(const TestResultRecord& result, CListCtrl& list);
void FillResultList(const TestResultSet& set, CListCtrl& list);
int AddParameterComboRow(const ParameterComboResult& combo, CListCtrl& list);
