#include "mfc/GdiObject.h"

#include <unordered_map>

#include "mfc/TempMap.h"

#include "mfc/DC.h"
#include "win32/GdiHandleOwner.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)

namespace {

// Wrappers are made of the class that matches the object, so a CPen* from FromHandle is a CPen.
CGdiObject* NewWrapper(HGDIOBJ h) {
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return new CPen;
    case OBJ_BRUSH: return new CBrush;
    case OBJ_FONT: return new CFont;
    case OBJ_BITMAP: return new CBitmap;
    case OBJ_REGION: return new CRgn;
    case OBJ_PAL: return new CPalette;
    default: return new CGdiObject;
  }
}

// The class a temporary wrapper of h would have: the wrapper holding h answers for it only when
// it is of that class, so a CPen* from FromHandle stays a CPen.
const CRuntimeClass* WrapperClassOf(HGDIOBJ h) {
  switch (::GetObjectType(h)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return RUNTIME_CLASS(CPen);
    case OBJ_BRUSH: return RUNTIME_CLASS(CBrush);
    case OBJ_FONT: return RUNTIME_CLASS(CFont);
    case OBJ_BITMAP: return RUNTIME_CLASS(CBitmap);
    case OBJ_REGION: return RUNTIME_CLASS(CRgn);
    case OBJ_PAL: return RUNTIME_CLASS(CPalette);
    default: return RUNTIME_CLASS(CGdiObject);
  }
}

void GiveBackHandle(CGdiObject* self) {
  if (self->m_hObject && platform::GetGdiHandleOwner(self->m_hObject) == self)
    platform::SetGdiHandleOwner(self->m_hObject, nullptr);
}

CTempHandleMap<HGDIOBJ, CGdiObject>& TempGdiObjects() {
  thread_local CTempHandleMap<HGDIOBJ, CGdiObject> temps([](CGdiObject* p) { p->m_hObject = nullptr; });
  return temps;
}

}  // namespace

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (hObject == nullptr) return nullptr;
  // The wrapper that holds the handle (a pen made on a painter's stack) is the answer, as the
  // class library's permanent map gives it: no temporary is made at each SelectObject.
  if (auto* owner = static_cast<CGdiObject*>(platform::GetGdiHandleOwner(hObject)))
    if (owner->m_hObject == hObject && owner->GetRuntimeClass() == WrapperClassOf(hObject)) return owner;
  return TempGdiObjects().Get(hObject, [](HGDIOBJ h) {
    CGdiObject* p = NewWrapper(h);
    p->m_hObject = h;
    return p;
  });
}

void CGdiObject::DeleteTempMap() { TempGdiObjects().Clear(); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (hObject == nullptr) return FALSE;
  GiveBackHandle(this);
  m_hObject = hObject;
  platform::SetGdiHandleOwner(hObject, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  GiveBackHandle(this);
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
  // A stock object is nobody's to hold: the wrapper only names it.
  GiveBackHandle(this);
  return (m_hObject = ::GetStockObject(nIndex)) != nullptr;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  return ::DeleteObject(Detach());
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) { return Attach(::CreatePatternBrush((HBITMAP)AfxHandleOf(pBitmap))); }

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC) {
  LOGFONT logFont{};
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfHeight = nPointSize;
  lstrcpyn(logFont.lfFaceName, lpszFaceName, (int)sizeof(logFont.lfFaceName));
  return CreatePointFontIndirect(&logFont, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  HDC hDC = pDC != nullptr ? pDC->m_hAttribDC : ::GetDC(nullptr);
  LOGFONT logFont = *lpLogFont;
  POINT pt;
  pt.y = ::MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), logFont.lfHeight, 720);
  pt.x = 0;
  ::DPtoLP(hDC, &pt, 1);
  POINT ptOrg = {0, 0};
  ::DPtoLP(hDC, &ptOrg, 1);
  logFont.lfHeight = -abs(pt.y - ptOrg.y);
  if (pDC == nullptr) ::ReleaseDC(nullptr, hDC);
  return CreateFontIndirect(&logFont);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}
BOOL CBitmap::CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateDiscardableBitmap(pDC->m_hDC, nWidth, nHeight));
}
BOOL CPalette::CreateHalftonePalette(CDC* pDC) { return Attach(::CreateHalftonePalette(AfxHdcOf(pDC))); }

