/*
 * Extends the MFC edit, menu and button classes with colours, flags and images that the painting
 * code can consult. The edit and the button hold addresses of colours instead of copies, so
 * several controls can share one COLORREF. The menu's active state is a process-wide variable, not
 * a member. The button's simple setters just store a value, while its painting, measuring and
 * image release are virtual so that a derived button can replace them.
 */
#pragma once
// Small controls used across the program: the dialogs' edit control, the popup menu whose tracking
// raises a process-wide flag, and an owner-drawn flat or 3D button with an image, a hot image, a
// tool tip and a hand cursor.
#include "mfc/Afx.h"

class CTevEdit : public CEdit {
  DECLARE_DYNAMIC(CTevEdit)
public:
  CTevEdit();
  ~CTevEdit() override;
  COLORREF GetTextColor() const;
  COLORREF GetBkColor() const;
  void SetTextColorPtr(COLORREF* p) { m_pTextColor = p; }
  void SetBkColorPtr(COLORREF* p) { m_pBkColor = p; }

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  // Points at a colour owned elsewhere, not a copy: the variable must stay alive as long as the
  // control may read it, so the address of a local is not good enough.
  COLORREF* m_pTextColor;
  COLORREF* m_pBkColor;
};

extern BOOL g_bPopupMenuActive;

class CTevMenu : public CMenu {
  DECLARE_DYNCREATE(CTevMenu)
public:
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  // Static because the flag belongs to the process: code that holds no menu object can ask whether
  // a popup is being tracked.
  static BOOL IsPopupMenuActive() { return g_bPopupMenuActive; }
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, const CString& strNewItem) {
    // The cast picks the LPCSTR overload. Passing the CString itself would match this same
    // function again and recurse without end.
    return InsertMenu(nPosition, nFlags, nIDNewItem, (LPCSTR)strNewItem);
  }
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const CString& strNewItem) {
    return AppendMenu(nFlags, nIDNewItem, (LPCSTR)strNewItem);
  }
  // Replaces the text of the item with that command.
  BOOL ModifyMenu(LPCSTR lpszNewText, UINT nID);
  BOOL LoadMenu(LPCSTR lpszResourceName);
  // MAKEINTRESOURCE packs the number into a string pointer, so the text overload serves names and
  // ids alike; the id must fit in 16 bits.
  BOOL LoadMenu(UINT nID) { return LoadMenu(MAKEINTRESOURCE(nID)); }
};

class CTevButton : public CButton {
  DECLARE_DYNAMIC(CTevButton)
public:
  CTevButton();
  ~CTevButton() override;

  void SetIcon(HICON hIcon, BOOL bOwn = FALSE, HICON hIconHot = nullptr);
  void SetBitmap(HBITMAP hBitmap, BOOL bOwn = FALSE, HBITMAP hBitmapHot = nullptr);
  // Loads both bitmaps (owned); a normal bitmap that does not load hides the button.
  void SetBitmaps(LPCSTR lpszNormal, LPCSTR lpszHot = nullptr);
  void SetGlyph(int nGlyph);
  void SetTooltipText(LPCSTR lpszText);
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  void SetOption(int nOption) { m_nOption = nOption; }
  void SetBackColorPtr(COLORREF* p) { m_pBackColor = p; }
  void SetTextColorPtr(COLORREF* p) { m_pTextColor = p; }
  // Stores any number unchecked and does not repaint, so a caller changing the style of a visible
  // button has to invalidate it.
  void SetFrameStyle(int nStyle) { m_nFrameStyle = nStyle; }
  void SetImageRight(BOOL b) { m_bImageRight = b; }
  void SetHandCursor();
  int GetFrameStyle() const { return m_nFrameStyle; }
  BOOL IsHovered() const { return m_bHover; }
  BOOL IsMouseDown() const { return m_bMouseDown; }
  CSize GetImageSize() const { return CSize(m_cxImage, m_cyImage); }
  HBITMAP GetBitmapHandle() const { return m_hBitmap; }

  virtual void FreeImages();
  virtual CSize SizeToContent(CSize* pSize = nullptr, BOOL bMeasureOnly = FALSE);
  virtual void DrawFocus(CDC* pDC, CRect rc);
  virtual void DrawContent(CDC* pDC, CRect rc, UINT nState);
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  DECLARE_MESSAGE_MAP()
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnCancelMode();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  BOOL OnEraseBkgnd(CDC* pDC);

  int m_nFrameStyle;  // 0 3D, 1 flat, 2 3D with the inner frame while hovered, 3 none
  BOOL m_bImageRight;
  CFont* m_pFont;
  BOOL m_bMouseDown;
  BOOL m_bHover;
  BOOL m_bCapture;
  BOOL m_bInside;
  int m_cxImage, m_cyImage;
  HICON m_hIcon;
  HBITMAP m_hBitmap;
  HICON m_hIconHot;
  HBITMAP m_hBitmapHot;
  // One flag covers the icon, the bitmap and both hot images, so a normal image and its hot
  // partner share the same ownership.
  BOOL m_bOwnImages;
  int m_nGlyph;
  CToolTipCtrl m_toolTip;
  int m_nOption;
  int m_cxPressOffset, m_cyPressOffset;
  COLORREF* m_pBackColor;
  COLORREF* m_pTextColor;
  HCURSOR m_hCursor;
};
