#pragma once
// The sector report ("热门板块分析"): one row per sector of a chosen group, shown by the sector's
// index record, with ten statistics columns that the sector report job works out over the
// sector's member stocks. Before a run the grid has the sector list rebuilt by a worker thread and
// asks the quote station for a snapshot of every member stock; after a run it keeps the results
// in "BlockReport.dat", and a report asked for again within the hour is shown from there.
//
// Lock rules: the sector list, the groups' names and the quote map belong to the user-interface
// thread. The refresh worker builds its own lists and hands them over whole under the module's
// lock at its end; the job reads them only while it runs, and no refresh starts while one runs.
#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "grid/reports/GridAnalysis.h"
#include "rightgrids/BlockReportFile.h"

class CProgressWindowLink;

// Commands of the report.
enum : int {
  ID_BLOCK_REPORT_RECALC = 29872,      // 重新计算
  ID_BLOCK_REPORT_RUN = 29896,         // 热门板块分析 (the job's start)
  ID_BLOCK_REPORT_GROUP = 29921,       // 选择股票分类
  ID_BLOCK_REPORT_OPEN_LEADER = 29935, // 打开领涨股票
  ID_BLOCK_REPORT_OPEN_LAGGARD = 29936 // 打开领跌股票
};
// Report columns, in order.
enum : int {
  BLOCK_COL_RISE = 11364,
  BLOCK_COL_WEIGHTED_RISE,
  BLOCK_COL_VOLUME,
  BLOCK_COL_AMOUNT,
  BLOCK_COL_DEAL,
  BLOCK_COL_TURNOVER,
  BLOCK_COL_PE,
  BLOCK_COL_LEADER,
  BLOCK_COL_LAGGARD,
  BLOCK_COL_COUNT,
};
// "Compile Data" codes between the refresh worker and the grid.
enum : int { BLOCK_REFRESH_DONE = 12, BLOCK_REFRESH_ENDED = 33, BLOCK_REFRESH_PROGRESS = 0x7A01 };

#define BLOCK_GROUP_ALL "全部系统板块"

// One system sector: its name (also the key of its index record) and its member codes.
struct SectorRecord {
  CString key;
  std::vector<CodeInfo> members;
};

// The quote snapshot record the job's formulas read; its layout is their interface.
#pragma pack(push, 1)
struct QuoteSnapshotRecord {
  CodeInfo code;
  BYTE unused1[24];
  int open;  // offset 32
  BYTE unused2[8];
  int latest;  // offset 44
  int volume;  // offset 48
  float amount;  // offset 52
  BYTE unused3[88];
};
#pragma pack(pop)
static_assert(sizeof(QuoteSnapshotRecord) == 144);
static_assert(offsetof(QuoteSnapshotRecord, open) == 32 && offsetof(QuoteSnapshotRecord, latest) == 44);

// What the sector report job reads (task flag 0x2000; the task's columnPair[0] points at it): the
// sectors, the latest quote of each member stock by code text, and the report columns (id,
// caption, formula name) whose values it hands back in its result container by id. Owned by the
// grid's module; unchanged while the job runs.
struct BlockReportJobInput {
  const std::vector<std::unique_ptr<SectorRecord>>* sectors = nullptr;
  const std::map<CString, QuoteSnapshotRecord>* quotes = nullptr;
  struct Column {
    int id;
    const char* caption;
    const char* formula;
  };
  const Column* columns = nullptr;
  int columnCount = 0;
};

// The report's ten columns.
const BlockReportJobInput::Column* GetBlockReportColumns(int* count);

// What the refresh worker built, handed to the grid with its last message: the lists are replaced
// on the user-interface thread only, between the messages that read them.
struct SectorRefreshResult {
  std::vector<std::unique_ptr<SectorRecord>> sectors;
  std::vector<CString> groupNames;
  bool whole = false;  // the groups too; a cut-short refresh keeps only the sectors loaded so far
};

// Module-wide data of the report (one for the program), read and written on the user-interface
// thread; the refresh worker builds lists of its own and hands them over.
struct BlockReportModule {
  std::vector<std::unique_ptr<SectorRecord>> sectors;
  std::vector<CString> groupNames;  // the worker's groups, "全部系统板块" first
  std::map<CString, QuoteSnapshotRecord> quotes;
  std::vector<CStockInfo*> stockSet;  // distinct member stocks of all sectors
  std::atomic<int> refreshRunning{0};
  CProgressWindowLink* progress = nullptr;
};
BlockReportModule& GetBlockReportModule();

class CGridBlockReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridBlockReport)

 public:
  struct SectorGroupEntry {
    CString name;
    std::unique_ptr<std::vector<int>> sectors;  // indexes into the module's sector list
  };

  CGridBlockReport();
  ~CGridBlockReport() override;

  // Grid operations.
  void SetupColumns(LPCSTR name) override;
  void Initialize(CQvGridCreateParam* param) override;
  LRESULT OnCompileData(WPARAM wParam, LPARAM lParam) override;
  void ResetReport() override;
  void SortByColumn(int columnId) override;
  int OnAnalysisCommand(int command) override;
  // The title bar's "分类" chooses the sector class as 选择股票分类 does.
  void OnClassButton() override { OnAnalysisCommand(ID_BLOCK_REPORT_GROUP); }
  void OnAnswer(const CommNotice* notice) override;
  // The title strip: how many sectors and from which data, or why there are none.
  void ShowStatusText() override;
  // TRUE while the quotes of the run come from the local store (no station connected).
  BOOL IsLocalSnapshot() const { return m_localSnapshot; }
  BOOL CanSwitchColumnSet() override { return FALSE; }
  // The report's columns take the display of the quote columns they mirror: 涨幅(%) and
  // 权涨幅(%) show their sign as 涨幅% does.
  int CaptionToDisplayFlags(LPCSTR caption) override;
  int CaptionToColorItem(LPCSTR caption) override;
  // The report's menu: 选择股票分类, 重新计算, 打开领跌股票, 打开领涨股票.
  void ShowContextMenu(int x, int y, const CQvCellId& cell) override;

  // The run.
  CString GetReportTitle() const;
  void RefreshReport();
  int StartReport();
  void StartSectorRefresh();
  void ChooseSectorGroup();
  void SetChosenGroup(LPCSTR name);
  const CString& GetChosenGroup() const { return m_chosenGroup; }
  // Rebuilds the groups from the module's names (after a refresh).
  void TakeRefreshedGroups();
  int LoadGroupSectors(int group);
  const std::vector<SectorGroupEntry>& GetGroups() const { return m_groups; }

  // The snapshot request of the stock list (null: the module's stock set) of `size` bytes; null
  // outside the grid's own request building.
  BYTE* GetRequestData(const std::vector<CStockInfo*>* stocks, BYTE serial, int* size);
  int RequestQuoteSnapshot();
  // A complete 0x0202 answer of `total` bytes: the quote map and "TextHq.dat" rewritten; the
  // record count, -1 for a malformed answer.
  int CopyNowData(const BYTE* packet, int total);
  void OnQuoteTimeout();
  BOOL IsQuotePending() const { return m_quotePending; }

  // The results.
  BOOL SaveReport(LPCSTR path);
  BOOL LoadReport(LPCSTR path);
  const BlockReportState& GetReportState() const { return m_state; }
  int GetPendingCommand() const { return m_pendingCommand; }
  // How often InitializeRows asked the page frame to refresh the sectors for a group no refresh
  // produced (at most once per group and refresh).
  int GetRefreshAsks() const { return m_refreshAsks; }

  // Clock and connection, replaceable by tests.
  struct Environment {
    int (*today)() = nullptr;    // YYYYMMDD
    int (*now)() = nullptr;      // HHMMSS
    BOOL (*online)() = nullptr;  // a page frame is active and connected
    CWnd* (*frame)() = nullptr;  // the active page frame
  };
  static Environment& GetEnvironment();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  DECLARE_MESSAGE_MAP()

  void DefineReportColumns();
  // The columns set up and the chosen group's rows.
  void InitializeWithColumns();
  void SetRowStocks(const std::vector<CStockInfo*>& stocks);
  void StoreRowResult(CStockInfo* sector);
  void ShowSavedResults();
  void EndRefresh();
  void AdoptRefresh(SectorRefreshResult* result);
  BOOL IsOnline();
  CWnd* Frame();
  static DWORD WINAPI SectorRefreshThreadProc(LPVOID parameter);

  std::vector<SectorGroupEntry> m_groups;
  CString m_chosenGroup = BLOCK_GROUP_ALL;
  BOOL m_quotePending = FALSE;
  BOOL m_localSnapshot = FALSE;
  BOOL m_requestGate = FALSE;
  BlockReportState m_state;
  BOOL m_resultsLoaded = FALSE;
  // Why the rows show no current results (offline), in the title after the sector group.
  CString m_resultsNote;
  int m_pendingCommand = 0;
  CPtrArray m_reportCaptions;  // AnalysisCaption*
  BlockReportJobInput m_input;
  CString m_refreshAskedFor;  // the group a refresh was last asked for; empty when none
  int m_refreshAsks = 0;
  BYTE m_serial = 0;
};
