#pragma once
// The page information record that the special chart pages fill from their figures' point info
// and hand to the chart host, which shows the page name over the tip text in its data tip.
#include "mfc/Afx.h"

class CQvViewObj;

struct TextRecord4 {
  int kind = 0;
  CString pageName;
  CString tip;
  CString xText;  // the star field's X value
  CString yText;  // and Y value
  int spare = 0;
};

// The record to the host's tip command (30010); 1 when the host showed it.
int HandPageInfo(CQvViewObj* host, const TextRecord4& info);
