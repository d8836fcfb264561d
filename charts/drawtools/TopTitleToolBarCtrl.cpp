/*
 * Builds a strip of image buttons from a list of command ids and answers the tool tip requests for
 * them. Create sets the structure and image sizes before it adds images and buttons, an order the
 * control needs; OnToolTipText later turns a button's id into its text through TipText.
 */
#include "charts/drawtools/TopTitleToolBarCtrl.h"

#include <vector>

#include "uikit/TevToolBarCtrl.h"

BEGIN_MESSAGE_MAP(CTopTitleToolBarCtrl, CToolBarCtrl)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

BOOL CTopTitleToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id, UINT bitmapId,
                                  CSize buttonSize, CSize imageSize, const UINT* commands, int count,
                                  int perRow) {
  if (!CToolBarCtrl::Create(style, rect, parent, id)) return FALSE;
  SetButtonStructSize(sizeof(TBBUTTON));
  SetBitmapSize(imageSize);
  SetButtonSize(buttonSize);
  if (count <= 0 || !commands) return TRUE;
  AddBitmap(count, bitmapId);
  std::vector<TBBUTTON> buttons((size_t)count);
  for (int i = 0; i < count; ++i) {
    buttons[(size_t)i].iBitmap = i;
    buttons[(size_t)i].idCommand = (int)commands[i];
    // With perRow 3 the buttons at 2, 5 and 8 carry the wrap state, each ending a row.
    buttons[(size_t)i].fsState = TBSTATE_ENABLED | (perRow > 0 && i % perRow == perRow - 1 ? TBSTATE_WRAP : 0);
    buttons[(size_t)i].fsStyle = TBSTYLE_BUTTON;
  }
  AddButtons(count, buttons.data());
  AutoSize();
  return TRUE;
}

CString CTopTitleToolBarCtrl::TipText(UINT id) {
  if (id < FIRST_TIP_ID || id > LAST_TIP_ID) return CString();
  return CTevToolBarCtrl::TipTextOf(id);
}

BOOL CTopTitleToolBarCtrl::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTTDISPINFO*>(header);
  UINT id = (UINT)header->idFrom;
  // With TTF_IDISHWND, idFrom holds a window handle and not an id.
  if (info->uFlags & TTF_IDISHWND) id = (UINT)::GetDlgCtrlID((HWND)header->idFrom);
  if (id < FIRST_TIP_ID || id > LAST_TIP_ID) return FALSE;  // the parent may know it
  // A tip longer than szText is cut to fit.
  lstrcpyn(info->szText, TipText(id), sizeof info->szText);
  info->lpszText = info->szText;
  *result = 0;
  return TRUE;
}
