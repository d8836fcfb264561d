#pragma once
// "数据下载/维护": a modeless dialog in a thread of its own with a connection of its own to the data
// server. It asks the server for the markets it can deliver, lets the user tick markets or single
// stocks, and downloads their history bars into the local store; in the server-operator mode it
// also fetches the server's current-day files and history trend data and can forward everything
// to further servers.
#include <memory>
#include <vector>

#include "download/ServerDataFiles.h"
#include "market/Packets.h"
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "mfc/PickerCtrls.h"
#include "mfc/TreeCtrl.h"
#include "uikit/WumMarketTree.h"
#include "uikit/TevBaseDialog.h"

class CCommDataManager;
class CCommLink;
class CDataToSrv;
struct CommNotice;
class CWholeFileBatch;
struct KLineRecord;

enum : UINT {
  IDD_DATA_DOWNLOAD = 309,
  IDC_DOWNLOAD_START = 1006,
  IDC_DOWNLOAD_KIND = 1007,
  IDC_DOWNLOAD_PROGRESS = 1010,
  IDC_DOWNLOAD_STATUS = 1011,
  IDC_DOWNLOAD_FILL_ALL = 1019,
  IDC_DOWNLOAD_STATUS2 = 1020,
  IDC_DOWNLOAD_TREE = 1589,
  IDC_DOWNLOAD_COMM_SETTINGS = 10064,
  IDC_DOWNLOAD_RECONNECT = 10065,
  IDC_DOWNLOAD_ADD_STOCK = 10066,
  IDC_DOWNLOAD_NEW = 10067,
  IDC_DOWNLOAD_TOGGLE_MAIN = 10068,
  IDC_DOWNLOAD_DATA_PATH = 10070,
  IDC_DOWNLOAD_AUTO_CLOSE = 10131,
  IDC_DOWNLOAD_FROM = 10132,
  IDC_DOWNLOAD_TO = 10133,
  IDC_DOWNLOAD_CLOSE_ALL = 10134,
  IDC_DOWNLOAD_PASSWORD = 10363,
};

// Download kinds: the item data of the kind combo.
enum : int {
  DOWNLOAD_KIND_SEPARATOR = 0,
  DOWNLOAD_KIND_CURRENT_DAY = 100,
  DOWNLOAD_KIND_HISTORY_TREND = 101,
  DOWNLOAD_KIND_MIN1 = 102,
  DOWNLOAD_KIND_MIN5 = 103,
  DOWNLOAD_KIND_DAY = 104,
  DOWNLOAD_KIND_DELETE_MIN1 = 105,
  DOWNLOAD_KIND_DELETE_MIN5 = 106,
  DOWNLOAD_KIND_DELETE_DAY = 107,
  DOWNLOAD_KIND_EDIT_MIN1 = 109,
  DOWNLOAD_KIND_EDIT_MIN5 = 110,
  DOWNLOAD_KIND_EDIT_DAY = 111,
};
// The request's operations.
enum : WORD { SERVER_OP_DOWNLOAD = 1, SERVER_OP_MODIFY = 2, SERVER_OP_CURRENT_DAY = 4, SERVER_OP_DELETE = 16, SERVER_OP_LIST = 0x80 };
constexpr WORD PACKET_SERVER_DATA = 0x0403;
constexpr WORD PACKET_SERVER_NOTICE = 0x0104;
constexpr int SERVER_REQUEST_HEAD = 62;  // a download request is 8 n + 62 bytes
#pragma pack(push, 1)
// The head of a server data request (type 0x0403); the entries follow at offset 46.
struct ServerDataRequest {
  WORD wType;
  WORD wReserved;
  DWORD dwRequester;
  BYTE reserved[8];
  WORD wCount;  // 5 for the list, n + 5 for a download, 298 for a change
  WORD wReserved2;
  WORD wOperation;
  DWORD dwPeriod;
  int nStart;
  int nEnd;
  int nPassword;
  BYTE byFlags;  // bit 0 不补充当日数据, bit 1 always
  BYTE reserved3[3];
  DWORD dwEntries;
};
#pragma pack(pop)
static_assert(sizeof(ServerDataRequest) == 46);
constexpr int SERVER_LIST_ENTRY = 66;    // market type and a 64-byte name
// The most entries a request names and a market list may hold.
constexpr int SERVER_MAX_ENTRIES = 4096;

// The minute time of a time: (year - 1990) MM DD hh mm as one decimal number; 0 without a time.
int PackMinuteTime(const CTime& time);

// The request of a download, delete or list (op 0x80, no entries).
std::vector<BYTE> BuildServerDataRequest(DWORD requester, WORD op, DWORD period, int start, int end, int password,
                                         BOOL noFillIn, const std::vector<CodeInfo>& entries);
// The request that replaces a server's bars of a code (op 2).
std::vector<BYTE> BuildServerModifyRequest(DWORD requester, DWORD period, const CodeInfo& code,
                                           const KLineRecord* bars, int count);
// The markets of a list answer (0x80); FALSE when the count does not fit the received bytes.
struct ServerMarketEntry {
  WORD marketType;
  CString name;
};
BOOL ParseServerMarketList(const BYTE* answer, int received, std::vector<ServerMarketEntry>& markets);

class CDataDownload;
// The server's bar editor of the kinds 109-111, run over the dialog when such a kind is chosen.
using ServerBarEditor = void (*)(CDataDownload* dialog, int kind);
void SetServerBarEditor(ServerBarEditor editor);

class CDataDownload : public CTevBaseDialog, public CServerDataOwner {
  DECLARE_DYNAMIC(CDataDownload)
 public:
  explicit CDataDownload(CWnd* parent = nullptr);
  ~CDataDownload() override;

  // Creates the window from its template and shows it; called on the dialog's own thread.
  BOOL CreateModeless(CWnd* parent) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The dialog is always made with new and goes with its window.
  void PostNcDestroy() override;

  void OnStart();
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  void OnServerAnswer(const BYTE* answer, int length);
  LRESULT OnDropStock(WPARAM wParam, LPARAM lParam);
  void OnKindChange();
  void OnFillAll();
  void OnCloseAllCheck();
  void OnSetDataPath();
  void OnCommSettings();
  void OnReconnect();
  void OnAddStock();
  void OnNewDownload();
  void OnToggleMainWindow();
  void EnableControls(BOOL enable);
  void SetStatusText(const CString& text) { ShowStatus(0, text); }
  // Sends bars the server's day-bar editor changed; 1 when sent.
  int ModifyServerData(int kind, const CodeInfo& code, const KLineRecord* bars, int count);
  // The data server of the download class from "Communication.ini"; FALSE when there is none.
  BOOL LoadServerList(ProxyEntry* entry);

  // CServerDataOwner
  BOOL IsForwarding() const override { return m_pForward != nullptr; }
  CString GetAfterClosePath() const override;
  CString GetDownloadFolder() const override { return m_strDownloadFolder; }
  BOOL IsSunLinuxLayout() const override { return m_bSunLinux; }
  BOOL IsBigTrendLayout() const override { return m_bBigTrend; }
  void ShowStatus(int line, const CString& text) override;
  void Say(const CString& text) override;

  // What the tests and the forwarding window read.
  WORD GetOperation() const { return m_wOperation; }
  BOOL IsRunning() const;
  HTREEITEM GetTreeRoot() const { return m_hRoot; }
  CTreeCtrl& GetTree() { return m_tree; }
  const ProxyEntry& GetServerEntry() const { return m_server; }
  CCommDataManager* GetManager() const { return m_pManager.get(); }
  int GetProgressTotal() const { return m_nProgressTotal; }
  // The class whose connection serves downloads (the quotes class when none is set).
  static int DataClass();
  // The number of download dialogs open in the process.
  static int OpenCount();

 protected:
  DECLARE_MESSAGE_MAP()
  // Where a message box of the dialog goes (a test answers it).
  virtual int Ask(LPCSTR text, LPCSTR caption, UINT type);
  void OnDestroy();
  void OnSelectKind() { OnKindChange(); }
  int SelectedKind() const;
  CCommLink* DataLink() const;
  void Connect();
  void FreeMarketRecords();
  void SetStartButton(BOOL running);
  void StopRunning(LPCSTR status);
  // The date range of the kind from the two pickers; FALSE when end < start (the user was told).
  BOOL ReadRange(int kind, int* start, int* end);

  std::unique_ptr<CCommDataManager> m_pManager;
  ProxyEntry m_server{};
  CDataToSrv* m_pForward = nullptr;
  // Open while a download runs: its files are flushed to disk together when it ends.
  std::unique_ptr<CWholeFileBatch> m_writes;
  std::vector<CodeInfo*> m_marketRecords;
  HTREEITEM m_hRoot = nullptr;
  WORD m_wOperation = SERVER_OP_DOWNLOAD;
  DWORD m_dwPeriod = 0;
  int m_nStart = -1, m_nEnd = -1;
  int m_nPassword = 0;
  std::vector<CodeInfo> m_selectedMarkets;
  int m_nProgressCount = 0, m_nProgressTotal = 0;
  CString m_strDownloadFolder;
  BOOL m_bNoFillIn = FALSE, m_bBigTrend = FALSE, m_bSunLinux = FALSE;
  BOOL m_bCounted = FALSE;

  CWumMarketTree m_tree;
  CComboBox m_kinds;
  CDateTimeCtrl m_from, m_to;
  CProgressCtrl m_progress;
};
