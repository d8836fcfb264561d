#pragma once
// A major index's trading day minute by minute (大盘一分钟成交明细, and every fifth minute for
// 大盘五分钟成交明细): time, value, change, the counts of rising and falling stocks, and the
// amount and volume since the open and of the minute. An answer loads the day; pushed index
// records append minutes.
#include <vector>

#include "grid/reports/GridDetail.h"

struct IndexMinuteRecord {
  int value = 0;
  DWORD cumulativeVolume = 0;
  float cumulativeAmount = 0;
  SHORT rising = 0;
  SHORT falling = 0;
  SHORT minute = 0;
  DWORD minuteVolume = 0;
  float minuteAmount = 0;
};

class CGridMajorIndexDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridMajorIndexDetail)

 public:
  explicit CGridMajorIndexDetail(CWnd* owner = nullptr);
  ~CGridMajorIndexDetail() override;

  void ApplyRowList() override;
  BYTE* BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                      CPtrArray* packets, CShortArray* lengths) override;
  void OnAnswer(const CommNotice* notice) override;
  void SetupColumns(LPCSTR name) override;
  int SetScope(const ReportScope& scope, int flags = 0) override;
  BOOL FillDetailRow(int row, int index, int unit, int decimals, int reference) override;
  void SortDetailRecords(int columnId) override;

  // The 0x0605 answer of `total` bytes: the day's minutes replace the list.
  void TakeMinuteAnswer(const BYTE* packet, int total);
  // A pushed index record of `length` bytes: a new minute at the end.
  void AppendPushedMinute(const BYTE* record, int length);
  BOOL IsFiveMinuteMode() const;
  int GetMinuteCount() const { return (int)m_minutes.size(); }
  const IndexMinuteRecord* GetMinute(int i) const {
    return i >= 0 && i < (int)m_minutes.size() ? &m_minutes[(size_t)i] : nullptr;
  }
  const CString& GetIndexName() const { return m_indexName; }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  double SortKey(const IndexMinuteRecord& record, int id) const;
  DECLARE_MESSAGE_MAP()

  CString m_indexName;
  std::vector<IndexMinuteRecord> m_minutes;
  IndexMinuteRecord m_lastMinute;
};
