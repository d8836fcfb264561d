/*
 * Wraps Win32 GDI handles in classes for pens, brushes, fonts, bitmaps, regions and palettes.
 * Nearly every creator passes a Win32 call's result to Attach, which stores the handle in
 * m_hObject and records the wrapper as its owner. FromHandle uses that record to find the wrapper
 * again, and makes a temporary one when no fitting owner exists. The other methods hand m_hObject
 * to the matching Win32 call, so the wrapper must hold an object before they are of use.
 */
#pragma once
// GDI object wrappers: each owns its handle and deletes it, except wrappers FromHandle makes,
// which belong to the thread's temporary map and go at idle time.
#include "win32/Windows.h"
#include "mfc/Object.h"
#include "mfc/Geometry.h"

class CDC;

class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)
public:
  CGdiObject() : m_hObject(nullptr) {}
  // Deletes whatever is still held. Call Detach first if the GDI object must outlive its wrapper.
  ~CGdiObject() override { DeleteObject(); }
  // The whole state of a wrapper; null means empty. Writing it directly bypasses the owner record
  // that Attach and Detach keep.
  HGDIOBJ m_hObject;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }  // AfxHandleOf(p) through a pointer that may be null
  // Null gives null. A temporary result must not be stored, since DeleteTempMap ends it; the
  // handle itself survives, as the map empties each wrapper before letting it go.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  // Clears the calling thread's map only; other threads keep theirs.
  static void PASCAL DeleteTempMap();
  // A null handle returns FALSE and leaves the wrapper as it was, so a failed create keeps the
  // previous object. A handle already held is let go without being deleted: call DeleteObject
  // before creating again in the same wrapper.
  BOOL Attach(HGDIOBJ hObject);
  // Empties the wrapper and clears the owner record; deleting the returned handle is then up to
  // the caller.
  HGDIOBJ Detach();
  // Returns FALSE when empty. It detaches before deleting, so the wrapper ends up empty even if
  // Windows refuses the deletion.
  BOOL DeleteObject();
  // Returns the number of bytes stored, 0 on failure; the GetLog and GetBitmap helpers below pass
  // that on.
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return (UINT)::GetObjectType(m_hObject); }
  // Stores the handle without recording an owner, because stock objects are shared. An object held
  // before is not deleted.
  BOOL CreateStockObject(int nIndex);
  // Makes Windows map a palette afresh the next time it is realized.
  BOOL UnrealizeObject() { return ::UnrealizeObject(m_hObject); }
};

// A free function, because a member cannot be called through a null pointer.
inline HGDIOBJ AfxHandleOf(const CGdiObject* p) { return p ? p->m_hObject : nullptr; }

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
public:
  CPen() = default;
  // A constructor cannot report failure: m_hObject is null afterwards if the pen could not be
  // made.
  CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
  // The cast checks nothing; it relies on the base choosing the wrapper class from the handle's
  // real type. The subclasses add no fields of their own.
  static CPen* PASCAL FromHandle(HPEN hPen) { return (CPen*)CGdiObject::FromHandle(hPen); }
  operator HPEN() const { return (HPEN)m_hObject; }
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Attach(::CreatePen(nPenStyle, nWidth, crColor)); }
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen) { return Attach(::CreatePenIndirect(lpLogPen)); }
  int GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
public:
  CBrush() = default;
  // Explicit, so that a plain colour number does not silently turn into a brush.
  explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
  CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
  static CBrush* PASCAL FromHandle(HBRUSH hBrush) { return (CBrush*)CGdiObject::FromHandle(hBrush); }
  operator HBRUSH() const { return (HBRUSH)m_hObject; }
  BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush) { return Attach(::CreateBrushIndirect(lpLogBrush)); }
  BOOL CreatePatternBrush(class CBitmap* pBitmap);
  // Unlike the creators above, this gets a brush that belongs to the system, not a new one.
  BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
  int GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
public:
  static CFont* PASCAL FromHandle(HFONT hFont) { return (CFont*)CGdiObject::FromHandle(hFont); }
  operator HFONT() const { return (HFONT)m_hObject; }
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirect(lpLogFont)); }
  // nHeight goes to Windows unchanged, in logical units; the point-size methods below do the
  // conversion.
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCSTR lpszFacename) {
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                               nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
  }
  // nPointSize in tenths of a point, at the screen's 96 dots per inch.
  BOOL CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC = nullptr);
  // Reads lfHeight as tenths of a point and converts a copy, so the caller's LOGFONT stays
  // unchanged. At 96 dots per inch in a one-to-one mapping, 120 gives 96 * 120 / 720 = 16, stored
  // as -16: negative asks for character height, not cell height. A null pDC measures with the
  // screen.
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
  int GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
public:
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap) { return (CBitmap*)CGdiObject::FromHandle(hBitmap); }
  operator HBITMAP() const { return (HBITMAP)m_hObject; }
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits) {
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
  }
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
  // pDC must not be null. The format follows what the DC holds: a new memory DC has a monochrome
  // bitmap selected, so use the target's DC to get colour.
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const { return (DWORD)::GetBitmapBits((HBITMAP)m_hObject, (LONG)dwCount, lpBits); }
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits) { return (DWORD)::SetBitmapBits((HBITMAP)m_hObject, dwCount, lpBits); }
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
public:
  static CRgn* PASCAL FromHandle(HRGN hRgn) { return (CRgn*)CGdiObject::FromHandle(hRgn); }
  operator HRGN() const { return (HRGN)m_hObject; }
  // Right and bottom edges are outside: a region of 0,0,10,10 contains the point 9,9 but not
  // 10,10.
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
  BOOL CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect) { return Attach(::CreateEllipticRgnIndirect(lpRect)); }
  BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode) { return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode)); }
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
  }
  // nCount is the size of pRgnData in bytes; a null lpXForm applies no transformation.
  BOOL CreateFromData(const XFORM* lpXForm, int nCount, const RGNDATA* pRgnData) {
    return Attach(::ExtCreateRegion(lpXForm, (DWORD)nCount, pRgnData));
  }
  // Reshapes the region already held and makes no new handle, so one of the creators must have
  // succeeded first.
  void SetRectRgn(int x1, int y1, int x2, int y2) { ::SetRectRgn((HRGN)m_hObject, x1, y1, x2, y2); }
  void SetRectRgn(LPCRECT lpRect) { ::SetRectRgn((HRGN)m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  // The result goes into this object, which must already hold a region; that region's old shape is
  // replaced. It may also be one of the sources. The return value tells the kind of region, or
  // ERROR.
  int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode) {
    return ::CombineRgn((HRGN)m_hObject, (HRGN)AfxHandleOf(pRgn1), (HRGN)AfxHandleOf(pRgn2), nCombineMode);
  }
  // Copies the shape, not the handle, so both regions stay independent.
  int CopyRgn(const CRgn* pRgnSrc) { return ::CombineRgn((HRGN)m_hObject, (HRGN)AfxHandleOf(pRgnSrc), nullptr, RGN_COPY); }
  BOOL EqualRgn(const CRgn* pRgn) const { return ::EqualRgn((HRGN)m_hObject, (HRGN)AfxHandleOf(pRgn)); }
  int OffsetRgn(int x, int y) { return ::OffsetRgn((HRGN)m_hObject, x, y); }
  int OffsetRgn(POINT point) { return OffsetRgn(point.x, point.y); }
  int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
  BOOL PtInRegion(int x, int y) const { return ::PtInRegion((HRGN)m_hObject, x, y); }
  BOOL PtInRegion(POINT point) const { return PtInRegion(point.x, point.y); }
  BOOL RectInRegion(LPCRECT lpRect) const { return ::RectInRegion((HRGN)m_hObject, lpRect); }
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
public:
  static CPalette* PASCAL FromHandle(HPALETTE hPalette) { return (CPalette*)CGdiObject::FromHandle(hPalette); }
  operator HPALETTE() const { return (HPALETTE)m_hObject; }
  BOOL CreatePalette(LPLOGPALETTE lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
  BOOL CreateHalftonePalette(CDC* pDC);
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const {
    return ::GetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
  }
  // Changes the logical palette; the display follows when the palette is next realized.
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) {
    return ::SetPaletteEntries((HPALETTE)m_hObject, nStartIndex, nNumEntries, lpPaletteColors);
  }
  // Returns CLR_INVALID on failure, so check before using the result as an index.
  UINT GetNearestPaletteIndex(COLORREF crColor) const { return ::GetNearestPaletteIndex((HPALETTE)m_hObject, crColor); }
};
