#pragma once
// CRichEditView: a view whose window is the layer's rich edit control itself (the control's window
// class, its own painting and editing), with the page margins and paper size that printing uses.
#include "mfc/Afx.h"
#include "mfc/RichEditCtrl.h"

class CRichEditView : public CView {
  DECLARE_DYNCREATE(CRichEditView)
 public:
  CRichEditView();
  ~CRichEditView() override;

  // The control's calls on this view's window (a companion object that never owns the window).
  CRichEditCtrl& GetRichEditCtrl() const {
    m_edit.m_hWnd = m_hWnd;
    return m_edit;
  }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC*) override {}
  // Text and selection work on the control.
  void OnInitialUpdate() override {}

  // The menu a right click shows (null: none), and whether data offered by a paste or a drop is
  // taken (S_OK) or refused (a negative result).
  virtual HMENU GetContextMenu(WORD selectionType, void* oleObject, CHARRANGE* selection);
  virtual HRESULT QueryAcceptData(void* dataObject, UINT* format, DWORD reco, BOOL really, HGLOBAL metafile);

  // Twips.
  CRect m_rectMargin;
  CSize m_sizePaper;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnContextMenu(CWnd* pWnd, CPoint point);
  BOOL OnEraseBkgnd(CDC*);
  void OnPaste();

 private:
  mutable CRichEditCtrl m_edit;
};
