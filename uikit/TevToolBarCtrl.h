#pragma once
// A common-control toolbar built from a list of command ids and one bitmap strip: a press sends
// the button's command to the main window, customisation keeps its layout in the registry, and
// tips come from the string resources of the command ids.
#include "mfc/Afx.h"

class CTevToolBarCtrl : public CToolBarCtrl {
public:
  CTevToolBarCtrl();
  ~CTevToolBarCtrl() override;

  CDWordArray& GetButtonIds() { return m_ids; }
  virtual BOOL OnLButtonDown(UINT nFlags, CPoint point);
  virtual BOOL OnToolTipTextW(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
  virtual BOOL OnToolTipTextA(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT bitmapId, int bitmapWidth,
                      int bitmapHeight, int buttonWidth, int buttonHeight);
  using CToolBarCtrl::Create;
  virtual BOOL LoadButtons(UINT bitmapId, int bitmapWidth, int bitmapHeight, int buttonWidth, int buttonHeight);
  virtual BOOL OnAddButton(UINT bitmapId, int index, TBBUTTON* button);
  virtual int CommandFromPoint(CPoint point);
  virtual LRESULT SendCommand(WPARAM wParam, LPARAM lParam);
  virtual void ClearButtons();
  virtual BOOL OnLButtonUp(UINT nFlags, CPoint point);
  virtual BOOL OnRButtonDown(UINT nFlags, CPoint point);
  virtual BOOL OnRButtonUp(UINT nFlags, CPoint point);

  // The tip of a command: its string resource before the first newline, at most 79 bytes.
  static CString TipTextOf(UINT id);
  // Where customisation keeps the layout.
  static const char kStateKey[];
  static const char kStateValue[];

protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDownMsg(UINT nFlags, CPoint point);
  void OnLButtonUpMsg(UINT nFlags, CPoint point);
  void OnRButtonDownMsg(UINT nFlags, CPoint point);
  void OnRButtonUpMsg(UINT nFlags, CPoint point);
  BOOL OnGetButtonInfo(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnEndDrag(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnBeginAdjust(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnEndAdjust(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnReset(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnQueryInsertOrDelete(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnToolBarChange(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnCustHelp(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnNeedText(NMHDR* pNMHDR, LRESULT* pResult);

  CDWordArray m_ids;
  CBitmap m_bitmap;
  TBBUTTON* m_pButtons;
};
