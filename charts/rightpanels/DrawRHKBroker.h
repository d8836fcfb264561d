#pragma once
// Paged Hong Kong tables: a title band with a caption between the page arrows "<<<" and ">>>",
// then one page of a longer list. The broker queues (the brokers standing in the buy or the sell
// queue of a stock, by queue level, as seat numbers or names) and the related securities (stocks
// and warrants of the stock's static record, a click opens one) are the two kinds.
#include <memory>
#include <vector>

#include "charts/rightpanels/DrawRTable.h"
#include "market/Records.h"

class CDrawRHKPagedTable : public CDrawRTable {
 public:
  explicit CDrawRHKPagedTable(const RECT* area) : CDrawRTable(area) {}

  // Cell index plus one of a click: 0 for a page arrow (the page turned), -1 for no cell.
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  void Draw(CDC* dc, const RECT* clip) override;

  // Shows page `page` (-1 the current one) in the rows under the title band.
  void ShowPage(int page);
  // Stores an entry by its column over all pages and its row on the page.
  void SetPageCell(int pageColumn, int row, LPCSTR text);
  void AddPages(int entries);
  void NextPage();
  void PreviousPage();

  int GetPageIndex() const { return m_nPageIndex; }
  int GetPageCount() const { return m_nPageCount; }
  int GetPageSize() const { return m_nPageSize; }
  const CString& GetCaption() const { return m_strCaption; }

 protected:
  // Empties the cells to the title row and `rows` page rows, and forgets the pages.
  void ClearPages(int rows);
  // Title band rectangle when the title row is shown and meets the clip; FALSE otherwise.
  BOOL TitleBand(const RECT* clip, RECT* band);

  std::vector<CString> m_pageCells;
  const COLORREF* m_pTitleBack = nullptr;
  const COLORREF* m_pTitleText = nullptr;
  CString m_strCaption;
  int m_nPageIndex = 0;
  int m_nPageCount = 0;
  int m_nPageSize = 0;
};

#pragma pack(push, 1)
// A broker in a queue: seat number, side (1 buy), queue level.
struct BrokerQueueItem {
  char szNumber[4];
  SHORT nSide;
  SHORT nLevel;
};
static_assert(sizeof(BrokerQueueItem) == 8);
// A stock's queues in a 0x0A05 answer: the code, the two queue prices and n items.
struct BrokerQueueHead {
  CodeInfo code;
  int nBuyPrice;
  int nSellPrice;
  int nItems;
};
static_assert(sizeof(BrokerQueueHead) == 20);
#pragma pack(pop)

// Entries per page column of every broker table (10, or 7 without window style bits 0x84).
int& BrokerRowsPerPage();
// The colour code of the n-th group: '~', '`', '^' in turn.
char BrokerColourCode(int n);

class CDrawRHKBroker : public CDrawRHKPagedTable {
 public:
  // side 1: the buy queue; 0: the sell queue.
  CDrawRHKBroker(const RECT* area, int side);

  // mode 0 seat numbers (four columns), 1 Chinese names, 2 English names (two columns).
  int Init(CQvViewObj* host, int mode);
  void SetNameMode(int mode) { m_nNameMode = (SHORT)mode; }
  int GetNameMode() const { return m_nNameMode; }
  int GetSide() const { return m_nSide; }

  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  BYTE* MakeRequests(const CodeInfo* code, int serial, SHORT* length, INT_PTR a, INT_PTR b, CPtrArray* packets,
                     CArray<SHORT, SHORT>* lengths) override;
  int OnCommData(CommNotice* notice, CWnd* view) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonUp(UINT flags, int x, int y, CWnd* window) override;
  int OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) override;
  void Draw(CDC* dc, const RECT* clip) override;

  // Keeps the stock's record of a queue answer (walked within its length) and builds the pages.
  void StoreQueue(const BYTE* answer, int received);
  void BuildPages();
  // Takes the other table's queue (the same stock's), then builds the pages.
  void CopyQueueFrom(const CDrawRHKBroker* other);
  static BOOL IsLevelHeader(const CString& text);
  BOOL HasQueue() const { return !m_queue.empty(); }
  // The text a tip shows for a broker key (seat number or name).
  static CString BrokerTipText(const CString& key);

 private:
  SHORT m_nSide;
  SHORT m_nNameMode = 0;
  std::vector<BYTE> m_queue;  // the stock's record: head and items
};

class CDrawRHKRelated : public CDrawRHKPagedTable {
 public:
  explicit CDrawRHKRelated(const RECT* area);

  int Init(CQvViewObj* host, int rows);
  void SetStocks(const CStockInfo* records, int count, CQvViewObj* host) override;
  int OnLButtonDown(UINT flags, int x, int y, CWnd* window) override;
  void Draw(CDC* dc, const RECT* clip) override;
  // The pages from a static record (null: one empty page).
  void BuildRelated(const BYTE* record);
  const CString& GetFooterText() const { return m_strFooter; }

 private:
  CString m_strFooter;
};

// What a double click on a broker or a click on a related code posts to the main window: kept
// per message until the window has read it, never overwritten by the next click.
struct PostedBrokerKey {
  char number[4];
};
