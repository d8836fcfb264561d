#pragma once
// "板块指数设置": the operator's dialog that defines sector indices (members picked or taken from a
// sector), keeps one definition file per index and generates the index's day bars from the
// members' local day bars, one index or all of them.
#include <vector>

#include "localdata/SectorIndex.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevButton.h"
#include "uikit/TevListCtrlBase.h"

enum : UINT {
  IDD_BLOCK_INDEX_SETTING = 10265,
  IDC_INDEX_CODE = 10036,
  IDC_INDEX_NAME = 10037,
  IDC_INDEX_BASE_DATE = 10132,
  IDC_INDEX_MEMBERS = 10158,
  IDC_INDEX_HELP = 10038,
  IDC_INDEX_NEW = 10067,
  IDC_INDEX_MODIFY = 10065,
  IDC_INDEX_DELETE = 10068,
  IDC_INDEX_ADD_CODES = 10070,
  IDC_INDEX_REMOVE_CODES = 10071,
  IDC_INDEX_IMPORT_SECTOR = 10066,
  IDC_INDEX_IMPORT_ALL = 10069,
  IDC_INDEX_SAVE = 10072,
  IDC_INDEX_DAYS = 10074,
  IDC_INDEX_ALL_DAYS = 10075,
  IDC_INDEX_DOWNLOAD = 10064,
  IDC_INDEX_FINANCE = 1562,
  IDC_INDEX_CLOSE = 10073,
};

class CBlockIndexSetting : public CTevBaseDialog {
 public:
  explicit CBlockIndexSetting(CWnd* parent = nullptr);
  ~CBlockIndexSetting() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override {}

  CString NextIndexCode() const;
  // The row of the stock (found by name or appended); -1 for a stock no index may hold.
  int AddStockRow(CStockInfo* stock);
  // Checks the name and rows, rebuilds the members and the list's computed columns, and with
  // `write` writes the definition file. FALSE when it stopped.
  BOOL SaveDefinition(BOOL write, BOOL messages);
  // The stored definitions: file names and their labels "code.name,date" (into `menu` from id 10).
  void ListIndexFiles(CMenu* menu, CStringArray& files, CStringArray& labels);
  void LoadDefinition(int n, const CStringArray& files, const CStringArray& labels);
  BOOL GenerateDayFile(BOOL message);
  // The choices of the two popup menus.
  void OnModifyChoice(int id);
  void OnDeleteChoice(int id);
  // A sector's stocks become the list, under a new code and the sector's name.
  void ImportSector(const CString& name);
  // One step of each timer batch; FALSE when the batch has ended.
  BOOL ImportNextSector();
  BOOL GenerateNextDays();
  void StartImportAll();
  void StartGenerateAll();

  // Where members' day bars come from (the local store by default).
  SectorIndexDayLoader m_load = LoadLocalDayBars;
  CString m_folder;  // the index folder, ending in a backslash
  CTevEdit m_code;
  CTevEdit m_name;
  CDateTimeCtrl m_baseDate;
  CTevListCtrlBase m_members;
  CTevEdit m_help;
  std::vector<SectorIndexMember> m_memberArray;
  CStringArray m_files;
  CStringArray m_labels;
  CStringArray m_sectorNames;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnNewIndex();
  void OnModifyIndex();
  void OnDeleteIndex();
  void OnAddCodes();
  void OnRemoveCodes();
  void OnImportSector();
  void OnImportAll() { StartImportAll(); }
  void OnSaveDefinition() { SaveDefinition(TRUE, TRUE); }
  void OnGenerateDays() { GenerateDayFile(TRUE); }
  void OnGenerateAll() { StartGenerateAll(); }
  void OnClose() { OnCancel(); }
  // 数据下载...: the download dialog in its own thread; 财务引入: a finance file.
  void OnDownload();
  void OnImportFinance();
  void OnTimer(UINT_PTR id);
  LRESULT OnDragData(WPARAM wParam, LPARAM lParam);

 private:
  int BaseDate() const;
  void SetBaseDate(int date);
  int Say(LPCSTR text, UINT type = MB_OK);
  int TrackMenu(CMenu& menu, UINT buttonId);
};
