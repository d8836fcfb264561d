#pragma once
// The Gann figures' common part: start price, step coefficient, decimals and start date; zoom
// (Page Up/Down), pan (arrow keys and the held mouse), the parameter dialog on a double click of
// the title strip, and the title strip itself.
#include "chartbase/QvDrawObj.h"
#include "pages/PaneDrawing.h"

constexpr int GANN_MIN_ZOOM = 5;
constexpr int GANN_MAX_ZOOM = 20;
constexpr int GANN_DEFAULT_ZOOM = 10;

class CDrawGannBase : public CQvDrawObj, public CPaneDrawing {
 public:
  explicit CDrawGannBase(const RECT* area = nullptr);
  ~CDrawGannBase() override;

  // ---- what the Gann page forwards
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  int OnMouseMove(UINT flags, int x, int y, CWnd* window) override;
  RECT* GetPrevRect(RECT* out) const override { return GetAreaRect(out); }
  void Draw(CDC* dc, const RECT* clip) override;
  int MoveTo(const RECT* rect, CMoveNotifyTarget* notify) override;
  void DrawPane(CDC* dc, const RECT&) override { Draw(dc, nullptr); }

  // The page info of a point: the tip's title and text; FALSE when the point tells nothing.
  virtual BOOL GetPointInfo(CString& title, CString& text, POINT point);
  // The parameter dialog; whether anything changed.
  virtual int EditParameters() { return 0; }
  // A double click outside the title strip.
  virtual int ClickAt(POINT point) { return 0; }
  virtual CString GetTitleText();
  virtual POINT GetPanOffset() { return m_ptPan; }
  virtual void EnsureLayout() {}
  virtual void DrawTitleBar(CDC* dc);
  // The cells or rings after the layout.
  virtual void DrawFigure(CDC* dc) {}
  virtual int GetContextMenuId() { return -1; }

  void Zoom(BOOL in);
  void MoveView(POINT delta, BOOL resetPan, BOOL resetZoom);
  void SetColors(COLORREF cross, COLORREF diagonal, COLORREF centre, COLORREF selected);
  // The drawing area scaled by the zoom steps, below the title strip.
  RECT GetZoomedRect() const;
  RECT GetTitleRect() const { return m_rcTitle; }

  void SetStartPrice(float price) { m_fStartPrice = price, m_bLayoutValid = 0; }
  float GetStartPrice() const { return m_fStartPrice; }
  void SetStep(float step) { m_fStep = step, m_bLayoutValid = 0; }
  float GetStep() const { return m_fStep; }
  void SetDecimals(SHORT decimals) { m_nDecimals = decimals; }
  SHORT GetDecimals() const { return m_nDecimals; }
  int GetZoomSteps() const { return m_nZoomSteps; }
  void InvalidateLayout() { m_bLayoutValid = 0; }
  BOOL IsLayoutValid() const { return m_bLayoutValid != 0; }

 protected:
  void Redraw();
  // A font of the cells: the narrow one (12 high, 4 wide) or a copy of the settings' cell font.
  void TakeCellFont(BOOL narrow);

  int m_nZoomSteps = GANN_DEFAULT_ZOOM;
  POINT m_ptPan{0, 0};
  float m_fStep = 0.1f;
  float m_fStartPrice = 0;
  SHORT m_nDecimals = 2;
  int m_bLayoutValid = 0;
  int m_nStartDate;
  int m_nTime;
  int m_bDragging = 0;
  POINT m_ptDrag{0, 0};
  RECT m_rcTitle{0, 0, 0, 0};
  CFont* m_pCellFont = nullptr;
  COLORREF m_textColour, m_backColour, m_frameColour;
  COLORREF m_crossColour = RGB(0, 200, 200), m_diagonalColour = RGB(0, 0, 200), m_centreColour = RGB(200, 0, 0),
           m_selectedColour = RGB(200, 101, 255);
};
