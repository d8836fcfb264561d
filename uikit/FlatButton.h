#pragma once
// Flat owner-drawn controls in the XP look: the hover tracking they share, the flat push button
// whose indicator and market ids open a popup menu under it, and the small drawable button parts.
#include "mfc/Afx.h"

#pragma pack(push, 1)
// Follows the mouse into and out of one window (or a child of it) and repaints its owner.
struct HoverTracker {
  enum : WORD { kRepaint = 1, kFrame = 2 };
  HWND owner = nullptr;
  HWND tracked = nullptr;
  WORD flags = 0;
  BYTE hovering = 0;

  void Init(HWND ownerWnd, WORD trackFlags) {
    owner = ownerWnd;
    flags = trackFlags;
  }
  bool OnMouseMove(HWND window = nullptr);
  bool OnMouseLeave(HWND window = nullptr);
  bool IsHovering() const { return hovering != 0; }

private:
  void Changed();
};
#pragma pack(pop)

// True when the control sits on a control bar that can dock.
bool IsOnDockableBar(CWnd* control);

// What the flat indicator buttons need of the page frame and the formula store; the shell fills
// these in when it starts. A missing one leaves the button doing nothing.
struct FlatButtonServices {
  CWnd* (*activeChildFrame)() = nullptr;
  // Fills the popup with the indicators of one family (28775 trend, 28776 oscillators, 28777 volume).
  void (*buildIndicatorMenu)(CWnd* frame, CMenu* menu, int commandId) = nullptr;
  void (*buildMarketMenu)(CWnd* frame, CMenu* menu) = nullptr;
  // The compiled formula of that name, or null.
  void* (*findFormula)(LPCSTR name) = nullptr;
};
FlatButtonServices& GetFlatButtonServices();

class CFlatButton : public CButton {
public:
  explicit CFlatButton(int commandId = 0);
  ~CFlatButton() override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  bool IsHovering() const { return m_hover.IsHovering(); }

  // The ids whose press opens a menu instead of clicking.
  enum { kTrendIndicators = 28775, kOscillators = 28776, kVolumeIndicators = 28777, kMarkets = 30049 };

protected:
  void PreSubclassWindow() override;
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  void TrackIndicatorMenu();
  void TrackMarketMenu();

  HoverTracker m_hover;
  int m_commandId;
};

// Kinds and states of a drawable button part.
enum : WORD {
  XPFB_UP = 1,
  XPFB_DOWN = 2,
  XPFB_SPIN = 5,
  XPFB_ELLIPSIS = 7,
  XPFB_CROSS = 8,
  XPFB_DISABLED = 0x0100,
  XPFB_FLAT = 0x0200,
  XPFB_XPLOOK = 0x0800,
  XPFB_PRESSED = 0x1000,
  XPFB_PRESSED_LOW = 0x2000,
  XPFB_HOT = 0x4000,
  XPFB_NOBACK = 0x8000,
};

class CXPFrameButton {
public:
  CXPFrameButton(WORD style, const RECT& rect) : m_style(style), m_rect(rect) {}
  virtual ~CXPFrameButton() = default;
  // Style 0 draws with the stored style.
  virtual void Draw(CDC* dc, WORD style = 0);
  // Hot while the window's client point lies on the button: a 300 ms timer of the window keeps
  // posting it mouse moves while the cursor is elsewhere, so the button hears it leave.
  void OnHoverMove(CWnd* window, CPoint point);
  enum : UINT_PTR { kHoverTimer = 54321 };
  WORD m_style;
  CRect m_rect;

private:
  void DrawGlyph(CDC* dc, const CRect& r, WORD kind, bool pressed, bool xp, COLORREF color);
};
