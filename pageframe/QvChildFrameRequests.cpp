// The page's road to the servers: the views' packets are collected, and single packets leave on
// the connection of their class, through the relay window in relay mode, or to the local store
// when no live connection takes them.
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "localdata/LocalDiskComm.h"
#include "market/PacketRoutines.h"
#include "market/StockFind.h"
#include "mfc/ControlBar.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// -1 until the option "自动从本地盘读取数据" has been read once.
int g_localOnly = -1;
// Filled during static initialisation, so it names the thread that loaded this module. It serves
// only while there is no application object or its thread id is still 0.
DWORD g_uiThread = ::GetCurrentThreadId();

DWORD UiThreadId() {
  CWinApp* app = AfxGetApp();
  return app && app->m_nThreadID ? app->m_nThreadID : g_uiThread;
}

// Takes ownership of the packet in every case: it is stored, or freed when it is empty or there is
// nowhere to put it. Packets and lengths are added together, so the same index in both arrays
// belongs to one request.
void TakePacket(BYTE* packet, SHORT length, CPtrArray* packets, CShortArray* lengths) {
  if (packet && length > 0 && packets && lengths) {
    packets->Add(packet);
    lengths->Add(length);
  } else {
    delete[] packet;
  }
}

// One view's requests: its packet goes to the caller's arrays; the arrays themselves are handed
// to the view only when `giveArrays` is set. The stocks it shows go to receivers. A caller that
// gives no packet array wants those stocks alone: no request is built for nothing.
void AskView(CView* view, CPtrArray* receivers, int serial, CPtrArray* packets, CShortArray* lengths,
             BOOL giveArrays) {
  if (!view) return;
  if (!packets) {
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view); link && receivers) link->CollectShownStocks(*receivers);
    return;
  }
  // A view can name receivers in two ways, through the single extra pointer or the local list;
  // both are merged into receivers below.
  void* extra = nullptr;
  SHORT length = 0;
  CPtrArray local;
  BYTE* packet = nullptr;
  CPtrArray* viewPackets = giveArrays ? packets : nullptr;
  CShortArray* viewLengths = giveArrays ? lengths : nullptr;
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view))
    packet = link->CollectPageRequests(&extra, serial, &length, &local, viewPackets, viewLengths);
  else if (CQvViewObj* host = dynamic_cast<CQvViewObj*>(view))
    packet = host->MakeRequests(nullptr, serial, &length, 0, 0, viewPackets, viewLengths);
  // The packet must not be touched after this call, as it may have been freed.
  TakePacket(packet, length, packets, lengths);
  if (!receivers) return;
  if (extra) receivers->Add(extra);
  for (INT_PTR i = 0; i < local.GetSize(); ++i)
    if (local[i]) receivers->Add(local[i]);
}

BOOL IsLiveVisibleBar(CControlBar* bar) { return bar && ::IsWindow(bar->m_hWnd) && bar->IsWindowVisible(); }

// The connection class sits in bits 2 to 4 of the flags (mask 0x1C), and the other bits are kept.
// For class 5 and flags 0xFF: 0xFF & ~0x1C = 0xE3, then 0xE3 | 0x14 = 0xF7.
void SetClassBits(BYTE* packet, int commClass) {
  RequestHead* head = reinterpret_cast<RequestHead*>(packet);
  head->byFlags = (BYTE)((head->byFlags & ~0x1C) | ((commClass & 7) << 2));
}

// Reads the 16-bit count at byte 16, so the packet needs at least 18 bytes. Callers test for 28
// before they ask.
SHORT CodeCountOf(const BYTE* packet) {
  SHORT count;
  memcpy(&count, packet + 16, 2);
  return count;
}

}  // namespace

int CQvChildFrame::CollectViewRequests(CPtrArray* receivers, int serial, CPtrArray* packets, CShortArray* lengths) {
  const INT_PTR before = receivers ? receivers->GetSize() : 0;
  if (m_nPageStyle == PAGE_STYLE_TABSPLIT) {
    if (!m_pViewList) return 0;
    // The single view stands in only while the list is empty. Views of a tab-split page receive
    // the arrays themselves and may add packets directly; the single active view of other styles
    // does not.
    if (m_pViewList->GetSize() == 0 && m_pSingleView) AskView(m_pSingleView, receivers, serial, packets, lengths, TRUE);
    for (INT_PTR i = 0; i < m_pViewList->GetSize(); ++i)
      AskView(static_cast<CView*>(m_pViewList->GetAt(i)), receivers, serial, packets, lengths, TRUE);
  } else {
    CView* view = GetActiveCutPageView();
    if (!view) return receivers ? (int)(receivers->GetSize() - before) : 0;
    AskView(view, receivers, serial, packets, lengths, FALSE);
  }
  return receivers ? (int)receivers->GetSize() : 0;
}

int CQvChildFrame::CollectRequests(CPtrArray* receivers, int serial, CPtrArray* packets, CShortArray* lengths) {
  CollectViewRequests(receivers, serial, packets, lengths);
  // The dock bar contributes receivers but no packets, and only while it is visible.
  if (receivers && IsLiveVisibleBar(Host<CDockBarHost>().GetBar(4103))) Host<CDockBarHost>().CollectBarReceivers(*receivers);
  return receivers ? (int)receivers->GetSize() : 0;
}

// Class 0 asks for the class to be worked out from the request head, so the packet must hold a
// complete head. A request that belongs to no class is not sent, and the result is 0.
int CQvChildFrame::SendRequest(const BYTE* packet, int length, int flags, int commClass) {
  if (!IsPageLoadingGuardSet()) return 0;
  if (commClass == 0) {
    if (!packet || length < (int)sizeof(RequestHead)) return 0;
    commClass = GetConnectionClassOfRequest(packet, (unsigned)length);
    if (commClass == -1) return 0;
  }
  return SendRequestOnLink(packet, length, flags, commClass);
}

// Works only on the UI thread; a call from another thread returns 0 without sending. The network
// is tried first and the local store second, as the flags and the network result decide.
int CQvChildFrame::SendRequestOnLink(const BYTE* packet, int length, int flags, int commClass) {
  if (::GetCurrentThreadId() != UiThreadId() || !IsPageLoadingGuardSet()) return 0;
  if (!packet || length <= 0) return 0;
  BOOL live = FALSE;
  int sent = 0;
  if ((flags & LINK_LOCAL_ONLY) == 0) {
    CommThreadData* site = nullptr;
    CCommLink* link = GetCommManager()->GetConnectedLink(commClass, &site);
    // With this flag a connection whose site is not of the wanted class counts as no connection,
    // which leads the packet to the local store.
    if ((flags & LINK_OWN_CLASS_SITE) && site && !site->IsClass(commClass)) link = nullptr;
    live = link && link->HasHandle();
    if (live) {
      if (GetCommManager()->IsRelay()) {
        // Without a relay window, sent stays 0 although the link is live, so the packet falls
        // through to the local store below.
        if (HWND relay = Host<CDataWindowHost>().GetRelayWindow()) {
          CommNotice notice{};
          notice.nSize = COMMNOTICE_SIZE;
          notice.nSender = link->m_nHandle;
          notice.nEvent = 0x400;
          notice.nTotal = length;
          notice.pData = const_cast<BYTE*>(packet);
          // SendMessage returns after the relay has handled the notice, so the notice on this
          // stack and the caller's packet stay valid for that time.
          sent = (int)::SendMessage(relay, g_nMsgTevCommData, 0, (LPARAM)&notice);
        }
      } else {
        Host<CStatusStripHost>().SetConnectionIndicator(0.0f);
        sent = link->SendData(packet, length);
      }
    }
  }
  const int handle = GetLocalDiskLinkHandle();
  if (!handle) return sent;
  // The local store is skipped only when the network took the packet and no local copy was asked
  // for. A live link that sent nothing still falls back to it.
  if (live && (flags & LINK_ALSO_LOCAL) == 0 && sent != 0) return sent;
  if (COptionItem* option = GetPublicData()->GetOptionItem(26209))
    g_localOnly = option->text.Left(1) == "1" ? 1 : 0;
  // Without a live connection the flag is 1 whatever the option says.
  if (!live) g_localOnly = 1;
  LocalSendBlock block{};
  block.nKind = LOCAL_SEND_SERVE;
  block.nLength = length;
  block.pPacket = packet;
  block.nFlag = g_localOnly;
  const int local = GetLocalDiskComm().SendData(handle, &block, 4);
  // The network result takes precedence; the local one is reported only when the network sent
  // nothing.
  return sent ? sent : local;
}

// Given a link, it compares handles, and a local handle of 0 matches nothing. For null it answers
// another question: whether the quotes site exists but has no handle. A missing site gives FALSE.
BOOL CQvChildFrame::IsLocalLink(const CCommLink* link) {
  if (link) return GetLocalDiskLinkHandle() != 0 && link->IsHandle(GetLocalDiskLinkHandle());
  CCommLink* quotes = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
  return quotes && !quotes->HasHandle();
}

void CQvChildFrame::RequestPageData() {
  if (!IsPageLoadingGuardSet()) return;
  if (m_nPageStyle == PAGE_STYLE_TABSPLIT) {
    // Cut to one byte because the serial in a request head is a BYTE: 300 becomes 44.
    const int serial = (BYTE)NextRequestSerial(1);
    CPtrArray receivers, packets;
    CShortArray lengths;
    CollectRequests(&receivers, serial, &packets, &lengths);
    if (packets.GetSize() > 0) SendRequestBatch(serial, &packets, &lengths, &receivers, 1, this);
    // The packets still belong to this function after the batch call, so they are freed here; the
    // receivers are only borrowed.
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
    return;
  }
  if (CView* view = GetCutPageView())
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) link->FullRefresh();
}

// ---- index and watch requests

int MakeStatusBarRequests(CPtrArray& packets, CShortArray& lengths) {
  CPtrArray codes;
  // Without index panels no request is made, even if comparison codes exist; those only extend a
  // list that has panel codes.
  if (Host<CStatusStripHost>().LoadIndexPanels(codes) <= 0 || codes.GetSize() == 0) return 0;
  Host<CDataWindowHost>().CollectComparisonCodes(codes);
  int made = 0;
  // One packet per connection class, so up to six are made from the same code list. The caller
  // takes them over and must free them with delete[].
  for (int commClass = 1; commClass <= 6; ++commClass) {
    SHORT length = 0;
    BYTE* packet = BuildCodeListRequest(&codes, 0, &length, commClass);
    // The length test comes before CodeCountOf, which would otherwise read past a short packet. A
    // class with no codes gets no request.
    if (!packet || length < 28 || CodeCountOf(packet) <= 0) {
      delete[] packet;
      continue;
    }
    reinterpret_cast<RequestHead*>(packet)->wType = PACKET_INDEX_QUOTES;
    SetClassBits(packet, commClass);
    packets.Add(packet);
    lengths.Add(length);
    ++made;
  }
  return made;
}

// Gathers codes from the watch windows and stocks from the visible dock bar, then builds packets
// for each class. The result is in the two arrays; the return value is 0 in every case.
int CollectWatchListRequests(CPtrArray& packets, CShortArray& lengths) {
  CCodeInfoArray shown;
  CPtrArray windows;
  Host<CDataWindowHost>().CollectWatchWindows(windows);
  for (INT_PTR i = 0; i < windows.GetSize(); ++i) {
    CWnd* window = static_cast<CWnd*>(windows[i]);
    // Each window adds its codes to the same array, and the synchronous send means they are there
    // when the call returns.
    if (window && ::IsWindow(window->m_hWnd)) window->SendMessage(g_nMsgCompileData, 7, (LPARAM)&shown);
  }
  CPtrArray stocks;
  if (IsLiveVisibleBar(Host<CDockBarHost>().GetBar(4103))) Host<CDockBarHost>().CollectBarCodes(stocks);
  for (INT_PTR i = 0; i < shown.GetSize(); ++i) {
    CStockInfo* stock = FindStockByCode(&shown[i], FALSE);
    if (!stock) continue;
    // Stocks are compared by pointer, so one shown in several windows or also in the bar is
    // requested once. The search is linear over the list built so far.
    BOOL seen = FALSE;
    for (INT_PTR j = 0; j < stocks.GetSize() && !seen; ++j) seen = stocks[j] == stock;
    if (!seen) stocks.Add(stock);
  }
  for (int commClass = 1; commClass <= 6; ++commClass) {
    SHORT length = 0;
    BYTE* packet = BuildCodeListRequest(&stocks, 0, &length, commClass);
    if (!packet || length < 28) {
      delete[] packet;
      continue;
    }
    // Unlike the status bar requests, a watch list packet without codes is kept; only the quotes
    // request below depends on the count.
    reinterpret_cast<RequestHead*>(packet)->wType = PACKET_WATCH_LIST;
    SetClassBits(packet, commClass);
    packets.Add(packet);
    lengths.Add(length);
    if (CodeCountOf(packet) > 0) {
      // A separate copy, since both packets are freed one by one by their owner and differ in
      // type. It is made after the class bits are set, so it carries them too.
      BYTE* quotes = new BYTE[length];
      memcpy(quotes, packet, length);
      reinterpret_cast<RequestHead*>(quotes)->wType = PACKET_QUOTES;
      packets.Add(quotes);
      lengths.Add(length);
    }
  }
  return 0;
}

// Zeroes the whole record except the serial, which is saved before the memset and written back
// afterwards.
void ClearSingleCodeRequest(SingleCodeRequestRecord* request) {
  if (!request) return;
  const BYTE serial = request->head.bySerial;
  memset(request, 0, sizeof *request);
  request->head.bySerial = serial;
}

namespace {
// A text field of a connection's parameters, read over at most 64 characters; the quotes site's
// for a null connection.
CString LinkField(const CCommLink* link, size_t offset) {
  if (!link) link = GetCommDataManager().GetSiteLink(COMM_CLASS_QUOTES);
  if (!link) return CString();
  const char* field = reinterpret_cast<const char*>(&link->m_params) + offset;
  // strnlen stops at 64, so a field filled to the end without a terminator yields 64 characters
  // and is not read further.
  return CString(field, (int)strnlen(field, 64));
}
}  // namespace

CString GetLinkSiteText(const CCommLink* link) { return LinkField(link, offsetof(ConnectParams, szName)); }
CString GetLinkServerAddress(const CCommLink* link) { return LinkField(link, offsetof(ConnectParams, szAddress)); }

// CountSites also fills a second count through its argument; it is dropped here, and the returned
// count is narrowed to 16 bits.
WORD CountEnabledSites() {
  int others = 0;
  return (WORD)GetCommDataManager().CountSites(&others);
}
