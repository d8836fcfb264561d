#pragma once
// "服务器数据监控" as curves of many series: the data server's load report in four tabs of a
// multi-series curve window, with statistics intervals, zoom, the fit-to-width switch and a new
// request on its tool bar. Requests go through the active page frame.
#include "mfc/Afx.h"
#include "tools/monitor/ColorStatic.h"
#include "tools/monitor/MultiDrawLineWnd.h"
#include "tools/monitor/ServerReport.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevTabCtrl.h"

// The interval between two samples as the curve dialog shows it: " [hh:mm:ss]", " [m:ss]" or " [s]".
CString FormatCurveIntervalText(int seconds);

class CServerDataDlg2 : public CTevBaseDialog {
  DECLARE_DYNAMIC(CServerDataDlg2)

 public:
  // Created at once without a modal loop; the owner's pointer is cleared when the window goes.
  CServerDataDlg2(CWnd* parent, CTevBaseDialog** ownerSlot);
  ~CServerDataDlg2() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

  // Rebuilds the four series from the samples.
  void BuildCurves(const ServerSampleList& samples);
  // Asks the data server for its report through the active page frame; FALSE when nothing went.
  BOOL RequestReport();
  // The local report merged over `minutes` (> 0), saved when asked, shown.
  void RunStatistics(int minutes, BOOL save);
  // Takes a report answer ("TEV Comm Data" notice); FALSE when it is not ours.
  BOOL TakeAnswer(const CommNotice* notice);

  CMultiDrawLineWnd& Curves() { return m_curves; }
  CColorStatic& Legend(int i) { return i == 0 ? m_legend1 : m_legend2; }
  CTevTabCtrl& Tabs() { return m_tabs; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnStatistics();
  void OnFitSwitch();
  void OnZoomOut();
  void OnZoomIn();
  void OnRequest();
  void OnTabChange(NMHDR* header, LRESULT* result);
  LRESULT OnCursorValues(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CToolBar m_toolBar;
  CTevTabCtrl m_tabs;
  CMultiDrawLineWnd m_curves;
  CColorStatic m_legend1, m_legend2;
};

// The one curve monitoring dialog, opened or brought forward.
CServerDataDlg2* ShowServerDataDlg2(CWnd* parent);
CServerDataDlg2* GetServerDataDlg2();
