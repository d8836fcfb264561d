#pragma once
// Records of the local data store's files: packed, little-endian, each checked for its size.
#include "market/Records.h"

#pragma pack(push, 1)

// A bar of a K-line file. Minute periods keep the stamp as received (year part included).
struct KLineRecord {
  int nTime;            // YYYYMMDD, or the minute stamp
  int nOpen;
  int nHigh;
  int nLow;
  int nClose;
  int nAmount;
  DWORD nVolume;        // unsigned: index volumes pass 2^31
  int nNetValue;
  int nReserved1;       // int16 at 32: low byte 0x80 marks a record that carries nReserved2
  int nReserved2;
};
static_assert(sizeof(KLineRecord) == 40);
constexpr int KLINE_ANSWER_RECORD_SIZE = 32;  // answers carry nTime .. nNetValue

// Body of the K-line request 0x0402 from offset 20.
struct KLinePeriodBlock {
  SHORT nMultiplier;
  WORD wSkipCount;      // newest bars the requester already holds
  BYTE reserved[4];
  WORD wWantCount;
  WORD wPeriodCode;     // 16 day, 48 five minutes, 192 one minute, 224 seconds
  CodeInfo code;
};
static_assert(sizeof(KLinePeriodBlock) == 20);

// The 44-byte K-line request.
struct KLineRequest {
  RequestHead head;
  SHORT nCount;         // 3
  WORD wOption;         // KLINE_OPTION_BASE_BARS from the K-line page
  KLinePeriodBlock block;
  int nTail;
};
static_assert(sizeof(KLineRequest) == 44);
static_assert(offsetof(KLineRequest, block) == 20);
static_assert(offsetof(KLineRequest, wOption) == 18);
// The asker merges base bars into its period itself: the answer holds base bars, as many as the
// block's count (already multiplied by the period's multiplier).
constexpr WORD KLINE_OPTION_BASE_BARS = 0x80;

// Head of the K-line answer: the request head, the bar count, then 32 bytes a bar.
struct KLineAnswerHead {
  RequestHead head;
  int nCount;
};
static_assert(sizeof(KLineAnswerHead) == 20);

// A tick of the day (answers 0x0305, 0x0601 and the tick history files).
struct TickItem {
  SHORT nMinute;        // trading-minute index of the day
  BYTE byFlag;
  BYTE bySecond;
  int nPrice;
  DWORD dwVolume;       // cumulative volume of the day
  int nBuyPrice;
  int nSellPrice;
  int nExtra;
};
static_assert(sizeof(TickItem) == 24);

// A minute of the day in the intraday cache's data blocks, after the tick ring.
struct TrendPoint {
  int nValue;           // price or index value
  DWORD dwVolume;       // cumulative volume
  int nUnused8;
  int nBuyForce;
  int nSellForce;
  int nOpenInterest;
  SHORT nLead;
  SHORT nRises;
  SHORT nFalls;
  SHORT nUnused30;
  int nADL;
};
static_assert(sizeof(TrendPoint) == 36);
// Points a day's block holds when the market's stock type says no more.
constexpr int TREND_DAY_POINTS = 241;
// Payload offsets of a code's last quote in the intraday cache.
constexpr int QUOTE_COMMON_OFFSET = 0;   // the 24-byte trade block
constexpr int QUOTE_MARKET_OFFSET = 24;  // the market's quote part (112 stocks, 80 indices)

// Code-indexed files (the market intraday cache "FenshiDat\<type>.fen").
constexpr int CODE_INDEX_VERSION = 4000;
constexpr int CODE_INDEX_MAX_CODES = 10000;
constexpr int CODE_INDEX_PAYLOAD = 294;
// The head of every data block of the intraday cache: the ring of the 18 latest ticks.
constexpr int TICK_RING_SIZE = 18 * 24;

struct CodeIndexHeader {
  int nMagic;           // CODE_INDEX_MAGIC
  int nDate;            // market date
  int nVersion;         // CODE_INDEX_VERSION
  int nCodeCount;
};
static_assert(sizeof(CodeIndexHeader) == 16);

// The first 16 bytes of a code's record, also kept in memory as the code's locator.
struct CodeIndexLocator {
  int nReserved;
  int nRecordOffset;    // file offset of the record itself
  int nDataOffset;      // 0 while the code has no data block
  int nDataLength;
};
static_assert(sizeof(CodeIndexLocator) == 16);

struct CodeIndexRecord {
  CodeIndexLocator head;
  BYTE payload[CODE_INDEX_PAYLOAD];
};
static_assert(sizeof(CodeIndexRecord) == 310);

struct CodeIndexDirEntry {
  CodeInfo code;
  CodeIndexRecord record;
};
static_assert(sizeof(CodeIndexDirEntry) == 318);

// History database files (".ten", ".tik", ".bso").
enum : int {
  HISDB_DAY_RECORDS = 20031001, HISDB_TREND = 20031002, HISDB_TICK = 20031003,
  HISDB_TICK16 = 20031004, HISDB_SMALL = 20031006,
};
constexpr int HISDB_VERSION = 2003;

struct HisDbHeader {
  int nKind;
  int nStamp;           // seconds since 1970 when made
  int nVersion;
  int nDayCount;
  WORD wRecordSize;
  WORD wIndexEntrySize;
  int nCapacity;
};
static_assert(sizeof(HisDbHeader) == 24);

struct HisDbIndexEntry {
  int nReserved;
  int nDate;
  int nDataOffset;
  WORD wRecordCount;
  WORD wRecordSpace;
};
static_assert(sizeof(HisDbIndexEntry) == 16);
constexpr int HISDB_DAY_HEAD_SIZE = 124;

// Large-order file "OTHER\901.MSS".
constexpr int MASS_FILE_MAGIC = 20031005;
struct MassFileHeader {
  int nMagic;
  int nDate;
  int nVersion;         // HISDB_VERSION
  int nZero;
};
static_assert(sizeof(MassFileHeader) == 16);

struct MassRecord {
  int nValue0;
  CodeInfo code;        // its market type selects the file
  int nValue12;
  int nValue16;
  int nValue20;
};
static_assert(sizeof(MassRecord) == 24);

// History packages: ".kvt" (also the data generation's result) and ".dad".
constexpr int KVT_MAGIC = 12344321;
constexpr int PACKAGE_BLOCK_MARK = -1;

struct KvtFileHeader {
  int nMagic;
  BYTE unused[12];
};
static_assert(sizeof(KvtFileHeader) == 16);

struct KvtBlockHead {
  int nMark;            // -1
  CodeInfo code;
  BYTE unused[12];
  int nLength;          // low 16 bits: record bytes that follow
};
static_assert(sizeof(KvtBlockHead) == 28);

struct KvtRecord {
  int nTime;
  int nOpen;
  int nHigh;
  int nLow;
  int nClose;
  int nAmount;
  int nVolume;
  SHORT nUnused;
};
static_assert(sizeof(KvtRecord) == 30);

struct DadBlockHead {
  int nMark;            // -1
  char szCode[8];       // "SH600000", "SZ0001  "
  BYTE unused[20];
};
static_assert(sizeof(DadBlockHead) == 32);

struct DadRecord {
  int nTime;            // seconds since 1970
  float fOpen;
  float fHigh;
  float fLow;
  float fClose;
  float fVolume;
  int nAmount;          // int32 for a domestic index, else the bits of a float
  int nUnused;
};
static_assert(sizeof(DadRecord) == 32);

// Finance statement package "hisfinance.dat".
constexpr int FINANCE_PACKAGE_TYPE = 20040401;
constexpr int FINANCE_PACKAGE_VERSION = 2;
struct FinancePackageHead {
  int nFileType;
  int nUnused1;
  int nFileVersion;
  int nUnused2;
};
static_assert(sizeof(FinancePackageHead) == 16);

#pragma pack(pop)
