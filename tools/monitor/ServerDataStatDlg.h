#pragma once
// "后台数据统计显示": the statistics interval into which the report's samples are merged, and
// whether the merged samples are saved.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_SERVER_DATA_STAT = 10206 };
enum : int { IDC_STAT_INTERVAL = 3010, IDC_STAT_SAVE = 3011 };

// The minutes of an interval entry (0-4), or of the custom entry's text (hours, decimal).
int StatIntervalMinutes(int entry, LPCSTR text);

class CServerDataStatDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CServerDataStatDlg)

 public:
  explicit CServerDataStatDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  CComboBox m_interval;
  int m_minutes = 0;
  int m_save = 0;

 protected:
  void OnSelectionChange();
  DECLARE_MESSAGE_MAP()
};
