#pragma once
// The averages table of a stock: 10-, 20- and 50-day average prices, the month's and the 52
// weeks' highs and lows, from one answer of their own. It scrolls with the wheel and the arrows.
#include "charts/rightpanels/DrawRTable.h"

class CDrawRAverages : public CDrawRTable {
 public:
  explicit CDrawRAverages(const RECT* area);

  // The rows by the window style (two groups when its bit 4 is set); once, after construction.
  void Init(CQvViewObj* host);
  // The seven values of an averages answer (its length checked by the caller).
  void FillAverages(const BYTE* answer);

  int OnMouseWheel(UINT flags, SHORT delta, int x, int y) override { return ScrollByWheel(delta, x, y); }
  int OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) override { return ScrollByKey(key); }
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
};
