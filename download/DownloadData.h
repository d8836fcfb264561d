#pragma once
// "数据管理": the data maintenance sheet with its pages 生成数据 (files of day or five-minute bars
// for chosen stocks) and 安装数据 (a data set obtained elsewhere into the local store). The pages
// only build the job; the active page frame runs it on its background job thread.
#include <vector>

#include "foundation/CodeInfo.h"
#include "localdata/InstallJob.h"
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "mfc/PickerCtrls.h"
#include "uikit/QvPropertySheet.h"

enum : UINT {
  IDD_DATA_BUILD = 107,
  IDD_DATA_SETUP = 108,
  IDC_BUILD_LIST = 1002,
  IDC_BUILD_FILE = 1006,
  IDC_BUILD_RUN = 1007,
  IDC_BUILD_BROWSE = 1010,
  IDC_BUILD_DAYS = 1019,
  IDC_BUILD_RANGE_MODE = 1021,
  IDC_BUILD_DAYS_MODE = 1022,
  IDC_BUILD_DAY_BARS = 1319,
  IDC_BUILD_MINUTE_BARS = 1320,
  IDC_BUILD_DAYS_HINT = 1218,
  IDC_BUILD_STATUS = 1219,
  IDC_BUILD_ADD_STOCK = 10101,
  IDC_BUILD_FROM = 10108,
  IDC_BUILD_TO = 10109,
  IDC_BUILD_OTHER = 10110,
  IDC_BUILD_RESET = 10301,
  IDC_SETUP_FORMAT = 1005,
  IDC_SETUP_PATH = 1006,
  IDC_SETUP_RUN = 1007,
  IDC_SETUP_BROWSE = 1010,
  IDC_SETUP_HINT = 10114,
};
// Installation job flags of the formats.
enum : WORD { INSTALL_FORMAT_OWN = 0x0020, INSTALL_FORMAT_OTHER = 0x0040 };

// The generation job of the page's values; FALSE with the message the user reads when they do
// not make one. `now` is the current time, `days` the 数据天数 number (day mode).
struct GenerationChoice {
  BOOL dayMode = FALSE;
  CTime start, end;
  int days = 0;
  int dataType = 0;  // 0 day bars, 1 five-minute bars
  CString file;
  int stocks = 0;
};
BOOL BuildGenerationJob(const GenerationChoice& choice, const CTime& now, InstallJob* job, CString* refusal);
// The installation job of a format (0 own, 1 another vendor's folder, 2 a finance set).
InstallJob BuildInstallationJob(int format, const CString& path);

class CDataBuildData : public CTevPropertyPage {
 public:
  CDataBuildData();
  BOOL OnInitDialog() override;
  void OnGenerate();

  // The codes of the checked entries: each checked category's stocks, each added stock.
  std::vector<CodeInfo> CollectCheckedCodes();
  void AddStock(const CodeInfo& code, LPCSTR name);

 protected:
  DECLARE_MESSAGE_MAP()
  virtual int Ask(LPCSTR text, UINT type);
  virtual CString ChooseFile();
  void OnRangeMode();
  void OnDaysMode();
  void OnReset();
  void OnAddStock();
  void OnBrowse();
  LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void FillList();

  CListCtrl m_list;
  CDateTimeCtrl m_from, m_to;
  std::vector<CodeInfo> m_added;  // the codes of entries with item data -2, by their order
  BOOL m_bDayMode = FALSE;
};

class CDataSetupData : public CTevPropertyPage {
 public:
  CDataSetupData();
  BOOL OnInitDialog() override;
  void OnInstall();

 protected:
  DECLARE_MESSAGE_MAP()
  virtual CString ChooseFile(int format);
  void OnFormatChange();
  void OnBrowse();
};

class CDownloadData : public CQvPropertySheetBase {
 public:
  CDownloadData(LPCSTR caption, CWnd* parent, UINT startPage);
  ~CDownloadData() override;
  void AddPages();
  BOOL OnInitDialog() override;

  CDataBuildData* GetBuildPage() const { return m_pBuild; }
  CDataSetupData* GetSetupPage() const { return m_pSetup; }

 protected:
  DECLARE_MESSAGE_MAP()
  void OnDestroy();
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  CDataSetupData* m_pSetup = nullptr;
  CDataBuildData* m_pBuild = nullptr;
};

// Opens the sheet modally over the page frame.
void RunDataMaintenance(CWnd* parent);
