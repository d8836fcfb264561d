#pragma once
// A child window in which the user picks a colour with the mouse, in one of sixteen pictures
// (modes): hexagon cells, colour cubes, hue and luminance panels, a hue wheel, ramps and a swatch.
// It keeps a reference, a current and a previous colour and tells its parent of every change with
// "CUiColorCtrl::g_nMsgColorChanged" (wParam the control, lParam the address of the three colours).
#include <vector>

#include "mfc/Afx.h"

// One picture of the control: lays itself out, paints, and turns mouse positions into a colour.
class ColorModeBase {
public:
  enum State { Idle = 0, DragAxis1 = 1, DragAxis2 = 2, DragAxis3 = 3, DragStrip = 4, DragPanel = 5, PickCells = 6 };
  ColorModeBase();
  virtual ~ColorModeBase() = default;
  virtual void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors);
  virtual void Reset() = 0;
  virtual void Paint(CDC& dc, CPalette* pPalette) = 0;
  virtual void OnButtonDown(UINT nFlags, int x, int y) = 0;
  virtual void OnButtonUp(UINT nFlags, int x, int y) = 0;
  virtual void OnMouseMove(UINT nFlags, int x, int y) = 0;
  virtual void SetReferenceColor(COLORREF clr) { m_clrReference = clr; }
  virtual void SetColor(COLORREF clr);
  virtual void SetHLS(double h, double l, double s);

  int m_nState = Idle;
  int m_cx = 50;
  int m_cy = 50;
  COLORREF m_clr = RGB(255, 255, 255);
  COLORREF m_clrReference = RGB(255, 255, 255);
  double m_l = 1.0, m_s = 0.0, m_h = 0.0;
};

struct ColorCell {
  COLORREF m_clr = RGB(255, 255, 255);
  RECT m_rc{};
  int m_nFlag = 1;
  POINT m_pts[6]{};
  bool m_bHexagon = true;
  bool Contains(int x, int y) const;
  void Paint(CDC& dc, CPalette* pPalette, bool bSelected) const;
};

// Modes made of cells: the hexagon, the ramps and the swatch.
class CellColorMode : public ColorModeBase {
public:
  void Reset() override { m_nState = Idle; }
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nState = Idle; }
  void OnMouseMove(UINT nFlags, int x, int y) override;
  std::vector<ColorCell> m_cells;

protected:
  // The first cell under the point, -1 none.
  int CellAt(int x, int y) const;
  virtual void PickCell(int nCell) { ColorModeBase::SetColor(m_cells[nCell].m_clr); }
  void PaintCells(CDC& dc, CPalette* pPalette) const;
};

class HexagonColorMode : public CellColorMode {
public:
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  static void MakeHexagon(ColorCell& cell, int x, int y, int size);
};

class GreyColumnColorMode : public CellColorMode {
public:
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Paint(CDC& dc, CPalette* pPalette) override;
};

// Three ramps of 256 cells: red, green, blue; or cyan, magenta, yellow.
class ComponentColumnsColorMode : public CellColorMode {
public:
  explicit ComponentColumnsColorMode(bool bCmy) : m_bCmy(bCmy) {}
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Paint(CDC& dc, CPalette* pPalette) override;

protected:
  void PickCell(int nCell) override;
  bool m_bCmy;
};

class RgbColumnsColorMode : public ComponentColumnsColorMode {
public:
  RgbColumnsColorMode() : ComponentColumnsColorMode(false) {}
};
class CmyColumnsColorMode : public ComponentColumnsColorMode {
public:
  CmyColumnsColorMode() : ComponentColumnsColorMode(true) {}
};

// The new colour above, the reference colour below.
class SwatchColorMode : public CellColorMode {
public:
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  void SetColor(COLORREF clr) override;
  void SetHLS(double h, double l, double s) override;
  void SetReferenceColor(COLORREF clr) override;

private:
  void Rebuild();
};

// A picture kept in a 32-bit image.
struct ColorImage {
  CBitmap m_bmp;
  DWORD* m_pBits = nullptr;
  int m_cx = 0, m_cy = 0;
  bool Create(int cx, int cy);
  void Release() {
    m_bmp.DeleteObject();
    m_pBits = nullptr;
    m_cx = m_cy = 0;
  }
  bool Exists() const { return m_pBits != nullptr; }
  void Set(int x, int y, COLORREF clr) {
    if (x >= 0 && y >= 0 && x < m_cx && y < m_cy)
      m_pBits[(size_t)y * m_cx + x] = (DWORD)(GetRValue(clr) << 16 | GetGValue(clr) << 8 | GetBValue(clr));
  }
  COLORREF Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy) return CLR_INVALID;
    const DWORD p = m_pBits[(size_t)y * m_cx + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  // Copies the picture to the DC; with a transparent colour, pixels of that colour are left out.
  void Draw(CDC& dc, int x, int y, COLORREF clrTransparent = CLR_INVALID);
};

// The RGB and CMY cubes with a handle per axis.
class CubeColorMode : public ColorModeBase {
public:
  explicit CubeColorMode(bool bCmy) : m_bCmy(bCmy) {}
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Reset() override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nState = Idle; }
  void OnMouseMove(UINT nFlags, int x, int y) override;
  void SetColor(COLORREF clr) override;
  void SetHLS(double h, double l, double s) override;

  CRect m_rcCube;
  CPoint m_ptTop, m_ptBottomLeft, m_ptBottomRight, m_ptCenter;
  CPoint m_ptHandle[3], m_ptCorner12, m_ptCorner13, m_ptCorner23, m_ptCorner123;

protected:
  void BuildBitmap();
  void UpdateCorners();
  // The three components the cube shows (RGB, or the CMY of the inverted colour).
  void Components(int c[3]) const;
  COLORREF FromComponents(const int c[3]) const;
  bool m_bCmy;
  ColorImage m_image;
};

class RgbCubeColorMode : public CubeColorMode {
public:
  RgbCubeColorMode() : CubeColorMode(false) {}
};
class CmyCubeColorMode : public CubeColorMode {
public:
  CmyCubeColorMode() : CubeColorMode(true) {}
};

// A panel of two quantities above a strip of a third.
class PanelColorMode : public ColorModeBase {
public:
  void Layout(CDC* pDC, CPalette* pPalette, int cx, int cy, bool bKeepColors) override;
  void Reset() override;
  void Paint(CDC& dc, CPalette* pPalette) override;
  void OnButtonDown(UINT nFlags, int x, int y) override;
  void OnButtonUp(UINT, int, int) override { m_nState = Idle; }
  void OnMouseMove(UINT nFlags, int x, int y) override;
  virtual void BuildStripBitmap(CDC* pDC, CPalette* pPalette) = 0;
  virtual void BuildPanelBitmap(CDC* pDC, CPalette* pPalette) = 0;

  ColorImage m_panel, m_strip;
  bool m_bPanelValid = false, m_bStripValid = false;
  CPoint m_ptSaved{0, 0};
  int m_cxPanel = 10, m_cyPanel = 10, m_cxStrip = 10, m_cyStrip = 20, m_nMargin = 4;

protected:
  virtual CPoint PanelMarker() const = 0;
  virtual int StripMarker() const = 0;
  virtual void OnStrip(double t, int x) = 0;
  virtual void OnPanel(int px, int py) = 0;
  virtual bool TransparentPanel() const { return false; }
  virtual bool InPanel(int, int) const { return true; }
};

class HueSatPanelColorMode : public PanelColorMode {
public:
  void SetColor(COLORREF clr) override;
  void SetHLS(double h, double l, double s) override;
  void BuildStripBitmap(CDC*, CPalette*) override;
  void BuildPanelBitmap(CDC*, CPalette*) override;

protected:
  CPoint PanelMarker() const override { return m_ptSaved; }
  int StripMarker() const override { return (int)(m_cxStrip * m_l); }
  void OnStrip(double t, int x) override;
  void OnPanel(int px, int py) override;
  void SyncMarker();
};

class SatLumPanelColorMode : public PanelColorMode {
public:
  void SetColor(COLORREF clr) override;
  void SetHLS(double h, double l, double s) override;
  void BuildStripBitmap(CDC*, CPalette*) override;
  void BuildPanelBitmap(CDC*, CPalette*) override;

protected:
  CPoint PanelMarker() const override { return CPoint((int)(m_cxPanel * m_s), m_cyPanel - (int)(m_cyPanel * m_l)); }
  int StripMarker() const override { return (int)(m_cxStrip * m_h); }
  void OnStrip(double t, int x) override;
  void OnPanel(int px, int py) override;
};

class HueSatWheelColorMode : public HueSatPanelColorMode {
public:
  void SetColor(COLORREF clr) override { ColorModeBase::SetColor(clr), m_bStripValid = false; }
  void SetHLS(double h, double l, double s) override { ColorModeBase::SetHLS(h, l, s), m_bStripValid = false; }
  void BuildPanelBitmap(CDC*, CPalette*) override;
  void OnMouseMove(UINT nFlags, int x, int y) override;

  CPoint m_ptCenter;
  int m_nRadius = 0;

protected:
  CPoint PanelMarker() const override;
  bool TransparentPanel() const override { return true; }
  bool InPanel(int x, int y) const override;
};

// Two components across and down, the third in the strip; pairs 0..5 as the mode table lists.
class ComponentPanelColorMode : public PanelColorMode {
public:
  explicit ComponentPanelColorMode(int nPair) : m_nPair(nPair) {}
  void SetColor(COLORREF clr) override;
  void SetHLS(double h, double l, double s) override;
  void BuildStripBitmap(CDC*, CPalette*) override;
  void BuildPanelBitmap(CDC*, CPalette*) override;
  int m_nPair;

protected:
  CPoint PanelMarker() const override;
  int StripMarker() const override;
  void OnStrip(double t, int x) override;
  void OnPanel(int px, int py) override;
  bool IsCmy() const { return m_nPair >= 3; }
  void Components(int c[3]) const;  // across, down, strip
  COLORREF FromComponents(int across, int down, int strip) const;
};

class CUiColorCtrl : public CWnd {
  DECLARE_DYNAMIC(CUiColorCtrl)
public:
  explicit CUiColorCtrl(int nMode = 0);
  ~CUiColorCtrl() override;

  void SetMode(int nMode);
  int GetMode() const { return m_nMode; }
  void SetColor(COLORREF clr, bool bNotify);
  void SetReferenceColor(COLORREF clr);
  void SetTracking(bool bTracking);
  void RebuildModes(bool bKeepColors);
  virtual void OnColorChanged();
  // The mouse-capture interface of the framework's windows.
  virtual void SetCapture(HWND hWnd) { ::SetCapture(hWnd); }
  ColorModeBase* GetCurrentMode() const { return m_modes[m_nMode]; }

  static const UINT g_nMsgColorChanged;

  int m_nMode;
  bool m_bTracking = false;
  // Reference, current and previous, next to each other: the notification points at them.
  COLORREF m_clrs[3] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  COLORREF& m_clrReference = m_clrs[0];
  COLORREF& m_clrCurrent = m_clrs[1];
  COLORREF& m_clrPrevious = m_clrs[2];
  ColorModeBase* m_modes[16];

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;

protected:
  void Repaint();
  void OnPaintControl();
  void TakeModeColor();
};
