#pragma once
// The inert page view of the split page frame: it draws nothing, ignores its size and does no
// initial update; the frame's list of views does the page's work. Its object outlives its window:
// the frame that made it deletes it.
#include "pages/ViewCutPage.h"

class CViewNewSplit : public CViewCutPage {
  DECLARE_DYNCREATE(CViewNewSplit)
 public:
  void OnInitialUpdate() override {}
  void OnDraw(CDC*) override {}
  void OnSize(UINT, int, int) {}
  void PostNcDestroy() override {}

 protected:
  DECLARE_MESSAGE_MAP()
};
