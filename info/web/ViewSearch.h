#pragma once
// The two panes of the data search page (26041): its frame splits the page into an index row
// above and a content row below, each a web view of the program's own.
#include "info/web/QvHtmlView.h"

class CViewSearchIndex : public CQvHtmlView {
  DECLARE_DYNCREATE(CViewSearchIndex)
};

class CViewSearchContent : public CQvHtmlView {
  DECLARE_DYNCREATE(CViewSearchContent)
};

// Keeps both classes in the program: the page frame finds them by name.
void RegisterSearchPaneClasses();
