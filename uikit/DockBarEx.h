#pragma once
// The program's own pieces of the class library's docking for its flat tool bars: a dock bar with
// flat borders that paints nothing of its own, a frame set-up that gives the frame such dock bars,
// and a drag context that places a dropped bar behind the bars already in its row and remembers
// where it was docked.
#include "mfc/Afx.h"
#include "mfc/DockBar.h"
#include "mfc/DockContext.h"

class CDockBarEx : public CDockBar {
  DECLARE_DYNAMIC(CDockBarEx)
public:
  CDockBarEx() = default;
  // Rows from (-2, -2); bars of a row overlap by 2 except flat CToolBarEx bars, which touch. A bar
  // keeps its place unless the bar before it pushes it on, is pulled back from the far end as far
  // as the bar before it allows, and wraps to a new row when it does not fit at all. Only bars
  // whose rectangle changes move, all at once.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // Single lines in the button-face colour on the sides the border style names (a second inner
  // line with the 3-D bit), shadow lines top and bottom for a bar aligned there; the rectangle
  // shrinks by 2 on each drawn side.
  void DrawBorders(CDC* dc, CRect& rect) override;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnNcPaint();
};

// The frame's standard docking for the sides, then each of those dock bars that is not a
// CDockBarEx replaced by one (the bars docked there move over).
void EnableDockingEx(CFrameWnd* frame, DWORD styles);

// The dock-bar place it was last dropped at and the float place and style are the context's MRU
// fields; no float place yet is x == INT_MIN.
class CDockContextEx : public CDockContext {
public:
  explicit CDockContextEx(CControlBar* bar);
  // Onto a dock bar: behind the bars of the row under the drop, the dock bar and drop rectangle
  // remembered. Elsewhere: floating at the outline, the float place and style remembered.
  void EndDrag() override;
  // The bar takes the width it showed last and floats at the frame drawn; that place and a
  // fixed-size lying style are remembered for the next time it floats.
  void EndResize() override;
  // Docked: floats at the remembered float place and style (no place yet: at the remembered drop
  // rectangle's corner). Floating: back to the remembered dock bar at the remembered rectangle.
  void ToggleDocking() override;

private:
  void RememberDocked();
};

// Where a bar dropped with the screen rectangle goes in the dock bar's row: after every other
// visible bar whose extent across the row holds the drop point (their right or bottom edge), or at
// the dock bar's start edge when none does. The size stays.
CRect PlaceDroppedBar(CDockBar* dock, CControlBar* bar, const CRect& rect);

// The bar's enable-docking step: its sides, and a CDockContextEx when it has no context yet.
void EnableBarDockingEx(CControlBar* bar, DWORD styles);
