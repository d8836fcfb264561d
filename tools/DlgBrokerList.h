#pragma once
// 经纪信息: the Hong Kong broker seats in the order queues. The user names a seat; the dialog shows
// the broker's names and seats, asks the server in which stocks' queues the seat (or every seat of
// the broker) stands, and lists them by side. Modeless, one at a time.
#include "mfc/Afx.h"
#include "mfc/ListCtrl.h"
#include "uikit/TevBaseDialog.h"

struct BrokerRecord;
struct CommNotice;

enum : UINT { IDD_BROKER_LIST = 10162 };
enum : int {
  IDC_BROKER_SEAT = 10036, IDC_BROKER_LOOKUP = 10070, IDC_BROKER_SEATS = 10317, IDC_BROKER_NAME = 10318,
  IDC_BROKER_ENGLISH = 10319, IDC_BROKER_SELL_LABEL = 10186, IDC_BROKER_BUY_LIST = 10158, IDC_BROKER_SELL_LIST = 16134,
};

// One queue place of a seat in the 0x0805 answer.
#pragma pack(push, 1)
struct SeatQueueItem {
  char code[8];   // CodeInfo of the stock
  char side;      // non-zero buy queue, 0 sell queue
  char level;     // 档数
  char orders;    // 个数
  char spare;
};
#pragma pack(pop)
static_assert(sizeof(SeatQueueItem) == 12);

class CDlgBrokerList : public CTevBaseDialog {
 public:
  // Creates the modeless window over `parent`.
  explicit CDlgBrokerList(CWnd* parent);
  ~CDlgBrokerList() override;

  // Makes the seat current and asks for its queues: 1 when the seat is a broker's, else 0 (with a
  // message when asked).
  int FindSeat(LPCSTR seat, BOOL showMessage);
  // The answer entry: 1 when the answer was the dialog's kind.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);

  BOOL OnInitDialog() override;
  BrokerRecord* GetBroker() const { return m_broker; }
  BOOL IsAllSeats() const { return m_allSeats != 0; }
  CListCtrl& BuyList() { return m_buyList; }
  CListCtrl& SellList() { return m_sellList; }

  // The text of exactly the 4 characters at `at`.
  static CString MakeText4(const char* at);

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLookup();
  void OnSeatSelChange();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnCancel() override;
  void PostNcDestroy() override;

  void SendQueueRequest();
  void ShowBroker(BrokerRecord* broker);
  void FillQueues();
  void AddQueueItem(const SeatQueueItem& item);
  void ClearQueues();
  void Layout();

 private:
  BYTE m_serial = 0;
  char m_seat[4] = {};
  int m_allSeats = 0;
  BrokerRecord* m_broker = nullptr;
  BYTE* m_answer = nullptr;  // the last 0x0805 answer, owned
  int m_answerLength = 0;
  CListCtrl m_buyList, m_sellList;
  CListBox m_seats;
};

// The one broker dialog, made over `frame` when there is none; shown (centred) when `show`.
CDlgBrokerList* GetBrokerListDialog(CWnd* frame, BOOL create);
// Command 29991: shows the dialog, made when needed.
CWnd* ShowBrokerListDialog(CWnd* frame);
// A seat picked elsewhere (4 characters): -1 when no broker has it, else 1 with the dialog shown.
int ShowBrokerSeat(CWnd* frame, const char* seat);
