#pragma once
// Turns K-line records of a base period (days, five minutes, one minute) into bars of the
// requested period: weeks, months, n days, n minutes counted in trading minutes.
#include "localdata/Records.h"

#include <vector>

// Records handed out by the builder; valid until its next build in the same mode group.
struct KLineHolder {
  KLineRecord* pRecords = nullptr;
  int nCount = 0;
};

class CHisDataBase {
 public:
  // Mode 0 or 2 uses one result, mode 1 another; null for other modes, no records or no block.
  KLineHolder* BuildPeriodRecords(KLineRecord* records, int count, const KLinePeriodBlock* block, int mode, int exRights);
  // The same from records in a vector: records that need no merging are not copied, their memory
  // becomes the result's and `records` takes the result's old memory in exchange.
  KLineHolder* BuildPeriodRecords(std::vector<KLineRecord>& records, const KLinePeriodBlock* block, int mode,
                                  int exRights);

  const KLineRecord* NextBar(const KLineRecord*& cursor, const KLinePeriodBlock* block);
  const KLineRecord* MergeRecords(const KLineRecord*& cursor, int n);
  int CountMinuteBarRecords(const KLineRecord* first, const KLinePeriodBlock* block, int periodCode) const;
  int CountMonthRecords(const KLineRecord* first) const;
  int CountWeekRecords(const KLineRecord* first) const;
  static bool IsSameWeek(int dateA, int dateB);

 private:
  KLineHolder* Build(KLineRecord* records, int count, std::vector<KLineRecord>* owner, const KLinePeriodBlock* block,
                     int mode, int exRights);

  struct Result {
    std::vector<KLineRecord> records;
    KLineHolder holder;
  };
  int m_nConsumed = 0;
  const KLineRecord* m_pLast = nullptr;
  Result m_results[2];
  KLineRecord m_out{};
};

// The calling thread's builder: what it hands out stays valid until that thread builds again.
CHisDataBase& GetHisDataBase();
// Hands the records to the builder (copied unchanged for multiplier 1 or under local periods).
KLineHolder* GetHisDataRecords(KLineRecord* records, int count, const KLinePeriodBlock* block, int mode, int param);
KLineHolder* GetHisDataRecords(std::vector<KLineRecord>& records, const KLinePeriodBlock* block, int mode, int param);
