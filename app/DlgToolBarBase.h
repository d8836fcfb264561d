#pragma once
// The base of the program's docked dialog bars (main, right, status and page tool bars, the
// function-group bar): docked at one side of a frame, with its own width or height, resized by
// dragging its inner edge, closed to one pixel and reopened, zoomed to a part of the frame, moved
// to another side through a small menu, and passing keys to the active chart view. The frames keep
// these bars in their bar table (a word-to-pointer map by bar id), not in the control-bar list.
#include "mfc/Afx.h"
#include "uikit/DialogBarBase.h"
#include "uikit/FlatButton.h"

// Dock flags of a bar.
enum : DWORD {
  BAR_DOCK_LEFT = 0x1000,
  BAR_DOCK_TOP = 0x2000,
  BAR_DOCK_RIGHT = 0x4000,
  BAR_DOCK_BOTTOM = 0x8000,
  BAR_DOCK_SIDES = 0xF000,
  BAR_SIZABLE = 0x0008,
  BAR_USE_SAVED_SIZE = 0x0004,
  BAR_PAGE_KIND_FLAG = 0x0002,
};

// Commands of the bar menu and the close button.
enum : UINT {
  BAR_CMD_CLOSE = 100,
  BAR_CMD_OPEN = 101,
  BAR_CMD_ZOOM30 = 102,
  BAR_CMD_ZOOM50 = 103,
  BAR_CMD_ZOOM75 = 104,
  BAR_CMD_ZOOM100 = 105,
  BAR_CMD_DOCK_TOP = 106,
  BAR_CMD_DOCK_BOTTOM = 107,
  BAR_CMD_DOCK_LEFT = 108,
  BAR_CMD_DOCK_RIGHT = 109,
  BAR_CMD_NONE = 110,
  BAR_CMD_TOGGLE_INFO_TAB = 111,
  BAR_CMD_TOGGLE_MAIN = 112,
  BAR_CMD_TOGGLE_STATUS = 113,
  BAR_CMD_TOGGLE_STATUS2 = 114,
  BAR_CMD_HIDE_ALL = 115,
  BAR_CMD_LAST = 116,
  BAR_CLOSE_BUTTON_ID = 512,
};

// The empty dialog template the bars are made from (79 x 91 dialog units).
constexpr UINT IDD_TOOLBAR_EMPTY = 103;

class CDlgToolBarBase : public CDialogBarBase {
public:
  CDlgToolBarBase();
  ~CDlgToolBarBase() override;

  // Creates the bar from the template; the dock side comes from the style. FALSE on failure.
  BOOL Create(CWnd* parentFrame, UINT templateId, UINT style, UINT controlId);

  // Size in the docked dimension (height for top/bottom, width for left/right); 0 when not docked.
  int GetDockedSize() const;
  void SetDockedSize(int size);
  DWORD GetDockFlags() const { return m_dockFlags; }
  CSize GetCurrentSize() const { return m_sizeDefault; }
  void SetCurrentSize(CSize size) { m_sizeDefault = size; }
  CSize GetSavedSize() const { return CSize(m_savedWidth, m_savedHeight); }
  // The size change an edge drag by (dx, dy) makes, then the layout after it.
  void ApplyEdgeDrag(int dx, int dy);

  // The bar table of the bar's parent frame, null when the parent keeps none.
  CMapWordToPtr* GetBarMap() const;

  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnPaint();
  virtual void OnSize(UINT type, int cx, int cy);
  virtual int OnCreate(LPCREATESTRUCT cs);
  virtual void OnSetCursorOnMove(UINT flags, CPoint point);
  virtual BOOL PaintBackground(CDC* dc);
  virtual void OnDestroy();
  virtual int ApplyDisplaySettings() { return 0; }
  virtual void ShowBarMenu();
  // The entries of the bar menu, each with its check mark.
  void BuildBarMenu(CMenu& menu);
  virtual void ExecuteBarCommand(UINT id);
  virtual BOOL IsOpen();
  virtual void SetOpen(int mode);
  virtual void OnPageKindChanged(int entering, int kind, const void* code);
  virtual void DestroyChild() {}
  virtual void DrawExtra(CDC*, const CRect&) {}
  virtual HCURSOR GetEdge(CRect& rect, int width, int mode);
  virtual void LayoutChild() {}
  virtual void GetFullSize(CSize& size, CWnd* frame);
  virtual void GetOpenSize(CSize& size) { GetFullSize(size, GetParent()); }
  virtual UINT GetMenuItemState(UINT id);
  virtual void Toggle() { SetOpen(-1); }
  virtual BOOL HasCloseButton() { return FALSE; }
  virtual void OnPageChanged(int, const void*) {}

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMouseMove(UINT flags, CPoint point);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The docked dimension of a size.
  int DimensionOf(CSize size) const;
  // Repositions the bar's own children and lets the parent frame lay its bars out again.
  void RelayoutWithParent();
  // The zoom fraction of commands 102..105.
  static double ZoomFraction(UINT id);

  int m_savedWidth = 1;
  int m_savedHeight = 1;
  DWORD m_dockFlags = 0;
  CFlatButton m_closeButton;
  CImageList m_imageList;
  // The status tool bar offers no left or right docking in its menu.
  BOOL m_topBottomOnly = FALSE;
};

// Bar table routines of the frames.
CDlgToolBarBase* LookupWordMapPtr(CMapWordToPtr* map, WORD id);
void SetWordMapPtrIfAbsent(CMapWordToPtr* map, WORD id, void* value);
// Unlinks the bar, lets it drop its child, destroys its window and (with destroy) deletes it.
void RemoveToolBarFromMap(CMapWordToPtr* map, WORD id, BOOL destroy);
void DestroyAllToolBars(CMapWordToPtr* map, BOOL destroy);
// Registers the empty bar template when the resource tables do not hold it.
void RegisterToolBarTemplates();

// The bar of the id in the frame's bar table, made (a Bar with CreateInFrame) when missing; null
// when it cannot be created.
template <class Bar>
Bar* FindOrCreateTableBar(CFrameWnd* frame, CMapWordToPtr* map, WORD id, DWORD style, DWORD dockStyle) {
  void* existing = nullptr;
  if (map && map->Lookup(id, existing) && existing && ::IsWindow(AfxHwndOf((CWnd*)existing)))
    return (Bar*)existing;
  auto* bar = new Bar;
  if (!bar->CreateInFrame(frame, map, id, style, dockStyle)) {
    delete bar;
    return nullptr;
  }
  return bar;
}
// Fills a table bar's client area with the tree background colour of the display settings.
BOOL FillTableBarBackground(CWnd* bar, CDC* dc);
