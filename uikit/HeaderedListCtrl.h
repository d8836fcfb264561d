#pragma once
// A small report list whose header control is replaced by one its dialog supplies.
#include "mfc/Afx.h"

class CHeaderedListCtrl : public CListCtrl {
public:
  // Makes the header object for a list owned by `pOwner`. The dialog that uses this list installs
  // its own header class here; without one a plain header control stands in.
  using HeaderFactory = CHeaderCtrl* (*)(CWnd* pOwner);
  static void SetHeaderFactory(HeaderFactory factory);

  CHeaderedListCtrl();
  ~CHeaderedListCtrl() override;

  // Subclasses the list's header (its child with id 0) with a header made for `pOwner`.
  BOOL AttachHeader(CWnd* pOwner);
  CHeaderCtrl* GetHeader() const { return m_pHeader; }
  CImageList& GetOwnImageList() { return m_imageList; }

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnHeaderChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void ReleaseHeader();

  CImageList m_imageList;
  CHeaderCtrl* m_pHeader;
};
