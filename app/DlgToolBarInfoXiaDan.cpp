/*
 * Passes stock data between the program's data connection and a foreign window that fills a docked
 * bar. A request from that window is resolved to known stocks, answered at once with the local
 * records, and then sent on as a batch of request packets under a new serial. Answers come back as
 * notices; the ones whose requester id and serial match, and pushes of two types, go to the window
 * through one send routine. A dropped stock takes a shorter path and replaces the first list. The
 * window handle sits in a process-wide object and is tested for a live window before it is used.
 */
#include "app/DlgToolBarInfoXiaDan.h"

#include <algorithm>
#include <vector>

#include "app/BarServices.h"
#include "app/DlgToolBarBase.h"
#include "app/DlgToolBars.h"
#include "chartbase/MainDataObject.h"
#include "companions/RecvSend/CommNotice.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "globals/Messages.h"
#include "market/StockFind.h"
#include "companions/RecvSend/PacketTypes.h"

namespace {

// Byte sizes of the records passed on to the container. They serve both as divisor when a count is
// checked against the received length and as stride when records are copied, so they must equal
// the sizes used in the answers.
constexpr int kQuoteRecord = 144;
constexpr int kListRecord = 88;
constexpr int kTickRecord = 16;
constexpr int kDragRecord = 61;
// Codes one container request may name; more than any list the container shows.
constexpr int kMostCodes = 4096;

// A request packet of a list: the head, an int16 count at 16 and one code per stock from 20.
BYTE* BuildCodeListPacket(WORD type, const CPtrArray& list, int serial, DWORD requester, WORD* length) {
  // The cap keeps the casts below exact: 4096 codes need 20 + 8 * 4096 = 32788 bytes, which fits
  // the WORD length, and the count fits the SHORT.
  const int n = (int)std::min<INT_PTR>(list.GetSize(), kMostCodes);
  if (n <= 0) return nullptr;
  const size_t size = 20 + 8 * (size_t)n;
  // The buffer starts zeroed, so a null entry in the list keeps its place as eight zero bytes and
  // still counts. The caller owns the packet and frees it with delete[].
  BYTE* packet = new BYTE[size]();
  RequestHead head{};
  head.wType = type;
  head.bySerial = (BYTE)serial;
  head.dwRequester = requester;
  // Only a list of one stock names its code in the head as well; otherwise the head's code stays
  // zero.
  if (n == 1 && list[0]) head.code = ((CStockInfo*)list[0])->m_code;
  memcpy(packet, &head, sizeof head);
  const SHORT count = (SHORT)n;
  memcpy(packet + 16, &count, 2);
  for (int i = 0; i < n; ++i)
    if (const CStockInfo* stock = (const CStockInfo*)list[i]) memcpy(packet + 20 + 8 * i, &stock->m_code, 8);
  if (length) *length = (WORD)size;
  return packet;
}

}  // namespace

BizContainer::~BizContainer() {
  if (m_module) ::FreeLibrary(m_module);
}

BizContainer& GetBizContainer() {
  static BizContainer container;
  return container;
}

// Registered once at start-up, like the program's other window messages.

UINT GetKormapxMessage() { return g_nMsgKormapx; }

BOOL BizContainer::LoadBizContainer(LPCSTR name) {
  if (m_module) return TRUE;
  HMODULE module = ::LoadLibrary(name);
  if (module == nullptr) return FALSE;
  m_module = module;
  m_container = ::GetProcAddress(module, "DLLBizContnr");
  m_login = ::GetProcAddress(module, "Login");
  m_loginEx = ::GetProcAddress(module, "LoginEx");
  m_kill = ::GetProcAddress(module, "KillBizContnr");
  // LoginEx and KillBizContnr are optional: their pointers may be null after a successful load and
  // need a test before use.
  return m_container && m_login;
}

HWND BizContainer::CreateContainer(HWND owner) {
  if (m_container == nullptr) return nullptr;
  // An exception thrown by the library's code becomes a null window, which the bar treats as
  // having no container.
  try {
    return ((HWND(WINAPI*)(HWND))m_container)(owner);
  } catch (...) {
    return nullptr;
  }
}

BEGIN_MESSAGE_MAP(CDlgToolBarInfoXiaDan, CUiControlBarTev)
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgKormapx, OnContainerRequest)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnDragData)
END_MESSAGE_MAP()

CDlgToolBarInfoXiaDan::CDlgToolBarInfoXiaDan() = default;

CDlgToolBarInfoXiaDan::~CDlgToolBarInfoXiaDan() { ReleaseRequesterId(this); }

CDlgToolBarInfoXiaDan* CDlgToolBarInfoXiaDan::CreateOrderBar(CFrameWnd* frame, CMapWordToPtr* map) {
  return FindOrCreateTableBar<CDlgToolBarInfoXiaDan>(frame, map, BAR_ID_ORDER, 0x5000823C | CBRS_ALIGN_BOTTOM, 0xA000);
}

BOOL CDlgToolBarInfoXiaDan::EraseBackground(CDC* dc) { return FillTableBarBackground(this, dc); }

int CDlgToolBarInfoXiaDan::OnCreate(LPCREATESTRUCT cs) {
  if (CUiControlBarTev::OnCreate(cs) == -1) return -1;
  BizContainer& container = GetBizContainer();
  // The container needs the bar's own window as owner, so this follows the base class's creation.
  // A library that fails to load does not fail the bar, which then stays empty.
  if (container.LoadBizContainer("BizContnr.dll")) container.m_window = container.CreateContainer(m_hWnd);
  if (GetBarServices().registerCommDataWindow) GetBarServices().registerCommDataWindow(this);
  m_list1.RemoveAll();
  m_list2.RemoveAll();
  return 0;
}

// Each stock is looked up in the output array itself, so stocks the caller put there earlier are
// not added again, and null entries are skipped. With {A} on entry and the lists {A, B} and {B, C}
// the result is {A, B, C}.
void CDlgToolBarInfoXiaDan::CollectStocks(CPtrArray& stocks) const {
  for (const CPtrArray* list : {&m_list1, &m_list2})
    for (INT_PTR i = 0; i < list->GetSize(); ++i) {
      void* stock = list->GetAt(i);
      BOOL seen = stock == nullptr;
      for (INT_PTR j = 0; j < stocks.GetSize() && !seen; ++j) seen = stocks[j] == stock;
      if (!seen) stocks.Add(stock);
    }
}

void CollectOrderBarStocks(CControlBar* bar, CPtrArray& stocks) {
  if (auto* order = dynamic_cast<CDlgToolBarInfoXiaDan*>(bar)) order->CollectStocks(stocks);
}

void CDlgToolBarInfoXiaDan::OnDestroy() {
  if (GetBarServices().unregisterCommDataWindow) GetBarServices().unregisterCommDataWindow(this);
  m_list1.RemoveAll();
  m_list2.RemoveAll();
  Default();
}

void CDlgToolBarInfoXiaDan::RecalcLayout() {
  HWND container = GetBizContainer().m_window;
  if (container == nullptr || !::IsWindow(container)) return;
  CRect client;
  GetClientRect(client);
  ::MoveWindow(container, client.left, client.top, client.Width(), client.Height(), TRUE);
}

// The total byte count travels in WPARAM and the buffer's address in LPARAM: two quote records
// give 8 + 2 * 144 = 296 bytes. SendMessage returns only after the container has handled the
// packet, so the local buffer is enough. A count of 0 sends the bare head.
void CDlgToolBarInfoXiaDan::SendPacket(int kind, int count, const void* records, size_t recordSize) {
  const size_t size = sizeof(ContainerPacketHead) + (size_t)count * recordSize;
  std::vector<BYTE> packet(size);
  const ContainerPacketHead head{kind, count};
  memcpy(packet.data(), &head, sizeof head);
  if (count > 0) memcpy(packet.data() + sizeof head, records, (size_t)count * recordSize);
  HWND container = GetBizContainer().m_window;
  if (container && ::IsWindow(container)) ::SendMessage(container, GetKormapxMessage(), (WPARAM)size, (LPARAM)packet.data());
}

// Takes the caller's stock, or else the first of m_list1, and writes the choice back through the
// pointer so the caller learns which stock was requested. Without either the result is null and
// length is left untouched.
BYTE* CDlgToolBarInfoXiaDan::BuildQuoteRequest(CStockInfo** stock, int serial, WORD* length) {
  CStockInfo* target = stock ? *stock : nullptr;
  if (target == nullptr && m_list1.GetSize() > 0) target = (CStockInfo*)m_list1[0];
  if (target == nullptr) return nullptr;
  if (stock) *stock = target;
  CPtrArray one;
  one.Add(target);
  return BuildCodeListPacket(0x0201, one, serial, GetRequesterId(this), length);
}

BYTE* CDlgToolBarInfoXiaDan::BuildListRequest(const CPtrArray& list, int serial, WORD* length, DWORD requester) {
  return BuildCodeListPacket(0x0207, list, serial, requester, length);
}

// Works in two ways. With an array it adds the address of the first record as one entry and
// returns the array's size; without one it sets *records and returns 0, or -1 when there are no
// records. Both addresses point into the answer and die with it, and the answer must hold at least
// 20 bytes.
int CDlgToolBarInfoXiaDan::GetAnswerRecords(const BYTE* answer, const BYTE** records, CPtrArray* array) {
  if (records == nullptr && array == nullptr) return -1;
  int count = 0;
  memcpy(&count, answer + 16, 4);
  if (array) {
    if (count > 0) array->Add((void*)(answer + 20));
    return (int)array->GetSize();
  }
  if (count <= 0) return -1;
  *records = answer + 20;
  return 0;
}

// One stock of market type 0x4501 is enough to request the whole list; with none there is no
// packet.
BYTE* CDlgToolBarInfoXiaDan::BuildExtraRequest(const CPtrArray& list, int serial, CPtrArray* packets, CWordArray* lengths) {
  bool wanted = false;
  for (INT_PTR i = 0; i < list.GetSize() && !wanted; ++i)
    if (const CStockInfo* stock = (const CStockInfo*)list[i]) wanted = stock->m_code.wMarketType == 0x4501;
  if (!wanted) return nullptr;
  WORD length = 0;
  BYTE* packet = BuildCodeListPacket(0x0209, list, serial, GetRequesterId(this), &length);
  if (packet && packets && lengths) {
    // The same pointer is stored here and returned below, so it must be freed only once.
    packets->Add(packet);
    lengths->Add(length);
  }
  return packet;
}

void CDlgToolBarInfoXiaDan::RequestList(int kind, const BYTE* request, size_t size) {
  CWnd* frame = BarActiveChildFrame();
  if (frame == nullptr) return;
  // The old list is emptied before the size test, so a request too short to hold a count clears
  // the list.
  CPtrArray& list = kind == 2 ? m_list1 : m_list2;
  list.RemoveAll();
  if (request == nullptr || size < 8) return;  // no count without the whole head
  int n = 0;
  memcpy(&n, request + 4, 4);
  n = std::clamp(n, 0, kMostCodes);
  // The count is also limited by the bytes received: a request of 108 bytes has room for (108 - 8)
  // / 8 = 12 codes, so a claimed 50 becomes 12.
  n = std::min<int>(n, (int)((size - 8) / 8));
  CPtrArray batchStocks;
  for (int i = 0; i < n; ++i) {
    CodeInfo code;
    memcpy(&code, request + 8 + 8 * i, 8);
    // A code of full length has no terminating zero, hence the bounded length.
    CString text(code.szCode, (int)strnlen(code.szCode, 6));
    text.TrimRight();
    CStockInfo* stock = FindStock(text, code.wMarketType, FIND_CODE, FALSE);
    if (stock == nullptr) continue;
    list.Add(stock);
    batchStocks.Add(stock);
  }
  // The serial changes even when no stock was found, so that late answers to the previous request
  // fail the serial test in OnCommData.
  m_serial = NextRequestSerial(1);
  if (list.GetSize() == 0) return;
  // The list holds pointers, but the packet needs the records in one contiguous block.
  std::vector<CStockInfo> records;
  for (INT_PTR i = 0; i < list.GetSize(); ++i) records.push_back(*(CStockInfo*)list[i]);
  SendPacket(5, (int)records.size(), records.data(), sizeof(CStockInfo));

  CPtrArray packets;
  CShortArray lengths;
  // Takes over the packet: one with a length is kept until the end of the function, one without is
  // freed at once.
  auto add = [&](BYTE* packet, WORD length) {
    if (packet && length > 0) {
      packets.Add(packet);
      lengths.Add((SHORT)length);
    } else {
      delete[] packet;
    }
  };
  WORD length = 0;
  const DWORD requester = GetRequesterId(this);
  add(BuildCodeListPacket(0x0201, batchStocks, m_serial, requester, &length), length);
  // The builder leaves length alone when it returns null, so the previous packet's length must not
  // linger.
  length = 0;
  add(BuildListRequest(batchStocks, m_serial, &length, requester), length);
  if (GetBarServices().collectMainDataRequests)
    GetBarServices().collectMainDataRequests(&batchStocks, m_serial, &packets, &lengths);
  CPtrArray extra;
  CWordArray extraLengths;
  BuildExtraRequest(batchStocks, m_serial, &extra, &extraLengths);
  for (INT_PTR i = 0; i < extra.GetSize(); ++i) add((BYTE*)extra[i], extraLengths[i]);
  SendRequestBatch(m_serial, &packets, &lengths, nullptr, 1, this);
  // Everything in the array is freed here, including what the collectMainDataRequests hook added,
  // so those packets must come from new BYTE[] too.
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] (BYTE*)packets[i];
}

LRESULT CDlgToolBarInfoXiaDan::OnContainerRequest(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return 0;
  const BYTE* request = (const BYTE*)lParam;
  int kind = 0;
  memcpy(&kind, request, 4);
  // The kind is kept because OnCommData sends the PACKET_QUOTES answer back under it.
  m_lastKind = kind;
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr || !main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return 0;
  switch (kind) {
    case 1: {
      CodeInfo code{};
      memcpy(&code.wMarketType, request + 8, 2);
      memcpy(code.szCode, request + 10, 6);
      CPoint point;
      memcpy(&point.x, request + 16, 4);
      memcpy(&point.y, request + 20, 4);
      if (GetBarServices().openKeyboardWizard) GetBarServices().openKeyboardWizard(this, &code, point);
      break;
    }
    case 2:
    case 4: RequestList(kind, request, wParam); break;
    case 17: {
      CWnd* frame = BarActiveChildFrame();
      if (frame == nullptr) break;
      CString text(reinterpret_cast<const char*>(request + 10), (int)strnlen((const char*)request + 10, 6));
      text.TrimRight();
      CStockInfo* stock = FindStock(text, 0, FIND_CODE, FALSE);
      if (stock && GetBarServices().showStockInPage) GetBarServices().showStockInPage(frame, stock);
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT CDlgToolBarInfoXiaDan::OnCommData(WPARAM, LPARAM lParam) {
  const CommNotice* notice = (const CommNotice*)lParam;
  if (notice == nullptr || notice->nStage != 4 || notice->pData == nullptr) return 0;
  const BYTE* answer = notice->pData;
  // The received length bounds every count read from the answer.
  const int received = notice->nReceived > 0 ? notice->nReceived : notice->nTotal;
  if (received < 20) return 0;
  RequestHead head;
  memcpy(&head, answer, sizeof head);
  // With 308 bytes received and records of 144, (308 - 20) / 144 = 2, so a claimed count of 5 is
  // cut to 2.
  auto fit = [&](int count, int recordSize) { return std::min(count, (received - 20) / recordSize); };
  int count32 = 0;
  memcpy(&count32, answer + 16, 4);
  // The count at offset 16 is 16 or 32 bits wide depending on the packet type, so both readings
  // are prepared.
  SHORT count16 = 0;
  memcpy(&count16, answer + 16, 2);
  const BYTE* records = answer + 20;
  // These two types are passed on whatever requester and serial they carry, so they must be
  // handled before the test below.
  switch (head.wType) {
    case PACKET_QUOTE_PUSH:
      if (count32 > 0 && GetAnswerRecords(answer, &records, nullptr) == 0)
        SendPacket(2, fit(count32, kQuoteRecord), records, kQuoteRecord);
      return 0;
    case 0x0A0A:
      if (count32 > 0) SendPacket(3, fit(count32, kListRecord), records, kListRecord);
      return 0;
    default: break;
  }
  // The packet carries only the low byte of the serial, so both sides are cut to eight bits:
  // serial 300 was sent as 44 and compares as 44.
  if (head.dwRequester != FindRequesterId(this) || (int)(signed char)head.bySerial != (int)(signed char)m_serial) return 0;
  switch (head.wType) {
    case PACKET_QUOTES:
      if (count16 > 0) SendPacket(m_lastKind, fit(count16, kQuoteRecord), records, kQuoteRecord);
      break;
    case 0x0207:
      if (count32 > 0) SendPacket(8, fit(count32, kTickRecord), records, kTickRecord);
      break;
    case 0x0209:
      if (count32 > 0) SendPacket(3, fit(count32, kListRecord), records, kListRecord);
      break;
    default: break;
  }
  return 0;
}

LRESULT CDlgToolBarInfoXiaDan::OnDragData(WPARAM wParam, LPARAM lParam) {
  if (wParam == 3344) {
    if (lParam) SendPacket(16, 1, (const void*)lParam, kDragRecord);
    return 1;
  }
  if (lParam == 0) return 0;
  CWnd* frame = BarActiveChildFrame();
  if (frame == nullptr) return 1;
  // The page target record the page views send; its code names the stock.
  const CodeInfo code = ((const StockScope*)lParam)->code;
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  if (stock == nullptr) return 1;
  frame->SendMessage(g_nMsgCompileDragData, wParam, lParam);
  // The dropped stock becomes the whole first list, so BuildQuoteRequest falls back to it and
  // CollectStocks reports it.
  m_list1.RemoveAll();
  m_list1.Add(stock);
  SendPacket(1, 1, stock, sizeof(CStockInfo));
  HWND container = GetBizContainer().m_window;
  if (container && ::IsWindow(container)) {
    ::SetFocus(container);
    // The focus is read again because the container may hand it on to one of its children; that
    // window receives the Enter character.
    if (HWND focus = ::GetFocus()) ::SendMessage(focus, WM_CHAR, 13, 0);
  }
  return 1;
}
