// The page's road back from the servers: every complete answer goes to the object that asked for
// it, the page's views, its bar, the tool windows and the windows registered for broadcasts;
// answers are kept in the local store; connection troubles reconnect the quotes site.
#include "chartbase/AnswerRoutes.h"
#include "formula/QvDataSource.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "market/PacketRoutines.h"
#include "localdata/LocalDiskComm.h"
#include "localdata/MarketIntraday.h"
#include "market/ClassTables.h"
#include "market/CommSiteSettings.h"
#include "market/MarketTable.h"
#include "market/PageFrameState.h"
#include "market/StockFind.h"
#include "mfc/ControlBar.h"
#include "mfc/Document.h"
#include "mfc/View.h"
#include "pageframe/FrameServices.h"
#include "pageframe/HistoryWindow.h"
#include "pageframe/PageCommands.h"
#include "pageframe/InitPacket.h"
#include "pageframe/KeyboardOrder.h"
#include "pageframe/NoticeFiles.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "pageframe/SectorReport.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

CPtrArray& BroadcastList() {
  static CPtrArray windows;
  return windows;
}

BOOL IsLive(CWnd* window) { return window && ::IsWindow(window->m_hWnd); }

BOOL IsPageBaseView(CWnd* window) {
  return window && window->IsKindOf(RUNTIME_CLASS(CView)) && dynamic_cast<CPageViewLink*>(window);
}

// The page's base view: the frame's page pane (the view the frame was made with, which hands the
// answers on to the views inside it), else its first child when that is a page view; none
// otherwise. Windows made after the view (the page box) come before it among the children.
CView* FindPageBaseView(CQvChildFrame* frame) {
  if (CWnd* pane = frame->GetDlgItem(AFX_IDW_PANE_FIRST); IsPageBaseView(pane)) return static_cast<CView*>(pane);
  CWnd* first = frame->GetWindow(GW_CHILD);
  return IsPageBaseView(first) ? static_cast<CView*>(first) : nullptr;
}

}  // namespace

void RegisterCommDataWindow(CWnd* window) {
  if (window) BroadcastList().Add(window);
}

void UnregisterCommDataWindow(CWnd* window) {
  if (!window) return;
  CPtrArray& list = BroadcastList();
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
    if (list[i] == window) list.RemoveAt(i);
}

void BroadcastCommData(WPARAM wParam, LPARAM lParam) {
  CPtrArray& list = BroadcastList();
  // A receiver may register or unregister while it is served: walk by index from the end.
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
    if (i >= list.GetSize()) continue;
    CWnd* window = static_cast<CWnd*>(list[i]);
    if (IsLive(window)) window->SendMessage(g_nMsgTevCommData, wParam, lParam);
  }
}

int GetBroadcastWindowCount() { return (int)BroadcastList().GetSize(); }
void ClearBroadcastList() { BroadcastList().RemoveAll(); }

int GetCommonMarketDate() {
  const MarketInfo* shanghai = GetMarketInfoOfMarket(0x1100);
  const MarketInfo* shenzhen = GetMarketInfoOfMarket(0x1200);
  if (!shanghai || !shenzhen || shanghai->nDate != shenzhen->nDate) return 0;
  return shanghai->nDate;
}

LRESULT CQvChildFrame::OnCommDataMessage(WPARAM wParam, LPARAM lParam) { return m_comm.OnCommData(wParam, lParam); }

void CQvChildFrame::DispatchAnswer(CommNotice* notice) {
  if (!notice) return;
  PostServerSwitch(notice);
  CCommLink* quotes = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
  const WPARAM flag = quotes && quotes->m_nHandle != notice->nSender ? 1 : 0;
  const LPARAM lParam = (LPARAM)notice;
  // The object that asked (and, for a pushed quote, every object that takes pushes) has the
  // answer first, in the views' place; the views' own hand-out skips it.
  CRoutedAnswer routed(notice, m_hWnd);
  if (ViewsFormList()) {
    for (INT_PTR i = 0; i < m_splitViews.GetSize(); ++i) {
      CWnd* view = static_cast<CWnd*>(m_splitViews[i]);
      if (IsLive(view)) view->SendMessage(g_nMsgTevCommData, flag, lParam);
    }
  } else {
    CView* view = FindPageBaseView(this);
    if (!view) view = GetActiveCutPageView();
    if (IsLive(view)) view->SendMessage(g_nMsgTevCommData, flag, lParam);
  }
  if (CControlBar* bar = GetPageBar(4097))
    if (IsLive(bar)) bar->SendMessage(g_nMsgTevCommData, (WPARAM)bar, lParam);
  Host<CDataWindowHost>().DispatchToToolWindows(notice, flag);
  if (CHisFrameWnd* history = GetHistoryMainWnd(FALSE))
    if (history != this && IsLive(history)) history->SendMessage(g_nMsgTevCommData, 0, lParam);
  BroadcastCommData(0, lParam);
}

void CQvChildFrame::StoreAnswerLocally(CommNotice* notice) {
  if (!notice || !notice->pData || notice->nReceived < (int)sizeof(RequestHead)) return;
  WORD type;
  memcpy(&type, notice->pData, 2);
  const BOOL always = (type >= 0x0501 && type <= 0x0505) || type == PACKET_LIVE_COMMENTARY;
  if (!always) {
    COptionItem* option = GetPublicData()->GetOptionItem(26209);
    if (option && option->text.Left(1) != "1") return;
  }
  const int handle = GetLocalDiskLinkHandle();
  if (!handle) return;
  if (!HandleNoticeFileAnswer(notice->pData, notice->nReceived)) return;
  LocalSendBlock block{};
  block.nKind = LOCAL_SEND_STORE;
  block.nParam = GetCommonMarketDate();
  block.nLength = notice->nReceived;
  block.pPacket = notice->pData;
  block.nFlag = notice->nReceived;
  GetLocalDiskComm().SendData(handle, &block, 4);
}

BOOL CQvChildFrame::IsLocalDiskSender(int sender) {
  return GetLocalDiskLinkHandle() != 0 && sender == GetLocalDiskLinkHandle();
}

void CQvChildFrame::OnConnectIndicator(float value) { Host<CStatusStripHost>().SetConnectionIndicator(value); }

void CQvChildFrame::ShowPrompt(const CString& text) { Host<CStatusStripHost>().ShowPromptText(text); }

void CQvChildFrame::ShowTextMessage(const CString& text) { Host<CDialogHost>().Ask(text, "修改密码", MB_ICONWARNING); }

void CQvChildFrame::TakeIndexSummary(CommNotice* notice) {
  if (notice && notice->pData) Host<CStatusStripHost>().TakeIndexSummary(notice->pData, notice->nReceived);
}

void CQvChildFrame::RefreshStock(CStockInfo* stock) {
  CView* view = GetCutPageView();
  CDocument* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(doc->GetNextView(pos))) link->OnStockValuesChanged(stock);
}

void CQvChildFrame::OnStockValuesApplied(int) { RequestPageData(); }

// The initial packets wait in the data layer's queue when there is one, and come back to this
// thread to be applied; else they are applied as they come. The stage of the copy keeps other
// handlers off it meanwhile.
void CQvChildFrame::EnqueueInitPacket(const CommNotice& record) {
  if (InitPacketQueueHook queue = GetInitPacketQueue()) {
    queue(record);
    return;
  }
  CommNotice copy = record;
  ProcessInitPacket(&copy, nullptr, GetCommManager());
  OnInitPacketApplied();
}

void CQvChildFrame::ApplyInitPacket(CommNotice* record) {
  ProcessInitPacket(record, nullptr, &GetCommDataManager());
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->OnInitPacketApplied();
  else ++InitialDataRound();
}

// Once the packets are in, the page asks for its data again, as after the initial-data jobs: after
// a reconnection the server knows nothing of what the page showed. One re-request is posted for a
// run of packets; pages behind it ask when they come forward.
void CQvChildFrame::OnInitPacketApplied() {
  ++InitialDataRound();
  if (!m_bPageAgainPosted && ::IsWindow(m_hWnd))
    m_bPageAgainPosted = PostMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 2, 0);
}

// ---- reconnecting

void CQvChildFrame::ResetConnections() {
  GetCommManager()->EnableReconnect(FALSE, -1, FALSE);
  GetCommManager()->Reconnect(-1, nullptr);
}

void CQvChildFrame::ReconnectQuotesSite() {
  CCommLink* link = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
  if (!link) return;
  GetCommManager()->EnableReconnect(FALSE, -1, FALSE);
  SetClassState(-1, 0);
  // The link keeps its own window: this frame may close before the reconnection ends.
  if (!link->SetCommOptions(1, nullptr)) {
    if (link->HasHandle()) GetCommManager()->EnableReconnect(TRUE, -1, FALSE);
    return;
  }
  // The style's default page replaces every page, this one too; its frame carries on once this
  // command is over (see OpenStyleDefaultPageThen). Without that page this frame carries on now.
  if (GetPublicData()->LoadCurrentStyle() && OpenStyleDefaultPageThen(STYLE_PAGE_THEN_RECONNECT)) return;
  FinishQuotesReconnect();
}

void CQvChildFrame::FinishQuotesReconnect() {
  SiteCommonRecord record{};
  CCommSiteSettings settings;
  if (settings.ReadSiteCommon(&record)) {
    int classes = 0;
    for (BYTE value : record.byDataServer) classes += value;
    m_comm.ReconnectSiteByClass(classes, 1, TRUE);
  } else if (CCommLink* link = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES)) {
    try {
      if (link->HasHandle()) link->Disconnect();
    } catch (...) {
    }
    RetryQuotesLink(FALSE, link);
  }
  GetCommManager()->EnableReconnect(TRUE, -1, FALSE);
}

void CQvChildFrame::RetryQuotesLink(BOOL retry, CCommLink* link) {
  if (!link || link->HasHandle()) return;
  try {
    if (retry) {
      ReconnectQuotesSite();
      return;
    }
    if (!GetCommManager()->ConnectSite(COMM_CLASS_QUOTES, TRUE, 0, nullptr, 0)) {
      link->m_nHandle = 0;
      m_comm.SetConnectIndicator(-1.0f);
    }
  } catch (...) {
  }
}

// ---- registered-message services

BOOL IsConfiguredServer(LPCSTR address, WORD port, int commClass) {
  if (!address || !*address || commClass < 1) return FALSE;
  CCommSiteSettings settings;
  CStringArray names;
  settings.ListClassServers(names, commClass);
  for (int i = 0; i < names.GetSize(); ++i) {
    ServerRecord record{};
    if (!settings.ReadServerRecord(names[i], &record, commClass)) continue;
    const CString listed(record.params.szAddress, (int)strnlen(record.params.szAddress, sizeof record.params.szAddress));
    if (listed.CompareNoCase(address) == 0 && record.params.wPort == port) return TRUE;
  }
  return FALSE;
}

LRESULT CQvChildFrame::OnGetTevMain(WPARAM wParam, LPARAM lParam) {
  const LRESULT self = (LRESULT)&m_data;
  const INT_PTR sub = (INT_PTR)wParam - (INT_PTR)g_nMsgGetTevMain;
  if (wParam < g_nMsgGetTevMain - 1 || sub > 112) return self;
  switch (sub) {
    case 0:
      if (!AfxGetMainWnd()) AfxMessageBox("系统启动不正常,调入主窗口失败!");
      // The main window answers the formulas' queries (it hands them to the active page).
      if (CWnd* main = AfxGetMainWnd()) SetFormulaQueryWindow(main->m_hWnd);
      LoadKeyboardWizardOrder();
      return 1;
    case 9:
      // Posted by OpenStyleDefaultPageThen to the page it opened.
      Host<CPageRegistryHost>().CloseOtherPages(this);
      if (lParam & STYLE_PAGE_THEN_RECONNECT) FinishQuotesReconnect();
      return self;
    case 2:
      m_bPageAgainPosted = FALSE;
      RequestPageAgain(TRUE);
      return self;
    case 5: {
      struct PromptRecord {
        CString* text;
        HWND frame;
      };
      PromptRecord* record = reinterpret_cast<PromptRecord*>(lParam);
      if (!record) return 0;
      const BOOL shown = record->text && !record->text->IsEmpty();
      if (shown) Host<CStatusStripHost>().ShowPromptText(*record->text);
      delete record->text;
      delete record;
      return shown ? 1 : 0;
    }
    case 6: {
      // The initial data are in: the help download's progress window goes.
      CProgressWindowLink*& progress = SharedProgressWindow();
      if (progress) progress->Destroy();
      progress = nullptr;
      return 0;
    }
    case 4: {
      CQvChildFrame* active = GetActivePageFrame();
      CView* view = active ? active->GetCutPageView() : nullptr;
      CPageCommandView* commands = dynamic_cast<CPageCommandView*>(view);
      return commands && IsCutPageView(view) && commands->SwitchColumnGroup((int)lParam) ? 1 : 0;
    }
    case 7:
      RemoveInitialDataJob(reinterpret_cast<void*>(lParam));
      return 0;
    case 8:
      if (!lParam) return 0;
      OpenMarketMassFile(reinterpret_cast<CStockList*>(lParam), TRUE);
      return self;
    case 100:
      SendStatusAndPageRequests();
      return self;
    case 101:
      // The main window's menu follows this page again.
      UpdateFrameMenu(TRUE);
      LoadKeyboardWizardOrder();
      return self;
    case 102:
      RequestPageAgain(FALSE);
      return self;
    case 103: {
      static const int kLogins[] = {258, 263, 266, 264, 265};
      if (lParam & 0x1F) {
        for (int bit = 0; bit < 5; ++bit)
          if (lParam & (1 << bit)) SendInitRequest(this, FALSE, kLogins[bit]);
      } else {
        SendInitRequest(this, FALSE, (int)((lParam >> 16) & 0xFFFF));
      }
      StartFrameTimers();
      return 0;
    }
    case 104:
      RequestPageData();
      return self;
    case 105: {
      BYTE* record = reinterpret_cast<BYTE*>(lParam);
      if (!record) return self;
      WORD port, flag;
      int handle;
      memcpy(&port, record + 40, 2);
      memcpy(&flag, record + 42, 2);
      memcpy(&handle, record + 44, 4);
      if (flag) {
        ProxyEntry server{};
        // The address field runs to the port at 40; a text without its end stops there.
        memcpy(server.szAddress, record + 20, strnlen((const char*)record + 20, 20));
        server.wPort = port;
        int commClass = 0;
        CCommLink* link = GetCommManager()->FindLinkByHandle(handle, &commClass);
        // A server's answer moves a link only to a server the user's settings list.
        if (link && IsConfiguredServer(server.szAddress, port, commClass))
          link->ReconnectTo(&server);
        else if (link)
          WritePageFrameError("QvChildFrame2", __LINE__, "server switch to an unlisted server refused");
      }
      delete[] record;
      return self;
    }
    case 107: {
      CString** record = reinterpret_cast<CString**>(lParam);
      if (!record) return self;
      if (*record) ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr, **record, "", MB_ICONEXCLAMATION);
      delete *record;
      delete record;
      return self;
    }
    case 111:
      if (!lParam) return -1;
      Host<CInfoSiteHost>().ShowResearchReport(reinterpret_cast<const void*>(lParam));
      return self;
    case 112:
      m_comm.OnConnected(reinterpret_cast<InfoConfigStartBlock*>(lParam));
      return 0;
    default:
      return self;
  }
}

// The report information path. Its key names a market, the page's stock's else Shanghai's; the
// request itself is about no stock (an answer for a stock would open in the browser).
BYTE* CQvChildFrame::BuildReportInfoRequest(int serial, WORD* length) {
  WORD market = 0x1100;
  if (CStockInfo* stock = GetCurrentStock()) market = stock->m_code.wMarketType;
  const CString key = FormatOneString("%s报表资讯路径", GetInfoSourceName(market));
  BYTE* info = BuildInfoRequest(nullptr, (BYTE)serial, length, 0x502, "%s报表资讯路径", GetRequesterId(), nullptr, "",
                                key, "infopath.ini");
  if (!info || *length < 36) {
    delete[] info;
    *length = 0;
    return nullptr;
  }
  memset(info + 20, 0, 16);
  return info;
}

int& CQvChildFrame::InitialDataRound() {
  static int round = 0;
  return round;
}

void CQvChildFrame::RequestAgainIfMissedInitialData() {
  if (m_nInitialDataRound == InitialDataRound() || !::IsWindow(m_hWnd)) return;
  m_nInitialDataRound = InitialDataRound();
  PostMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 104, 0);
}

void CQvChildFrame::RequestPageAgain(BOOL withReports) {
  // A page behind others asks without the right bar's panels: it asks again when it comes forward.
  if (GetActivePageFrame() == this) m_nInitialDataRound = InitialDataRound();
  LoadKeyboardWizardOrder();
  const int serial = (BYTE)NextRequestSerial(1);
  CPtrArray packets, receivers;
  CShortArray lengths;
  CQvChildFrame* active = GetActivePageFrame();
  (active ? active : this)->RefreshFunctionViews();
  if (CView* view = GetCutPageView()) {
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) {
      void* extra = nullptr;
      SHORT length = 0;
      CPtrArray local;
      // The page's further packets (the right bar's panel beside it) go as well: kept out, a page
      // that asks for nothing itself (the finance chart) left its panel without a quote.
      BYTE* packet = link->CollectPageRequests(&extra, serial, &length, &local, &packets, &lengths);
      if (packet && length > 0) {
        packets.InsertAt(0, packet);
        lengths.InsertAt(0, length);
      } else {
        delete[] packet;
      }
    }
  }
  (void)withReports;
  WORD infoLength = 0;
  if (BYTE* info = BuildReportInfoRequest(serial, &infoLength)) {
    packets.Add(info);
    lengths.Add((SHORT)infoLength);
  }
  MakeStatusBarRequests(packets, lengths);
  CollectRequests(&receivers, serial, &packets, &lengths);
  if (packets.GetSize() > 0) SendRequestBatch(serial, &packets, &lengths, &receivers, 2, this);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

LRESULT CQvChildFrame::OnWindowDataExchange(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  const WindowExchangeRecord* record = reinterpret_cast<const WindowExchangeRecord*>(lParam);
  if ((record->nCode & 0xF0000) != 0x10000) return 1;
  if (record->nCode == 0x10002) SendRequest(reinterpret_cast<const BYTE*>(record->nFirst), (int)record->nSecond, 2, 0);
  return 0;
}

LRESULT CQvChildFrame::OnInfoDataRequest(WPARAM wParam, LPARAM lParam) {
  SendOnDataObject(reinterpret_cast<const BYTE*>(lParam), (int)wParam);
  return 0;
}

// ---- timers

namespace {
BOOL g_timersStarted = FALSE;
}

void CQvChildFrame::StartFrameTimers() {
  if (g_timersStarted) return;
  g_timersStarted = TRUE;
  if (!Host<CProgramUpdateHost>().IsUpdateRunning()) SetTimer(8, 30000, nullptr);
  const CString filter = GetSpecialPath(SF_SETTING) + "FilterMenu.cfg";
  int value = 0;
  if (ReadProfileInt("选项", "预警开关", value, filter) && value != 0) SetTimer(9, 3000, nullptr);
  if (ReadProfileInt("选项", "定时请求间隔", value, filter) && value > 0 && value < 0x7FFFFFFF / 1000)
    SetTimer(10, (UINT)value * 1000, nullptr);
}

void CQvChildFrame::OnTimer(UINT_PTR id) {
  if (id == 8) {
    KillTimer(8);
    if (!Host<CProgramUpdateHost>().IsUpdateCheckStarted()) Host<CProgramUpdateHost>().StartUpdateCheck();
  } else if (id == 9) {
    KillTimer(9);
    PostMessage(g_nMsgCompileData, 40, 1);
  } else if (id == 10) {
    const int serial = (BYTE)NextRequestSerial(0);
    CPtrArray packets;
    CShortArray lengths;
    CString names[2];
    ReadProfileString("ScollNew", "ScollNewFileName", names[0], GetAppProfilePath());
    ReadProfileString("InfoPrompt", "InfoPromptFileName", names[1], GetAppProfilePath());
    for (const CString& name : names) {
      WORD length = 0;
      BYTE* packet = BuildDownloadFileRequest(GetSpecialPath(SF_SETTING) + name, (BYTE)serial, &length, TRUE, 0);
      if (!packet || length == 0) {
        delete[] packet;
        continue;
      }
      SetRequestClassBits(packet, length, 258);
      packets.Add(packet);
      lengths.Add((SHORT)length);
    }
    if (packets.GetSize() > 0 && !Host<CDataWindowHost>().AddDownloadJob(packets, lengths, 4096))
      for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  }
  Default();
}

void ResetFrameTimersFlag() { g_timersStarted = FALSE; }

void CQvChildFrame::SendStatusAndPageRequests() {
  CPtrArray packets, receivers;
  CShortArray lengths;
  MakeStatusBarRequests(packets, lengths);
  // The floating windows' codes too: the alarm list's stocks are asked for here.
  CollectWatchListRequests(packets, lengths);
  CollectRequests(&receivers, 0, &packets, &lengths);
  if (packets.GetSize() > 0) SendRequestBatch(0, &packets, &lengths, &receivers, 1, this);
  // The sender takes what it accepts; the rest stays ours.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
}

void CQvChildFrame::PostServerSwitch(const CommNotice* notice) {
  // A server-switch answer (0x010E): its 52 bytes, checked against what arrived, go to the frame
  // as sub-code 105 with the answering link's handle.
  if (!notice->pData || notice->nReceived < 2) return;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type != 0x010E) return;
  if (notice->nReceived < 52 || notice->nTotal < 52) {
    WritePageFrameError("QvChildFrame2", __LINE__, "server switch answer shorter than its record dropped");
    return;
  }
  BYTE* record = new BYTE[52];
  memcpy(record, notice->pData, 52);
  memcpy(record + 44, &notice->nSender, 4);
  if (!PostMessage(g_nMsgGetTevMain, g_nMsgGetTevMain + 105, (LPARAM)record)) delete[] record;
}
