#pragma once
// The order bar: a dockable bar whose client area is the window of the business container
// library "BizContnr.dll". The container asks for quotes of lists of stocks with "KORMAPX"; the
// bar requests them and passes every matching answer and push back with the same message, hands
// it dropped stocks, and opens a stock or the keyboard wizard for it.
#include "app/UiControlBarTev.h"
#include "market/Records.h"

// The one binding of the container library (shared with the broker service client).
class BizContainer {
public:
  BizContainer() = default;
  ~BizContainer();
  BizContainer(const BizContainer&) = delete;
  BizContainer& operator=(const BizContainer&) = delete;

  // 1 when the library is loaded with "DLLBizContnr" and "Login".
  BOOL LoadBizContainer(LPCSTR name);
  // The container window made inside the owner; 0 when missing or when the library failed.
  HWND CreateContainer(HWND owner);

  HMODULE m_module = nullptr;
  FARPROC m_container = nullptr;
  FARPROC m_login = nullptr;
  FARPROC m_loginEx = nullptr;
  FARPROC m_kill = nullptr;
  HWND m_window = nullptr;
};
BizContainer& GetBizContainer();

// The registered message between the bar and the container.
UINT GetKormapxMessage();

#pragma pack(push, 1)
// The head of a packet to the container: kind and record count; the records follow.
struct ContainerPacketHead {
  int kind;
  int count;
};
static_assert(sizeof(ContainerPacketHead) == 8);
#pragma pack(pop)

class CDlgToolBarInfoXiaDan : public CUiControlBarTev {
public:
  CDlgToolBarInfoXiaDan();
  ~CDlgToolBarInfoXiaDan() override;

  // Creates the bar on the frame, docked at the bottom, and stores it under 4103.
  static CDlgToolBarInfoXiaDan* CreateOrderBar(CFrameWnd* frame, CMapWordToPtr* map);

  void GetDefaultSize(CSize& size) override { size = CSize(200, 254); }
  virtual BOOL EraseBackground(CDC* dc);
  virtual void DrawCaptionDecoration(CDC*, const CRect&) {}
  virtual BYTE* BuildQuoteRequest(CStockInfo** stock, int serial, WORD* length);
  virtual BYTE* BuildListRequest(const CPtrArray& list, int serial, WORD* length, DWORD requester);
  virtual int GetAnswerRecords(const BYTE* answer, const BYTE** records, CPtrArray* array);
  virtual BYTE* BuildExtraRequest(const CPtrArray& list, int serial, CPtrArray* packets, CWordArray* lengths);

  int OnCreate(LPCREATESTRUCT cs) override;
  void RecalcLayout() override;

  // The stocks the order window asked for (its two lists, each stock once), appended: the page
  // requests carry them so that their pushes come while the bar shows.
  void CollectStocks(CPtrArray& stocks) const;

  LRESULT OnContainerRequest(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnDragData(WPARAM wParam, LPARAM lParam);

  int m_serial = 0;
  CPtrArray m_list1;
  CPtrArray m_list2;
  int m_lastKind = 0;

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* dc) { return EraseBackground(dc); }
  void OnDestroy();
  // Sends one packet of records to the container; the buffer lives for the call only.
  void SendPacket(int kind, int count, const void* records, size_t recordSize);
  void RequestList(int kind, const BYTE* request, size_t size);
};
