#pragma once
// The page frame's side of the server connections, a member of the frame: every "TEV Comm Data"
// notice passes through here before the page's views see it. Connection events become progress
// texts, indicator states and reconnect decisions; complete answers are unpacked, split, checked
// against their received length and routed to login handling, common answers and finally the
// frame's own hand-out (CQvFrameServices::DispatchAnswer).
#include <vector>

#include "foundation/InfoConfigWorker.h"
#include "market/CommDataManager.h"
#include "market/QvFrameServices.h"

// The start-up progress window as the connection events drive it.
struct CommProgressState {
  BOOL bExists = FALSE;
  CString strStatus;
  CString strMessage;
  float fPosition = 0.0f;
  BOOL bWatchAnswers = FALSE;
  int nMode = 0;
};

class CQvChildFrameComm {
public:
  // The frame's window, the connection manager (the global one when null) and what the endpoint
  // asks of its frame (the defaults when null); all stay the caller's.
  explicit CQvChildFrameComm(HWND frame = nullptr, CCommDataManager* manager = nullptr,
                             CQvFrameServices* services = nullptr);
  ~CQvChildFrameComm();
  CQvChildFrameComm(const CQvChildFrameComm&) = delete;
  CQvChildFrameComm& operator=(const CQvChildFrameComm&) = delete;

  // "TEV Comm Data" from the main frame: the connection manager says where the notice goes, and
  // it goes there (the connection events and data, or the information site's).
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

  int ReconnectSiteByClass(int commClass, int unused, BOOL disconnectAll);
  LRESULT OnCommNotice(WPARAM wParam, CommNotice* notice);
  LRESULT OnInfoNotice(WPARAM wParam, CommNotice* notice);

  void DispatchCommAnswer(CommNotice* notice);
  // Login answer in the notice's data; 1 when the answer asks for nothing further.
  int OnServerIdentity(CommNotice* notice);
  // The configuration worker's job is done ("TEV_GET_TEVMAIN", id + 112): completes the login
  // and frees the job. A job this process did not start is ignored.
  void OnConnected(InfoConfigStartBlock* job);
  void ReadHyperStatusOptions(CommNotice* notice);
  void OnCommonAnswer(CommNotice* notice, int received, int sender);
  void ApplyServerConfig(const BYTE* answer, int length);
  void SaveFunctionFile(const BYTE* answer, int length);
  void SaveServerBlockFiles(const BYTE* answer, int length);
  void ApplyFinanceIncrements(const BYTE* answer, int received);
  void ApplyExRightsIncrements(const BYTE* answer, int received);
  // Service answers (0x0C0A, 0x0D04) go on to the broker-service window as "KORMAPX".
  void ForwardServiceAnswer(CommNotice* notice);
  // The common answers of the server's notices, lists and reference files.
  void OnServerPushAnswer(CommNotice* notice, int received);
  void OnServiceAnswer(CommNotice* notice, int sender);
  void OnInfoListAnswer(const BYTE* answer, int received);
  void SaveArchiveAnswer(const BYTE* answer, int received);
  void OnIndexSummary(CommNotice* notice, int received);
  void OnFloatWindowAnswer(CommNotice* notice);
  int ApplyStockValues(const BYTE* answer, int received);

  // The information tree: the request when the service reports in, its answer, the page.
  void RequestInfoTree(CCommLink* link);
  void OnInfoTreeAnswer(CommNotice* notice);
  void ShowInfoServiceTree(const CMapStringToPtr& dataset, const BYTE* answer);
  void OnInfoTreeData(CommNotice* notice);
  // The 32-bit id this endpoint's requests carry and its answers echo.
  DWORD GetRequesterId() const;

  void SetConnectIndicator(float value);
  // Tests and the application choose the connection manager; the global one by default.
  void SetManager(CCommDataManager* manager) { m_pManager = manager; }
  CCommDataManager* GetManager() const { return m_pManager; }
  HWND GetFrameWindow() const { return m_hFrame; }
  void SetFrameWindow(HWND frame) { m_hFrame = frame; }

  CommProgressState m_progress;
  float m_fIndicator;

private:
  // Hands the login answer to the information-configuration worker, which reports back to the
  // frame's window; a frame without a window applies the configuration and completes at once.
  void StartInfoConfig(CommNotice* notice, const BYTE* answer, int length, BOOL quotesLogin, BOOL configFollows,
                       int loginType);
  CString ServerPrefix(int sender);

  HWND m_hFrame;
  CCommDataManager* m_pManager;
  CQvFrameServices* m_services;
};

// Values kept from login answers.
int GetQuotesServerIdentity();
int GetQuotesLoginFlags();
int GetHKDelay();
// The Hong Kong delay as a login answer sets it (tests set it directly).
void SetHKDelay(int delay);

// A name a server answer gives for a file: a plain file name, no folder, drive or "..". The
// name is cut at its first zero within size bytes; FALSE when nothing usable remains.
BOOL TakeServerFileName(const char* field, int size, CString& name);
// Splits an ini text's section into key=value pairs and writes them to the file, in key order.
void ApplyServerIniSection(LPCSTR section, LPCSTR file, LPCSTR iniText, int length);
