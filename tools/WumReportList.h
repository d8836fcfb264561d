#pragma once
// A report list that draws every cell itself from per-cell attributes (text and background
// colour, bold, image) and a per-row enabled flag and value, with a flat painted header that
// forbids resizing; it tells its owner when it scrolls sideways and shows a hint while empty.
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"

// One cell's attributes; the row's array has one a header item at the row's insertion.
struct CellAttr {
  int enabled = 1;  // the first cell's counts: 0 greys the row
  int bold = 0;
  int image = -1;
  COLORREF text = 0;
  COLORREF background = 0;
  int value = 0;  // the first cell's counts: the row's free value
};

class CWumHeaderCtrl : public CHeaderCtrl {
  DECLARE_DYNCREATE(CWumHeaderCtrl)
 public:
  CWumHeaderCtrl();
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void DrawItem(LPDRAWITEMSTRUCT) override {}
  virtual void DrawItemContents(CDC* dc, CRect rect, const HDITEM& item);

  int m_noResize = 1;
  int m_buffered = 0;
  int m_spacing = 2;
  int m_imageWidth = 0, m_imageHeight = 0;
  int m_widenLayout = 0;
  COLORREF m_highlight, m_shadow, m_face, m_text;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnSysColorChange();
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetImageList(WPARAM wParam, LPARAM lParam);
  void ReadColours();
  void PaintItems(CDC* dc);
};

// Sent to the owner after a sideways scroll, with the list's id.
constexpr UINT WUM_LIST_HSCROLL = 1025;

class CWumReportList : public CListCtrl {
 public:
  CWumReportList();
  ~CWumReportList() override;

  int InsertItem(const LVITEM* item);
  int InsertItem(int index, LPCSTR text, COLORREF textColour, COLORREF background);
  int InsertItem(int index, LPCSTR text);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL SetItem(const LVITEM* item);
  BOOL SetItemText(int row, int column, LPCSTR text);
  BOOL SetItemText(int row, int column, LPCSTR text, COLORREF textColour, COLORREF background);
  BOOL SetItemFloat(int row, int column, double value, int decimals);
  BOOL SetItemFloat(int row, int column, double value, int decimals, COLORREF textColour, COLORREF background);
  BOOL SetCellImage(int row, int column, int image);
  BOOL GetCellBold(int row, int column);
  BOOL SetCellBold(int row, int column, BOOL bold);
  BOOL SetCellTextColour(int row, int column, COLORREF colour);
  BOOL GetRowEnabled(int row);
  BOOL SetRowEnabled(int row, BOOL enabled);
  int GetRowValue(int row);
  BOOL SetRowValue(int row, int value);
  void SelectItem(int index);
  int GetSelectedItem() const;
  int GetColumnCount() const;
  BOOL GetCellRect(int row, int column, int code, CRect& rect) const;
  void InvalidateCell(int row, int column);
  // The cell's attributes, null outside the list or for a row without them.
  CellAttr* GetCell(int row, int column) const;

  CWumHeaderCtrl m_header;
  CImageList m_images;

 protected:
  DECLARE_MESSAGE_MAP()
  void PreSubclassWindow() override;
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnPaint();
  void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  void OnSysColorChange();
  void OnCustomDraw(NMHDR* header, LRESULT* result);
  void SubclassHeader();
  void ReadColours();
  void FreeRow(int row);
  void DrawCell(CDC* dc, int row, int column);

 private:
  BOOL m_headerSubclassed = FALSE;
  COLORREF m_face, m_highlight, m_shadow, m_face2, m_shadow2, m_buttonText, m_greyText, m_selection, m_selectionText,
      m_window, m_windowText;
};
