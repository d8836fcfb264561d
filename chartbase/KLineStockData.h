#pragma once
// The K-line bars of one stock on a chart page: the bars shown (possibly aligned to another
// stock's dates or inverted) and an optional base copy to return to. Bar keys are compared
// unsigned: minute stamps pass the signed range from 2012 on.
#include "foundation/CodeInfo.h"
#include "chartbase/MinuteStamps.h"
#include "formula/QvDataSource.h"

class CKLineStockData;

// What the holder asks of the chart page that requests its bars and of the figure that owns it.
class CKLineRequester {
 public:
  virtual ~CKLineRequester() = default;
  virtual void ClearPendingFlag() = 0;
  virtual void RequestKLines(const CodeInfo* code, INT_PTR a, INT_PTR b, INT_PTR c, int zero, int minusOne) = 0;
};
class CKLineOwnerFigure {
 public:
  virtual ~CKLineOwnerFigure() = default;
  virtual void ResetData(INT_PTR value, int zero) = 0;
};

class CKLineStockData {
 public:
  CKLineStockData() = default;
  ~CKLineStockData() { Free(); }
  CKLineStockData(const CKLineStockData&) = delete;
  CKLineStockData& operator=(const CKLineStockData&) = delete;

  KLineRecord* GetBarData() const { return m_pBase ? m_pBase : m_pBars; }
  BOOL HasBase() const { return m_pBase != nullptr; }
  void Free();
  void Reset();
  void SaveBase();
  void RestoreBase();
  void FillRightAligned(const KLineRecord* bars, int n);
  void AppendOrUpdateBar(const KLineRecord* bar);
  void AlignToDates(const CKLineStockData* other);
  void InvertPrices(int scale);
  int IsRisingBar(int index) const;
  void RequestBars(INT_PTR a, INT_PTR b, INT_PTR c);

  // Takes a copy of the bars as the shown bars (the page's answer handling uses it).
  BOOL SetBars(const KLineRecord* bars, int n);
  int GetCount() const { return m_nCount; }
  KLineRecord* GetBars() const { return m_pBars; }
  int GetBaseCount() const { return m_nBaseCount; }

  int m_nStamp1 = 0;
  int m_nStamp2 = 0;
  CodeInfo m_code{};
  int m_nAfterCode = 0;
  CKLineRequester* m_pPage = nullptr;
  CKLineOwnerFigure* m_pFigure = nullptr;

 private:
  int m_nCount = 0;
  KLineRecord* m_pBars = nullptr;
  int m_nBaseCount = 0;
  KLineRecord* m_pBase = nullptr;
};

// A zeroed, locked movable block of n bars, or null; and its release.
KLineRecord* AllocBarBlock(int n);
void FreeGlobalBlock(void* locked);
