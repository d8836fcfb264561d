// The alarm's file "HqAlarm.Dat" and the quote answers the alarm checks. An input is
//   byte 0: bit 0 the rest is a quote answer (0x0201 or 0x0A01 form: head, count at +16, records
//           from +20), each record's stock watched first; else the rest is an alarm file, loaded
//           and then checked against one quote of each watched stock.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "jobs/alarm/AlarmManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size < 1 || size > (1 << 20)) return 0;
  const std::string missing = fuzz::FolderWindows() + "none\\HqAlarm.Dat";
  if (data[0] & 1) {
    CQvAlarmManager alarm(missing.c_str());
    alarm.m_nConditionMask = 0x7FF;
    // Every record of the answer watched, so the checks reach its numbers.
    CArray<AlarmRecord, const AlarmRecord&> records;
    for (size_t at = 21; at + sizeof(CodeInfo) <= size && records.GetSize() < 64; at += sizeof(AlarmQuote)) {
      AlarmRecord record;
      memcpy(&record.code, data + at, sizeof record.code);
      records.Add(record);
    }
    alarm.SetRecords(records);
    alarm.CheckAnswer(data + 1, (int)(size - 1));
    return 0;
  }
  const std::string path = fuzz::WriteInput("HqAlarm.Dat", data + 1, size - 1);
  CQvAlarmManager alarm(path.c_str());
  alarm.m_nConditionMask = 0x7FF;
  for (INT_PTR i = 0; i < alarm.m_records.GetSize() && i < 64; ++i) {
    // A quote at the record's own extremes, with the largest volumes.
    AlarmQuote quote{};
    quote.code = alarm.m_records[i].code;
    quote.last = alarm.m_records[i].high;
    quote.totalVolume = 0xFFFFFFFF;
    quote.curVolume = 0xFFFFFFFF;
    for (auto& level : quote.bids) level = {quote.last, 0x7FFFFFFF};
    for (auto& level : quote.asks) level = {quote.last, -0x7FFFFFFF};
    AlarmHit hit;
    alarm.CheckItem(quote, hit);
  }
  return 0;
}
