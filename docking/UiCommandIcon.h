#pragma once
// The picture of a command: an icon, or a part of a bitmap with a transparent colour, held by
// command profiles, menu items and buttons and painted by the paint manager.
#include "mfc/Afx.h"

class CUiCommandIcon {
public:
  CUiCommandIcon() = default;
  CUiCommandIcon(HICON hIcon, bool bCopy) { AssignIcon(hIcon, bCopy); }
  CUiCommandIcon(const CUiCommandIcon& other) { *this = other; }
  CUiCommandIcon& operator=(const CUiCommandIcon& other);
  virtual ~CUiCommandIcon();

  virtual bool IsEmpty() const { return !m_hBitmap && !m_hIcon; }
  virtual void Empty();
  virtual void AssignIcon(HICON hIcon, bool bCopy);
  virtual void AssignBitmapPart(HBITMAP hBitmap, COLORREF clrTransparent, const CRect& rcPart);
  virtual HICON GetIconHandle(bool bCreate = true);
  virtual HICON DetachIconHandle(bool bCreate = true);
  virtual void OnSysColorChange() {}
  virtual void OnSettingChange(UINT, LPCSTR) {}
  virtual void OnDisplayChange(int, int, int) {}
  virtual void OnThemeChanged(WPARAM, LPARAM) {}

  CSize GetSize() const { return m_size; }
  // Paint modes: 0 normal; 2 disabled, one colour of the brush; 3 disabled, grey blended toward
  // the colour by the ratio; 1 one colour of the brush (a shadow).
  void Paint(CDC& dc, const CRect& rc, int nMode = 0, HBRUSH hBrush = nullptr, COLORREF clrBlend = (COLORREF)-1,
             double dBlendRatio = 0.0);

private:
  HBITMAP m_hBitmap = nullptr;  // owned copy of the picture
  COLORREF m_clrTransparent = RGB(192, 192, 192);
  HICON m_hIcon = nullptr;      // owned
  CSize m_size{0, 0};
};
