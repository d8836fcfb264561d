#pragma once
// What the K-line data editor asks of the chart whose bars it edits, and the one editor window of
// the program. The editor keeps the chart it was given until the chart tells it it goes.
#include <vector>

#include "localdata/Records.h"
#include "mfc/Afx.h"

class CStockInfo;

class CKLineBarEditTarget {
 public:
  virtual ~CKLineBarEditTarget() = default;
  // 1 one minute, 2 five minutes, 6 day; the other periods are made from these and not edited.
  virtual int GetEditPeriodKind() const = 0;
  virtual CStockInfo* GetEditStock() const = 0;
  // The chart's own bars (prices in the stock's unit, amounts in thousands) and as shown.
  virtual std::vector<KLineRecord> GetEditBars() const = 0;
  virtual std::vector<KLineRecord> GetShownEditBars() const = 0;
  // The cursor's bar among the chart's own bars; -1 for none.
  virtual int GetEditCursorBar() const = 0;
  // Grows whenever the chart's bars are replaced from elsewhere (an answer, another stock): an
  // edit begun on older bars is dropped.
  virtual int GetEditGeneration() const = 0;
  // The chart shows these bars instead (all of them with showAll).
  virtual void ReplaceEditBars(const std::vector<KLineRecord>& bars, BOOL showAll) = 0;
  // Switches the chart to the stock; FALSE when it cannot.
  virtual BOOL SwitchEditStock(CStockInfo* stock) = 0;
};

// The editor's window while it is open (null otherwise).
HWND& KLineDataEditorWindow();
