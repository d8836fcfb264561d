#pragma once
// One "connection" to the local store: answers request packets from the local files inside the
// send call and hands each answer to its window as the transport does ("TEV Comm Data", stage 1
// then stage 4). Links made without a window are plain readers of the store.
#include "localdata/KLineSource.h"

#include <vector>

struct InfoRequest;

class CLocalDiskLink : public CKLineSource {
 public:
  // A reader of the store only: no window, roots not read.
  CLocalDiskLink() = default;
  CLocalDiskLink(HWND window, UINT messageId);
  ~CLocalDiskLink() override;
  CLocalDiskLink(const CLocalDiskLink&) = delete;
  CLocalDiskLink& operator=(const CLocalDiskLink&) = delete;

  bool Open(CString path, int* continueFlag) override;
  // The whole K-line file of the request's code and type; the buffer is reused by the next call.
  CDataBuffer* ReadKLines(const RequestHead* request, int param) override;

  void Reset(BYTE state);
  // The link keeps one data file open: the same path (any case) gives the same file back with
  // *reused set; another path closes it first. Null when the file does not open.
  CFile* OpenCachedDataFile(CString path, bool* reused, bool forRead);

  // A packet or a 0x8FFE bundle of packets. 1 when at least one request was taken; 0 when the
  // bundle's lengths overrun the packet or every request was refused or cut short.
  int ServeBundle(const void* packet, int length, int serveAll);
  // 1 when the request was taken by its handler (which may still find nothing to answer); 0 when
  // refused (without serveAll only information requests and 0x0A08 pass); -2 when cut short.
  int ServeRequest(const RequestHead* request, int length, int serveAll);
  // Stores a network answer into the local files; TRUE when it was stored.
  BOOL StoreAnswer(const struct LocalSendBlock* block);

  void DeliverAnswer(const void* answer, int length);
  // An answer already in a block of its own (taken with Alloc): handed to the window as it is,
  // then freed.
  void DeliverBuffer(CDataBuffer& answer);
  LRESULT Notify(WPARAM wParam, LPARAM lParam);

  // Answers go to the sink in place of the window while it is set (a server answering from the
  // store keeps them to send on).
  void SetAnswerSink(std::vector<std::vector<BYTE>>* sink) { m_pSink = sink; }
  HWND GetWindow() const { return m_hWnd; }
  // The connection handle its notices name as their sender.
  int GetHandle() const { return m_nHandle; }
  void SetHandle(int handle) { m_nHandle = handle; }

  // Category handlers; each answers nothing for a request it does not know or cannot serve.
  void ServeInitRequest(const RequestHead* request, int length = 0);
  // Index quotes (0x0A02) of the codes asked for.
  void ServeIndexRequest(const RequestHead* request, int length);
  // Intraday trend points, ticks and stored days (0x0300, 0x0600, 0x0700).
  void ServeTrendRequest(const RequestHead* request, int length);
  void ServeTickRequest(const RequestHead* request, int length);
  void ServeMinuteValueRequest(const RequestHead* request, int length);
  // The right panels' own requests: a code's averages and extremes (0x060A), a Hong Kong code's
  // day statistics (0x0609) and broker queues (0x0A05), a futures contract's book (0x0209).
  void ServeAverages(const RequestHead* request, int length);
  void ServeHKStatistics(const RequestHead* request, int length);
  // A code's day statistics (0x0606) and its limit prices (0x0207), for the right panel's values.
  void ServeTradingValues(const RequestHead* request, int length);
  void ServeLimitPrices(const RequestHead* request, int length);
  void ServeBrokerQueue(const RequestHead* request, int length);
  // The option series of a Hong Kong underlying (0x020E): 83-byte records grouped by month.
  void ServeOptionSeries(const RequestHead* request, int length);
  // The queue places of broker seats across the Hong Kong codes (0x0805).
  void ServeSeatQueues(const RequestHead* request, int length);
  void ServeExtraLevels(const RequestHead* request, int length);
  void ServeIndexTrendRequest(const RequestHead* request, int length);
  void ServeQuoteRequest(const RequestHead* request, int length);
  void ServeKLineRequest(const RequestHead* request, int length);
  void ServeInfoRequest(const RequestHead* request, int length);
  // The answer with the request's head, link and title; `bytes` of data follow at their place.
  void DeliverInfoAnswer(const RequestHead* head, const InfoRequest& request, std::vector<BYTE> answer,
                         int bytes);
  void ServeFinanceRequest(const RequestHead* request);
  void ServeLargeOrderRequest(const RequestHead* request, int length);
  // Ranking lists of records [start, start + n): the `count` largest values under topId, the
  // `count` smallest under bottomId, each delivered as the whole answer of answerLength bytes
  // (items of {code, latest, value} from offset 24). values and index hold n entries; values
  // enter as the caller's own values for the lists that keep them.
  void RankTopLists(int topId, int bottomId, void* answer, int count, struct LocalQuoteRecord* records, int start,
                    int n, int* values, SHORT* index, int answerLength);

 private:
  void ServeTrendPoints(const RequestHead* request, int length);
  void ServeTrendDay(const RequestHead* request, int length);
  // A current-day request the history files cannot answer, from the intraday cache.
  void ServeCurrentDay(const RequestHead* request, const CodeInfo& code);
  void ServeLastTicks(const RequestHead* request, int length);
  void ServeTickDay(const RequestHead* request, int length);
  void ServeDayRecords(const RequestHead* request, int length);
  void ServeDayRecords16(const RequestHead* request, int length);
  void ServeRealtimeQuotes(const RequestHead* request, int length);
  void Serve81File(const RequestHead* request, int length);
  void ServeFieldReport(const RequestHead* request, int length);
  void ServeSortedReport(const RequestHead* request, int length);

  CFile* m_pCachedFile = nullptr;
  CString m_strCachedPath;
  HWND m_hWnd = nullptr;
  UINT m_uMessage = 0;
  BYTE m_byState = 2;
  BYTE* m_pScratch = nullptr;
  int m_nHandle = 0;
  std::vector<std::vector<BYTE>>* m_pSink = nullptr;
  CDataBuffer m_records;  // what ReadKLines hands out, until its next call
};

// Bytes of a market's own quote part in the cache record and in quote answers, by its class.
int QuotePartSize(WORD type);
// The market's cache file of the code when it is loaded and ready; null otherwise.
class CMassDataFile* ReadyMassFile(const CodeInfo& code);

// The first 16 bytes of an answer: the request's head, or zeros without a request.
void CopyRequestHead(void* answer, const RequestHead* request);

// The answers the store gives to one request packet (or bundle), each as the window would see it;
// every category is served. What a quote server answering from a data tree sends back.
std::vector<std::vector<BYTE>> ServeFromLocalStore(const void* packet, int length);
