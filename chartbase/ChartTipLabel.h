#pragma once
// A text box a chart page draws into itself: the value label on the price scale, the time label
// under the plots, or a hover tip that shows once the mouse rested 400 ms and goes after 3 s.
#include "chartbase/QvDrawObj.h"

class CDC;

enum : int {
  TIP_LABEL_HOVER = 0x1000,
  TIP_LABEL_VALUE_AXIS = 0x2000,
  TIP_LABEL_TIME_AXIS = 0x4000,
  TIP_LABEL_ALIGN_RIGHT = 0x2,  // with the value-axis style: against the area's right edge
};

class CChartTipLabel : public CQvDrawObj {
 public:
  explicit CChartTipLabel(int style);
  ~CChartTipLabel() override;
  CChartTipLabel(const CChartTipLabel&) = delete;
  CChartTipLabel& operator=(const CChartTipLabel&) = delete;

  void SetText(LPCSTR text) { m_strText = text ? text : ""; }
  const CString& GetText() const { return m_strText; }
  // With a host: the label goes to the rectangle (a hover tip hides, waits for the mouse to rest
  // and stands 10 pixels right of and below it); 1. Without one the label's place is erased on the
  // host it had; 0.
  int MoveLabel(const RECT* rect, CQvViewObj* host);
  // The box with its text, when shown and not empty; the area becomes what was drawn.
  void Draw(CDC* dc, const RECT* clip) override;
  POINT GetCursorPos() const { return m_ptCursor; }

 private:
  static void CALLBACK HoverTimerProc(HWND window, UINT, UINT_PTR id, DWORD);
  static void CALLBACK HideTimerProc(HWND window, UINT, UINT_PTR id, DWORD);
  // The label a timer id names, when it still lives.
  static CChartTipLabel* Live(UINT_PTR id);

  CString m_strText;
  POINT m_ptCursor{0, 0};
  CQvViewObj* m_pLabelHost = nullptr;
  HWND m_hTimerWindow = nullptr;
};
