#pragma once
// The ticker's settings sheet: one page of colours, font, scrolling speed and the click that opens
// an item, written straight into the ticker's settings record.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"

enum : UINT {
  IDD_DYNNEWS_LOOK = 133, IDC_DYNNEWS_BACK_SWATCH = 1004, IDC_DYNNEWS_FONT = 1008, IDC_DYNNEWS_SPEED = 1009,
  IDC_DYNNEWS_TEXT_SWATCH = 1010, IDC_DYNNEWS_SINGLE = 1011, IDC_DYNNEWS_DOUBLE = 1012, IDC_DYNNEWS_WINDOW_SWATCH = 1014
};

class CSetProperty : public CTevPropertyPage {
 public:
  CSetProperty();
  BOOL OnInitDialog() override;
  // The speed slider released at a position (what NM_RELEASEDCAPTURE does).
  void ApplySpeedPosition(int position);
  // A swatch picked with its colour dialog answered OK with `color`.
  void ApplySwatchColor(UINT swatch, COLORREF color);
  // A font chosen in the font dialog.
  void ApplyFont(const LOGFONTA& font);

 protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT flags, CPoint point);
  HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
  void OnFont();
  void OnSingle();
  void OnDouble();
  void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  void ShowFontText(const LOGFONTA& font);
  COLORREF* SwatchColor(UINT id);
};

class CScollSetSheet : public CQvPropertySheetBase {
 public:
  CScollSetSheet(LPCSTR caption, CWnd* parent);
  CSetProperty m_page;
};

void RegisterDynNewsSheetTemplate();
