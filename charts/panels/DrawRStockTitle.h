#pragma once
// The one-line strip at the top of the bottom-right pane: the stock's code and name and, for
// domestic stocks, the information letters the server sends with the quote; a click on the
// letters explains them (sjsxxn.ini). While the pane shows cost distribution, four squares at
// the strip's right end are command buttons.
#include "charts/panels/DrawRTable.h"

class CDrawRStockTitle : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRStockTitle)

 public:
  CDrawRStockTitle();
  explicit CDrawRStockTitle(const RECT* area);

  void Setup(CQvViewObj* host);
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  void Draw(CDC* dc, const RECT* clip) override;
  // The pane passes its panel kind in place of the flags.
  int OnLButtonDown(UINT panelKind, int x, int y, CWnd* view) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;

  DWORD GetInfoCode() const { return m_dwInfoCode; }
  void SetInfoCode(DWORD code) { m_dwInfoCode = code; }
  RECT GetIconRect() const { return m_rcIcon; }
  // The explanation lines of the letters: "[N] text\r\n" per letter that is not '.'.
  static CString ExplainInfoCode(DWORD code, LPCSTR iniPath);

 private:
  DWORD m_dwInfoCode = 0;
  RECT m_rcIcon{};
};
