// A page file ".qte" read into a page of every kind of view record the page layer writes (plain
// and cut pages, multi pages, right-hand panels, information pages), as opening a saved page reads it. A damaged
// file is refused and stays on disk.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "mfc/Afx.h"
#include "pages/QvDoc.h"
#include "pages/ViewCutPage.h"
#include "pages/ViewInfo.h"
#include "pages/ViewMulti.h"
#include "pages/ViewRight.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  static const uint8_t none = 0;
  const std::string path = fuzz::WriteInput("page.qte", size ? data : &none, size);
  CFrameWnd* frame = new CFrameWnd;
  frame->Create(nullptr, "page", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480));
  CQvDoc* doc = new CQvDoc;
  doc->m_bAutoDelete = FALSE;
  CRuntimeClass* classes[] = {RUNTIME_CLASS(CViewCutPage), RUNTIME_CLASS(CViewMulti), RUNTIME_CLASS(CViewRight),
                              RUNTIME_CLASS(CViewInfo)};
  int id = 0;
  for (CRuntimeClass* viewClass : classes) {
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    CView* view = static_cast<CView*>(viewClass->CreateObject());
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), frame, AFX_IDW_PANE_FIRST + id++,
                 &context);
  }
  doc->OnOpenDocument(path.c_str());
  frame->DestroyWindow();
  delete doc;
  return 0;
}
