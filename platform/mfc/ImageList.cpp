/*
 * Puts an object around an image list handle and passes editing and drawing on to the ImageList_
 * functions. Objects filled by Create or Attach own their handle, while those from FromHandle are
 * per-thread temporaries that only borrow it.
 */
#include "mfc/ImageList.h"

#include <unordered_map>

#include "mfc/TempMap.h"

#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CImageList, CObject)

namespace {

CTempHandleMap<HIMAGELIST, CImageList>& TempImageLists() {
  // The handle is cleared on a temporary because the destructor would otherwise destroy a list
  // that belongs to someone else.
  thread_local CTempHandleMap<HIMAGELIST, CImageList> temps([](CImageList* p) { p->m_hImageList = nullptr; });
  return temps;
}

}  // namespace

CImageList* CImageList::FromHandle(HIMAGELIST h) {
  if (h == nullptr) return nullptr;
  return TempImageLists().Get(h, [](HIMAGELIST handle) {
    CImageList* p = new CImageList;
    p->m_hImageList = handle;
    return p;
  });
}

void CImageList::DeleteTempMap() { TempImageLists().Clear(); }

// Call this on an object that holds nothing: an earlier handle is overwritten, not destroyed. Null
// is refused, which is how the Create methods report failure.
BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (hImageList == nullptr) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (m_hImageList == nullptr) return FALSE;
  // Detach empties the member first, so a second call, or the destructor later, finds null and
  // does nothing.
  return ImageList_Destroy(Detach());
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask) {
  return Attach(ImageList_LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(nBitmapID), cx, nGrow, crMask));
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Add(m_hImageList, (HBITMAP)AfxHandleOf(pbmImage), (HBITMAP)AfxHandleOf(pbmMask));
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  return ImageList_AddMasked(m_hImageList, (HBITMAP)AfxHandleOf(pbmImage), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  return ImageList_Replace(m_hImageList, nImage, (HBITMAP)AfxHandleOf(pbmImage), (HBITMAP)AfxHandleOf(pbmMask));
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  return ImageList_Draw(m_hImageList, nImage, AfxHdcOf(pDC), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg, UINT nStyle) {
  return ImageList_DrawEx(m_hImageList, nImage, AfxHdcOf(pDC), pt.x, pt.y, sz.cx, sz.cy, clrBk, clrFg, nStyle);
}

