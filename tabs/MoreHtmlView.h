#pragma once
// The web view between the class library's and the browser page's: it keeps the class name the
// browser pages are made under and adds nothing of its own.
#include "mfc/HtmlView.h"

class CMoreHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CMoreHtmlView)
};
