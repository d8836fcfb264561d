#pragma once
// The picture of a command: an icon, or a bitmap with a transparent (key) colour, held by command
// profiles, menu items and buttons and painted by the paint manager. It makes on demand an icon
// from the bitmap, a tinted image, a scaled copy and a 32-bit copy with a free key colour, and
// owns every handle it holds.
#include <set>
#include <vector>

#include "mfc/Afx.h"

class CUiCommandIcon {
public:
  CUiCommandIcon() = default;
  CUiCommandIcon(HBITMAP hBitmap, COLORREF clrKey, const RECT* pRect = nullptr) { AssignBitmap(hBitmap, clrKey, pRect); }
  CUiCommandIcon(HICON hIcon, bool bCopy) { AssignIcon(hIcon, bCopy); }
  CUiCommandIcon(const CUiCommandIcon& other) { Assign(other); }
  CUiCommandIcon& operator=(const CUiCommandIcon& other) {
    Assign(other);
    return *this;
  }
  virtual ~CUiCommandIcon();

  virtual bool IsEmpty() const { return !m_hBitmap && !m_hIcon; }
  virtual void Empty();
  // Kind byte (0 empty, 1 bitmap, 2 icon), then the pictures as bitmap file images.
  virtual void Serialize(CArchive& ar);
  virtual void Assign(const CUiCommandIcon& other);
  virtual void AssignIcon(HICON hIcon, bool bCopy);
  virtual void AssignBitmap(HBITMAP hBitmap, COLORREF clrKey, const RECT* pRect = nullptr);
  virtual CSize GetSize() const;
  virtual bool IsBitmapBased() const { return m_hBitmap != nullptr; }
  virtual HBITMAP GetBitmap() const { return m_hBitmap; }
  virtual COLORREF GetKeyColor() const { return m_clrKey; }
  // A new bitmap of the picture (the caller's) whose transparent pixels have one key colour that
  // the picture does not use otherwise; a 32-bit DIB section when pixels are asked for.
  virtual bool ExtractDib(HBITMAP* phBitmap, COLORREF* pclrKey, std::vector<COLORREF>* pColors = nullptr,
                          DWORD** ppBits = nullptr) const;
  virtual HICON GetIcon(bool bMapSysColors = false);
  virtual HICON DetachIcon(bool bMapSysColors = false);
  virtual HICON GetTintedIcon();
  virtual void SyncWithPaintManager();
  virtual void OnSysColorChange() { SyncWithPaintManager(); }
  virtual void OnSettingChange(UINT, LPCSTR) { SyncWithPaintManager(); }
  virtual void OnDisplayChange(int, int, int) { SyncWithPaintManager(); }
  virtual void OnThemeChanged(WPARAM, LPARAM) { SyncWithPaintManager(); }
  virtual void BuildTintedIcon();
  // States: 0 normal, 1 embossed, 2 one colour of the brush, 3 tinted (deep colour displays).
  virtual bool Draw(CDC& dc, POINT pt, int nState = 0, HBRUSH hBrush = nullptr);
  virtual int CollectColors(std::set<COLORREF>& colors) const;
  virtual int GetBitsPerPixel() const;
  virtual bool Scale(const CUiCommandIcon& source, int cx, int cy);
  virtual COLORREF GetTintColor() const { return m_clrTint; }
  virtual COLORREF SetTintColor(COLORREF clr);
  virtual double GetLightness() const { return m_dLightness; }
  virtual double SetLightness(double d);

  // The paint manager's painting: modes 0 normal; 1 and 2 one colour of the brush; 3 grey moved
  // toward the blend colour by the ratio.
  void Paint(CDC& dc, const CRect& rc, int nMode = 0, HBRUSH hBrush = nullptr, COLORREF clrBlend = (COLORREF)-1,
             double dBlendRatio = 0.0);
  void AssignBitmapPart(HBITMAP hBitmap, COLORREF clrKey, const CRect& rcPart);
  HICON GetIconHandle(bool bCreate = true) { return bCreate ? GetIcon(false) : m_hIcon; }

private:
  void FreeIcon();
  void FreeTinted();
  void FreeBitmap();
  void StoreIcon(HICON hIcon);

  HBITMAP m_hBitmap = nullptr;
  COLORREF m_clrKey = RGB(192, 192, 192);
  CSize m_sizeBitmap{0, 0};
  HICON m_hIcon = nullptr;
  CSize m_sizeIcon{0, 0};
  HICON m_hTinted = nullptr;
  CSize m_sizeTinted{0, 0};
  COLORREF m_clrTint = (COLORREF)-1;
  double m_dLightness = 1.4;
};

// The size of an icon: the size of its bitmap (twice its hot spot when it has none).
CSize GetCommandIconSize(HICON hIcon);
