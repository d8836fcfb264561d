/*
 * Runs a self-deleting window that turns a seat code into a broker, asks the server for that
 * seat's queue places and sorts the answer into a buy and a sell list. A lookup, a click in the
 * seat list or a call from elsewhere sets the current seat or the all-seats flag, then sends a
 * request. The answer comes back later as a registered message, is copied and fills the lists from
 * that copy. What is shown therefore depends on the broker, seat and flag at the time of arrival,
 * not of sending. A file-level pointer tracks the single live window.
 */
#include "tools/DlgBrokerList.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "companions/RecvSend/CommNotice.h"
#include "foundation/CodeInfo.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "market/HKStaticData.h"
#include "market/Packets.h"
#include "market/StockFind.h"
#include "mfc/DataExchange.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr WORD kSeatQueueRequest = 0x0805;
constexpr WORD kSeatQueuePush = 0x0A05;
constexpr int kBlockHead = 8;  // seat code and item count

// The lookup button has no size but is the default button, so Enter in the seat edit triggers the
// lookup without a visible button.
const DialogItem kItemsBroker[] = {
    {WC_STATIC, -1, 7, 9, 40, 8, 0, "经纪代码:"},
    {WC_EDIT, IDC_BROKER_SEAT, 48, 7, 54, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_BROKER_LOOKUP, 0, 0, 0, 0, BS_DEFPUSHBUTTON, "查找"},
    {WC_STATIC, -1, 112, 9, 40, 8, 0, "经纪商名:"},
    {WC_STATIC, IDC_BROKER_NAME, 154, 9, 150, 8, 0, ""},
    {WC_LISTBOX, IDC_BROKER_SEATS, 7, 26, 60, 180, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, nullptr},
    {WC_STATIC, -1, 78, 26, 60, 8, 0, "买入队列"},
    {WC_STATIC, IDC_BROKER_SELL_LABEL, 230, 26, 40, 8, 0, "卖出队列"},
    {WC_STATIC, IDC_BROKER_ENGLISH, 272, 26, 160, 8, 0, ""},
    {WC_LISTVIEW, IDC_BROKER_BUY_LIST, 78, 38, 250, 168, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, ""},
    {WC_LISTVIEW, IDC_BROKER_SELL_LIST, 332, 38, 250, 168, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, ""},
};

const DialogTemplate kTemplatesBroker[] = {
    {IDD_BROKER_LIST, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 590, 214, "经纪信息",
     kItemsBroker, (int)(sizeof kItemsBroker / sizeof kItemsBroker[0]), "宋体", 9},
};

// The static local makes registration happen once, however many dialogs are constructed. The
// constructor calls this inside the base-class argument, so the template is known before the
// window is created.
void RegisterTemplateBroker() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesBroker), true);
  (void)registered;
}

// Not an owner: the dialog deletes itself, and its destructor clears this pointer.
CDlgBrokerList* g_brokerList = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CDlgBrokerList, CTevBaseDialog)
  ON_BN_CLICKED(IDC_BROKER_LOOKUP, OnLookup)
  ON_LBN_SELCHANGE(IDC_BROKER_SEATS, OnSeatSelChange)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CDlgBrokerList::CDlgBrokerList(CWnd* parent) : CTevBaseDialog((RegisterTemplateBroker(), IDD_BROKER_LIST), parent) {
  // Creation runs OnInitDialog while this constructor is still executing, so the members must
  // already have their initial values, and an override in a further derived class would not be
  // reached.
  Create(IDD_BROKER_LIST, parent);
}

// The broker record is borrowed and stays; only the answer copy is freed.
CDlgBrokerList::~CDlgBrokerList() {
  delete[] m_answer;
  ReleaseRequesterId(this);
  if (g_brokerList == this) g_brokerList = nullptr;
}

void CDlgBrokerList::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_BROKER_BUY_LIST, m_buyList);
  DDX_Control(pDX, IDC_BROKER_SELL_LIST, m_sellList);
  DDX_Control(pDX, IDC_BROKER_SEATS, m_seats);
}

BOOL CDlgBrokerList::OnInitDialog() {
  // The base call runs the data exchange that attaches the list controls; inserting columns before
  // it would act on controls without windows.
  CTevBaseDialog::OnInitDialog();
  static const char* const kTitles[] = {"代码", "名称", "档数", "个数"};
  static const int kWidths[] = {60, 120, 40, 40};
  for (CListCtrl* list : {&m_buyList, &m_sellList})
    for (int i = 0; i < 4; ++i) list->InsertColumn(i, kTitles[i], LVCFMT_LEFT, kWidths[i]);
  Layout();
  return TRUE;
}

CString CDlgBrokerList::MakeText4(const char* at) { return CString(at, 4); }

// Packet layout: the head, a 2-byte seat count at offset 16, then 4 bytes a seat from offset 20.
// Three seats make 20 + 4 * 3 = 32 bytes. Without a broker nothing is sent, and without an active
// page frame the packet is simply dropped.
void CDlgBrokerList::SendQueueRequest() {
  if (!m_broker) return;
  // The serial is one byte and wraps from 255 to 0.
  ++m_serial;
  const int count = m_allSeats ? m_broker->nSeats : 1;
  const int length = 20 + 4 * count;
  BYTE* packet = new (std::nothrow) BYTE[length];
  if (!packet) {
    WriteRunLog(FormatErrorReport("Corvanex", ".\\DlgBrokerList", __LINE__, "Momery Alloc Error"));
    return;
  }
  memset(packet, 0, length);
  RequestHead head{};
  head.wType = kSeatQueueRequest;
  head.bySerial = m_serial;
  head.dwRequester = GetRequesterId(this);
  memcpy(packet, &head, sizeof head);
  const SHORT n = (SHORT)count;
  memcpy(packet + 16, &n, 2);
  if (m_allSeats)
    for (int i = 0; i < count; ++i) memcpy(packet + 20 + 4 * i, m_broker->Seat(i), 4);
  else
    memcpy(packet + 20, m_seat, 4);
  // Hong Kong is connection class 5.
  if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequest(packet, length, 2, 5);
  delete[] packet;
}

// Handles only stage 4 notices long enough to hold a request head. A push is claimed with 1 but
// its content is ignored; other types return 0.
LRESULT CDlgBrokerList::OnCommData(WPARAM, LPARAM lParam) {
  const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nReceived < (int)sizeof(RequestHead)) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type == kSeatQueuePush) return 1;
  if (type != kSeatQueueRequest) return 0;
  // Only what arrived is kept: the walk below never reads past it.
  const int length = std::min(notice->nTotal > 0 ? notice->nTotal : notice->nReceived, notice->nReceived);
  // The new copy is made before the old one is freed, so a failed allocation leaves the previous
  // answer intact.
  BYTE* copy = new (std::nothrow) BYTE[length];
  if (!copy) return 0;
  memcpy(copy, notice->pData, length);
  delete[] m_answer;
  m_answer = copy;
  m_answerLength = length;
  FillQueues();
  return 1;
}

void CDlgBrokerList::ClearQueues() {
  if (m_buyList.m_hWnd) m_buyList.DeleteAllItems();
  if (m_sellList.m_hWnd) m_sellList.DeleteAllItems();
}

// Rebuilds both lists from the stored answer: a block count at offset 16, then from offset 20
// blocks of an 8-byte head and 12-byte items. A negative block count gives empty lists.
void CDlgBrokerList::FillQueues() {
  ClearQueues();
  if (!m_answer || !m_broker || m_answerLength < 20) return;
  int blocks;
  memcpy(&blocks, m_answer + 16, 4);
  int at = 20;
  // Every count comes from the server: a block or item that would run past the answer ends it.
  for (int b = 0; b < blocks && at + kBlockHead <= m_answerLength; ++b) {
    const char* seat = reinterpret_cast<const char*>(m_answer + at);
    int items;
    memcpy(&items, m_answer + at + 4, 4);
    // Dividing the remaining bytes avoids overflow from a huge count. In a 52-byte answer the
    // first block may hold (52 - 20 - 8) / 12 = 2 items; a count of 3 stops the fill, keeping rows
    // already added.
    if (items < 0 || items > (m_answerLength - at - kBlockHead) / (int)sizeof(SeatQueueItem)) return;
    // Blocks of other seats add no rows, but their length must still be stepped over to reach the
    // next block.
    const bool ours = m_allSeats || memcmp(seat, m_seat, 4) == 0;
    for (int i = 0; ours && i < items; ++i) {
      SeatQueueItem item;
      memcpy(&item, m_answer + at + kBlockHead + i * (int)sizeof item, sizeof item);
      if (item.code[2] != 0) AddQueueItem(item);
    }
    at += kBlockHead + items * (int)sizeof(SeatQueueItem);
  }
}

// Appends one row, so each list keeps the answer's order. The code text is cut at 6 characters
// because it may lack a terminator; an unknown stock gets a row with an empty name.
void CDlgBrokerList::AddQueueItem(const SeatQueueItem& item) {
  CListCtrl& list = item.side ? m_buyList : m_sellList;
  CodeInfo code;
  memcpy(&code, item.code, sizeof code);
  const int row = list.InsertItem(list.GetItemCount(), CString(code.szCode, (int)strnlen(code.szCode, 6)));
  if (row < 0) return;
  CStockInfo* stock = FindStockByCode(&code, FALSE);
  list.SetItemText(row, 1, stock ? GetStockNameText(stock) : CString());
  CString text;
  text.Format("%d", item.level);
  list.SetItemText(row, 2, text);
  text.Format("%d", item.orders);
  list.SetItemText(row, 3, text);
}

// A null broker blanks the names and the seat list. Otherwise "All" goes in first, which fixes the
// index mapping that OnSeatSelChange relies on.
void CDlgBrokerList::ShowBroker(BrokerRecord* broker) {
  ClearQueues();
  SetDlgItemText(IDC_BROKER_NAME, broker ? CString(broker->szName, (int)strnlen(broker->szName, 36)) : CString());
  SetDlgItemText(IDC_BROKER_ENGLISH,
                 broker ? CString(broker->szSecondName, (int)strnlen(broker->szSecondName, 36)) : CString());
  if (!m_seats.m_hWnd) return;
  m_seats.ResetContent();
  if (!broker) return;
  m_seats.AddString("All");
  for (int i = 0; i < broker->nSeats; ++i) m_seats.AddString(MakeText4(broker->Seat(i)));
  // Selecting from code sends no selection-change notice, so this does not trigger a request; the
  // callers send their own.
  m_seats.SelectString(-1, MakeText4(m_seat));
}

void CDlgBrokerList::OnLookup() {
  CString text;
  GetDlgItemText(IDC_BROKER_SEAT, text);
  BrokerRecord* broker = FindBroker(text);
  if (!broker) {
    MessageBox("无此经纪席位号，请校对后重新输入!", "提示", MB_ICONWARNING);
    return;
  }
  // The seat changes only after the broker is found, so a failed lookup keeps the current one.
  // Shorter input is padded with zeros.
  memset(m_seat, 0, sizeof m_seat);
  memcpy(m_seat, (LPCSTR)text, std::min(4, text.GetLength()));
  if (broker != m_broker) {
    m_broker = broker;
    ShowBroker(broker);
  }
  SendQueueRequest();
}

void CDlgBrokerList::OnSeatSelChange() {
  const int index = m_seats.GetCurSel();
  // Row 0 is "All" and row i is seat i - 1, so an index equal to nSeats is still valid: with 3
  // seats, row 3 is Seat(2).
  if (!m_broker || index < 0 || index > m_broker->nSeats) return;
  if (index == 0) {
    m_allSeats = 1;
  } else {
    memcpy(m_seat, m_broker->Seat(index - 1), 4);
    m_allSeats = 0;
  }
  // The old rows go at once, so they don't stand under the new selection while the answer is
  // awaited.
  ClearQueues();
  SendQueueRequest();
}

int CDlgBrokerList::FindSeat(LPCSTR seat, BOOL showMessage) {
  memset(m_seat, 0, sizeof m_seat);
  if (seat) memcpy(m_seat, seat, strnlen(seat, 4));
  // The seat buffer has no terminator when all 4 characters are used, so its length is bounded
  // here.
  BrokerRecord* broker = FindBroker(CString(m_seat, (int)strnlen(m_seat, 4)));
  if (!broker) {
    if (showMessage) MessageBox("无此经纪席位号，请校对后重新输入!", "提示", MB_ICONWARNING);
    return 0;
  }
  if (broker != m_broker) {
    m_broker = broker;
    ShowBroker(broker);
  }
  SendQueueRequest();
  return 1;
}

void CDlgBrokerList::Layout() {
  // A size message can arrive during creation, before the controls are attached.
  if (!m_seats.m_hWnd || !m_buyList.m_hWnd || !m_sellList.m_hWnd) return;
  CRect client, box;
  GetClientRect(&client);
  m_seats.GetWindowRect(&box);
  ScreenToClient(&box);
  m_seats.MoveWindow(box.left, box.top, box.Width(), std::max(0, client.bottom - 10 - box.top));
  // Splits the width right of the seat list into two equal lists. With a client width of 701 and
  // the seat list ending at 100, x is 115 and w is (701 - 115 - 28) / 2 = 279; the sell list runs
  // from 409 to 688, leaving 13 at the right.
  const int x = box.right + 15, w = std::max(0, (client.Width() - x - 28) / 2);
  CRect buy;
  m_buyList.GetWindowRect(&buy);
  ScreenToClient(&buy);
  m_buyList.MoveWindow(x, buy.top, w, std::max(0, client.bottom - 10 - buy.top));
  m_sellList.MoveWindow(x + w + 15, buy.top, w, std::max(0, client.bottom - 10 - buy.top));
  if (CWnd* label = GetDlgItem(IDC_BROKER_SELL_LABEL)) {
    CRect r;
    label->GetWindowRect(&r);
    ScreenToClient(&r);
    label->MoveWindow(x + w + 15, r.top, r.Width(), r.Height());
    label->Invalidate();
    if (CWnd* english = GetDlgItem(IDC_BROKER_ENGLISH)) {
      CRect e;
      english->GetWindowRect(&e);
      ScreenToClient(&e);
      english->MoveWindow(x + w + 15 + r.Width() + 4, e.top, e.Width(), e.Height());
    }
  }
}

void CDlgBrokerList::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  Layout();
}

// Escape must destroy this modeless window; the usual dialog ending would only hide it.
void CDlgBrokerList::OnCancel() { OnClose(); }

void CDlgBrokerList::OnClose() { DestroyWindow(); }

void CDlgBrokerList::PostNcDestroy() {
  CTevBaseDialog::PostNcDestroy();
  // Last step of the window's life: the object must be on the heap, and nothing may touch it after
  // DestroyWindow returns.
  delete this;
}

CDlgBrokerList* GetBrokerListDialog(CWnd* frame, BOOL create) {
  // A pointer whose window is gone is forgotten, not deleted, since the object frees itself.
  if (g_brokerList && !::IsWindow(g_brokerList->m_hWnd)) g_brokerList = nullptr;
  if (!g_brokerList && create) {
    auto* dialog = new CDlgBrokerList(frame);
    if (!::IsWindow(dialog->m_hWnd)) {
      // No window exists to trigger the self-delete, so the object is freed here.
      delete dialog;
      return nullptr;
    }
    g_brokerList = dialog;
  }
  return g_brokerList;
}

CWnd* ShowBrokerListDialog(CWnd* frame) {
  // Checked before the dialog can be made, so only a new one is centred and an open one stays
  // where the user moved it.
  const BOOL existed = GetBrokerListDialog(frame, FALSE) != nullptr;
  CDlgBrokerList* dialog = GetBrokerListDialog(frame, TRUE);
  if (!dialog) return nullptr;
  if (!existed) dialog->CenterWindow(frame);
  dialog->ShowWindow(SW_SHOW);
  return dialog;
}

int ShowBrokerSeat(CWnd* frame, const char* seat) {
  CDlgBrokerList* dialog = GetBrokerListDialog(frame, TRUE);
  // An unknown seat gives -1 without a message; a dialog made for this call then remains but is
  // not shown here.
  if (!dialog || !dialog->FindSeat(seat, FALSE)) return -1;
  dialog->CenterWindow(frame);
  dialog->ShowWindow(SW_SHOW);
  return 1;
}
