#pragma once
// The star field [星空图]: every stock of a category as a star placed by two report items, one on
// each axis (流通A股 against 现价, say). The page keeps the stocks and one point per stock, asks
// for both items of all its stocks with one report request, follows real-time pushes, keeps a
// cross-hair with value labels, selects a stock by mouse or keys, offers the items in its menu
// (kept in the profile) and exports the points as text. Its figure draws the plot.
#include <vector>

#include "chartbase/QvDrawObj.h"
#include "charts/special/PageInfo.h"
#include "formula/StockItemInfo.h"

class CStockInfo;
class CCutStarField;

#pragma pack(push, 1)
// One stock of the star field, sorted as a fixed 35-byte record by its leading x. The stock is the
// index of the page's stock list, so the record keeps its bytes wherever it is copied.
struct StarPoint {
  double x = 0;
  int xExtension = 0;
  double y = 0;
  int yExtension = 0;
  int reserved = 0;
  BYTE trend = 0;  // 0 rising or no quote, 1 falling, 2 unchanged
  WORD flags = 0;  // 0x0100 selected
  int stock = -1;  // index in the page's stock list; -1 none
};
#pragma pack(pop)
static_assert(sizeof(StarPoint) == 35);

constexpr WORD STAR_SELECTED = 0x0100;
constexpr int STAR_FIELD_MENU = 26039;
// The items of the two axes at first: 流通A股 across, 现价 up.
constexpr int STAR_DEFAULT_X = 11157, STAR_DEFAULT_Y = 10049;
constexpr int STAR_RISE_ITEM = 10057;  // 涨幅%: its axis is capped at ±11.1
constexpr int STAR_INSET = 8;          // the plot keeps the stars this far from its frame

class CDrawTStarField : public CQvDrawObj {
 public:
  explicit CDrawTStarField(CCutStarField* page, const RECT* area = nullptr);

  void Draw(CDC* dc, const RECT* clip) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;

  // Ranges over the page's points from first to last (all when either is negative).
  void ComputeRanges(int first, int last);
  // Ranges and plot after the page's points changed.
  void Layout();
  // A screen point's values, clamped to the inset plot; 0 on a side without size.
  void PointToValue(int x, int y, double* xValue, double* yValue) const;
  // The points within 8 pixels (in value units) of the values, in x order; their number.
  int FindPointsNear(std::vector<int>& found, double xValue, double yValue) const;
  int FindPointsAt(std::vector<int>& found, POINT point) const;
  // The nearest star in value units becomes the page's stock; 1 when one was found.
  int SelectNearest(POINT point);
  // Tip text and the two value texts of a point; 1.
  int GetPointInfo(CString& tip, CString& xText, CString& yText, POINT point) const;
  void SetCategoryTitle(LPCSTR text) { m_strCategory = text; }
  const CString& GetCategoryTitle() const { return m_strCategory; }
  void SetDecimals(int decimals) { m_nDecimals = decimals; }

  RECT GetPlotRect() const { return m_rcPlot; }
  // The star's pixel: its image's centre (the plot's edge for values beyond the ranges).
  POINT StarPosition(const StarPoint& point) const;
  double GetXMin() const { return m_dXMin; }
  double GetXMax() const { return m_dXMax; }
  double GetYMin() const { return m_dYMin; }
  double GetYMax() const { return m_dYMax; }
  static int ImageOf(const StarPoint& point);

 private:
  CCutStarField* m_pPage;
  int m_nXMaxIndex = 0;
  double m_dXMax = 0;
  int m_nXMinIndex = 0;
  double m_dXMin = 0;
  double m_dYMin = 0;
  double m_dYMax = 0;
  int m_nDecimals = 2;
  RECT m_rcPlot{0, 0, 0, 0};
  CString m_strCategory;
};

class CCutStarField : public CCutBase {
 public:
  explicit CCutStarField(CQvViewObj* host = nullptr);
  ~CCutStarField() override;

  // The category of the chart host (or the given one): its stocks, title and a fresh request.
  virtual void LoadCategory(const StockItemInfo* info);

  int RecalcLayout(const RECT* page, CQvViewObj* host, int flag) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  void OnDelayTimer() override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnRButtonUp(UINT flags, int x, int y, CWnd* window, INT_PTR more) override;
  int OnKeyInput(UINT key, UINT repeat, UINT flags) override;
  int OnStockChange(CStockInfo* stock) override;
  int ForwardToChildren(WPARAM command, LPARAM update) override;
  int Export(CString path, int kind, CWnd* window) override;

  // Rebuilds the points from an answer's records (or, without records, from the stock list).
  void BuildPoints(const BYTE* records, int length, DWORD mainMask, DWORD extraMask);
  void BuildPoint(StarPoint& point, const int* quote, const int* extra, int stockIndex);
  void SelectStock(CStockInfo* stock, StarPoint* point = nullptr);
  // The item choices of the menu; 0 for other commands.
  int ChooseItems(UINT command);
  // The radio mark of an entry: whether the command's item is the axis's item.
  BOOL IsItemChosen(UINT command) const;

  const std::vector<StarPoint>& GetPoints() const { return m_points; }
  CStockInfo* StockOf(const StarPoint& point) const;
  int GetStockCount() const { return (int)m_stocks.GetSize(); }
  void GetAxisItems(int* x, int* y) const { *x = m_nXItem, *y = m_nYItem; }
  CDrawTStarField* GetFigure() const { return m_pFigure; }
  POINT GetCrossPoint() const { return m_ptCross; }
  const StockItemInfo& GetCategory() const { return m_category; }
  const CString& GetXText() const { return m_info.xText; }
  const CString& GetYText() const { return m_info.yText; }
  const CString& GetTipText() const { return m_info.tip; }
  const TextRecord4& GetPageInfo() const { return m_info; }
  // The value boxes in the margins: X under the plot, Y left of it; empty while hidden.
  RECT GetXLabelRect() const { return m_rcXLabel; }
  RECT GetYLabelRect() const { return m_rcYLabel; }
  void MoveCross(int x, int y);
  // The figure, then the cross-hair and the value boxes over it.
  void PaintPage(CDC* dc);
  // The page info to the chart host, which shows the stars near the point in its tip.
  int ShowPageInfo();

 private:
  void DrawCross(CDC* dc, POINT point);
  void DrawValueLabels(CDC* dc);
  // The value boxes follow the cursor: X from its x along the bottom margin, Y from its y along
  // the left margin, each turned back at the plot's far end.
  void PlaceValueLabels(POINT point);
  void Refresh();
  void Click(POINT point);
  static int ProfileItem(LPCSTR section, LPCSTR key, int fallback);
  // The host's data object, else the program's.
  class CMainDataObject* DataObject() const;

  std::vector<StarPoint> m_points;
  WORD m_nXItem = STAR_DEFAULT_X;
  WORD m_nYItem = STAR_DEFAULT_Y;
  StockItemInfo m_category;
  CPtrArray m_stocks;
  POINT m_ptCross{-1, -1};
  CDrawTStarField* m_pFigure = nullptr;
  TextRecord4 m_info;
  RECT m_rcXLabel{0, 0, 0, 0}, m_rcYLabel{0, 0, 0, 0};
  UINT m_nXLabelAlign = DT_LEFT, m_nYLabelAlign = DT_TOP;  // the cursor's end of each box
};

// The star-field page joins the chart host's page table.
void RegisterStarFieldPage();
// The item captions of the axes and the menu ("流通A股", "现价" ...).
CString StarItemCaption(int item);
