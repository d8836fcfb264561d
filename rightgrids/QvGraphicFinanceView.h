#pragma once
// The page view "财务图示": nineteen finance items of one stock as bar charts, one chart per item and
// one bar per year, three charts on screen in a column; a scroll bar, the keys and the wheel move
// through the items three at a time, the mouse shows the bar's value. The view asks for the
// stock's finance statements (0x0802) itself and gives every chart the same items.
#include <vector>

#include "charts/special/QvGraphicFinanceFigure.h"
#include "mfc/Controls.h"
#include "pages/ViewCutPage.h"

// Shown over the chart area while no statement has come.
constexpr const char* kNoFinanceData = "无财务数据";

// Asks for the finance statements (0x0802) of the code for the view's page frame; the serial of the
// request, which its answer carries.
BYTE RequestFinanceStatements(CWnd* requester, const CodeInfo& code);

class CQvGraphicFinanceView : public CViewCutPage, public CFinanceFigureHost {
  DECLARE_DYNCREATE(CQvGraphicFinanceView)

 public:
  CQvGraphicFinanceView();
  ~CQvGraphicFinanceView() override;

  BOOL ShowsFigureTitles() override { return TRUE; }
  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  // The charts are laid out in pixels of the client: the page views' hundredths of an inch would
  // shrink the picture and leave the page behind showing along the right and bottom edges.
  void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override { CScrollView::OnPrepareDC(dc, info); }
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  BYTE* BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) override {
    if (length) *length = 0;
    return nullptr;
  }
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  CString GetTitleText() override { return "财务图示"; }
  // 导出文件: the view's picture only, to a bitmap file the export dialog names.
  void ExportData() override;
  BOOL UpdateCommand(CCmdUI* ui) override;
  // The picture export draws the view as the screen shows it.
  void DrawBefore(CDC* dc) override { Draw(dc, 1); }

  // Shows another stock; flag 1 also ends the embedded mode. A null stock changes nothing.
  void SetStock(const CStockInfo* stock, int flag);
  // 1 when the finance statements of the stock were asked for.
  int RequestFinance();
  // Binds the figures to the items from the first shown one; 1 without a stock or at a bad item.
  int LayoutFigures(const RECT* rect);
  // The finance answer: its items, one a year (the last of each run of one year).
  void OnFinanceAnswer(const BYTE* packet, int total);
  // Moves the first shown item as a scroll code does (SB_LINEUP ... SB_BOTTOM).
  void ScrollItems(int code, int position);
  int GetTitleHeight();

  // Keeps of each run of items of one year its last (a later year ends a run, an earlier does not).
  static void KeepYearEnds(std::vector<std::vector<BYTE>>& items);
  // The chart item shown at display position r (1..39).
  static int DisplayItem(int r);
  static const char* ItemTitle(int id);
  static FinanceFieldUnit ItemUnit(int id);

  const CString& GetCaptionText() const { return m_caption; }
  int GetFirstItem() const { return m_firstItem; }
  int GetItemCount() const { return (int)m_items.size(); }
  CQvGraphicFinanceFigure* GetFigure(int i) { return i >= 0 && i < (int)m_figures.size() ? m_figures[(size_t)i] : nullptr; }
  const CStockInfo* GetShownStock() const { return m_stock; }
  // FALSE while the page shows the default stock it took when it opened without one.
  BOOL HasOwnStock() const { return m_ownStock; }
  void SetEmbeddedMode(int mode) { m_embeddedMode = mode; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnMouseMove(UINT flags, CPoint point);
  // In the context-help mode a click shows the help of the finance charts and ends the mode.
  void OnLButtonUp(UINT flags, CPoint point);
  // F2-F5: the technical page opened with the stock, the key passed on to it.
  void OpenChartPage(UINT key);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void Draw(CDC* dc, int flag);
  void DrawTitleStrip(CDC* dc);
  // The words in place of the charts while the stock has no statements.
  void DrawNoDataText(CDC* dc);
  void UpdateScrollBar();
  void DeleteItems();
  RECT FigureArea();
  DECLARE_MESSAGE_MAP()

  int m_rows = 3, m_columns = 1, m_firstItem = 0, m_pageSize = 3, m_itemCount = 19;
  int m_embeddedMode = 0;
  int m_figureOption = 3;
  COLORREF m_nameColor = RGB(0, 192, 192), m_codeColor = RGB(192, 192, 0), m_stripColor = 0xFF000000;
  CFont m_nameFont, m_codeFont;
  CStockInfo* m_stock = nullptr;
  BOOL m_ownStock = FALSE;
  std::vector<CQvGraphicFinanceFigure*> m_figures;
  std::vector<std::vector<BYTE>> m_items;  // 160-byte finance items
  CPtrArray m_itemPointers;
  CScrollBar m_scrollBar;
  BYTE m_serial = 0;
  CString m_caption;
};
