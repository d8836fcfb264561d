#pragma once
// "数据维护": the bars of the stock a K-line chart shows, one at a time as the user double-clicks
// them in the chart: changed, inserted before, deleted; the period's bars loaded from a file,
// saved to one, the stock's local file deleted, and the bars uploaded to the data server.
#include <vector>

#include "localdata/Records.h"
#include "uikit/TevBaseDialog.h"

class CKLineBarEditTarget;

enum : UINT {
  IDD_KLINE_DATA_EDIT = 196,
  IDC_BAR_DATE = 10132,
  IDC_BAR_OPEN = 1158,
  IDC_BAR_HIGH = 1159,
  IDC_BAR_LOW = 1160,
  IDC_BAR_CLOSE = 1161,
  IDC_BAR_VOLUME = 1162,
  IDC_BAR_AMOUNT = 1163,
  IDC_BAR_DATE_LABEL = 10186,
  IDC_BAR_SAVE = 10070,
  IDC_BAR_INSERT = 10064,
  IDC_BAR_DELETE = 1016,
  IDC_BAR_DELETE_ALL = 10352,
  IDC_BAR_LOAD_FILE = 10066,
  IDC_BAR_SAVE_FILE = 10065,
  IDC_BAR_UPLOAD = 10067,
  IDC_BAR_NOTES = 10187,
};

class CKLineDataEditDlg : public CTevBaseDialog {
 public:
  enum { EDIT_REPLACE = 0, EDIT_INSERT = 1, EDIT_DELETE = 2 };
  // Creates and shows the editor for the chart; the slot holds it while it is open.
  CKLineDataEditDlg(CKLineBarEditTarget* chart, CWnd* parent, CTevBaseDialog** slot);
  BOOL OnInitDialog() override;

  // Shows a bar of the chart (-1: its cursor's); out of range clears the selection.
  void ShowBar(int index);
  // Replaces the selected bar with the edits, inserts them before it or deletes it; FALSE when
  // nothing changed (no selection, nothing typed, or the chart's bars changed meanwhile).
  BOOL EditBar(int type);
  int GetSelected() const { return m_nSelected; }
  BOOL IsModified() const { return m_bModified; }
  CKLineBarEditTarget* GetChart() const { return m_pChart; }
  // The folder the file dialogs start in (created on the way) and the file name they suggest.
  BOOL GetFileFolder(CString& folder, CString& name) const;
  BOOL LoadFile(const CString& path);
  BOOL SaveFile(const CString& path);

 protected:
  DECLARE_MESSAGE_MAP()
  // Messages and questions; a test answers them itself.
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
  // The file dialog; FALSE when cancelled.
  virtual BOOL ChooseFile(BOOL open, const CString& folder, const CString& name, CString& path);
  void OnSaveChange() { EditBar(EDIT_REPLACE); }
  void OnInsert() { EditBar(EDIT_INSERT); }
  void OnDelete() { EditBar(EDIT_DELETE); }
  void OnEditChange();
  void OnEditChangeRange(UINT) { OnEditChange(); }
  void OnLoadFile();
  void OnSaveFile();
  void OnDeleteAll();
  void OnUpload();
  void OnPostNcDestroy() override;
  // "Compile Data": wParam 0 with a chart attaches to it and shows its cursor's bar, lParam 0
  // closes; wParam 1 says the chart goes (the editor lets it go and closes).
  LRESULT OnChartMessage(WPARAM wParam, LPARAM lParam);
  void ClearSelection();
  BOOL EditablePeriod() const;
  WORD PeriodCode() const;

  CKLineBarEditTarget* m_pChart = nullptr;
  int m_nSelected = -1;
  int m_nGeneration = 0;
  BOOL m_bModified = FALSE;
  BOOL m_bFilling = FALSE;
  HWND m_hOwnWindow = nullptr;  // the window the slot names (gone from m_hWnd when it is freed)
};

// Opens the editor for a chart, or brings the open one to it; the editor window, or null.
CWnd* ShowKLineDataEditor(CKLineBarEditTarget* chart, CWnd* parent);
