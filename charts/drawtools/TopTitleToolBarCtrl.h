#pragma once
// The drawing tool bar's strip of image buttons: one button per command id of a list, its image
// the same place in one bitmap strip, and its tip the command's string resource.
#include "mfc/ToolBar.h"

class CTopTitleToolBarCtrl : public CToolBarCtrl {
 public:
  // Creates the strip inside `rect` of the parent with the images of `bitmapId` (imageSize each,
  // in button order) and a button per command; with perRow > 0 a row wraps after that many.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT bitmapId, CSize buttonSize,
              CSize imageSize, const UINT* commands, int count, int perRow);
  using CToolBarCtrl::Create;

  // The tip of a command of the program's command range (29794 .. 30294): its string before the
  // first newline; empty for any other id.
  static CString TipText(UINT id);
  enum : UINT { FIRST_TIP_ID = 29794, LAST_TIP_ID = 30294 };

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
};
