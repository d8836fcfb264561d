/*
 * Page document that destroys its own frames on closing and lets a hook veto saving; the rest
 * falls to CDocument.
 */
#include "app/CorvanexDoc.h"

#include "mfc/FrameWnd.h"
#include "mfc/View.h"

BOOL (*g_pfnMaySavePage)(CDocument* doc) = nullptr;

IMPLEMENT_DYNCREATE(CCorvanexDoc, CDocument)

void CCorvanexDoc::Serialize(CArchive& ar) { CDocument::Serialize(ar); }

BOOL CCorvanexDoc::OnNewDocument() { return CDocument::OnNewDocument() ? TRUE : FALSE; }

void CCorvanexDoc::OnCloseDocument() {
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // closing the frames must not delete this document under us
  // Restarts from the first view each round, because destroying a frame takes its views off the
  // list.
  for (POSITION pos = GetFirstViewPosition(); pos; pos = GetFirstViewPosition()) {
    CView* view = GetNextView(pos);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    // A view without a frame would stay first and loop forever.
    if (!frame) break;
    PreCloseFrame(frame);
    frame->DestroyWindow();
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Must stay last: no member may be touched after this.
  if (m_bAutoDelete) delete this;
}

BOOL CCorvanexDoc::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  if (g_pfnMaySavePage && !g_pfnMaySavePage(this)) return FALSE;
  return CDocument::DoSave(lpszPathName, bReplace);
}
