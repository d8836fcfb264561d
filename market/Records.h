#pragma once
// Records the market tables share with files and the quote server: packed, little-endian, each
// checked for its size.
#include "foundation/CodeInfo.h"

class CArchive;

#pragma pack(push, 1)

// One trading session in minutes after midnight; -1 in both when the slot is not used.
struct TradingSession {
  SHORT nOpen;
  SHORT nClose;
};
static_assert(sizeof(TradingSession) == 4);

// One stock type of a market (A shares, B shares, funds ...), inside MarketInfo.
struct StockTypeInfo {
  char szName[20];      // empty entry when the first byte is 0
  WORD wType;           // market type plus kind
  SHORT nCount;         // stocks of this type
  SHORT nFirst;         // first stock of the type in the market's stock array
  SHORT nPriceUnit;     // stored price = real price * unit; 0 reads as 1
  SHORT nDayMinutes;    // trading minutes of a day
  SHORT nCurMinute;     // minute index the market has reached
  TradingSession sessions[11];
  SHORT nReserved;
  SHORT nDecimals;      // 0 or below: the default rule
};
static_assert(sizeof(StockTypeInfo) == 80);

constexpr int MAX_STOCK_TYPES = 60;

// The per-market block: the same bytes in memory, in InitDat files and (its head) on the wire.
struct MarketInfo {
  char szName[20];
  WORD wType;
  DWORD dwCheck;        // check value of the code list as the server gave it
  int nDate;            // trading date YYYYMMDD
  SHORT nTypeCount;
  StockTypeInfo types[MAX_STOCK_TYPES];
  char szDisplayNames[MAX_STOCK_TYPES][20];
  int nMenuIds[MAX_STOCK_TYPES];
};
static_assert(sizeof(MarketInfo) == 6272);
static_assert(offsetof(MarketInfo, types) == 32);
static_assert(offsetof(MarketInfo, szDisplayNames) == 4832);
static_assert(offsetof(MarketInfo, nMenuIds) == 6032);

// Class tags of the stock records; files carry them but readers ignore them.
enum : DWORD { STOCKINFO_TAG = 0x4B545331, SECTORSTOCKINFO_TAG = 0x4B545332 };

// A stock of a market; the record of InitDat files.
class CStockInfo {
 public:
  CStockInfo() : m_dwClassTag(STOCKINFO_TAG), m_code{}, m_szName{}, m_szPinyin{}, m_nPrevClose(0), m_nAvgVolume(0) {}

  // Display name: the long name of a sector index, else the name without surrounding blanks.
  CString GetName() const;
  void CopyFrom(const CStockInfo* other);
  void Serialize(CArchive& ar);
  BOOL IsSector() const { return m_dwClassTag == SECTORSTOCKINFO_TAG; }
  CString GetCode() const;
  // The first 16 characters of the pinyin key.
  CString GetPinyinKey() const;

  DWORD m_dwClassTag;
  CodeInfo m_code;
  char m_szName[16];
  char m_szPinyin[16];
  int m_nPrevClose;     // price units
  int m_nAvgVolume;     // divisor of the volume ratio

 protected:
  explicit CStockInfo(DWORD tag) : m_dwClassTag(tag), m_code{}, m_szName{}, m_szPinyin{}, m_nPrevClose(0), m_nAvgVolume(0) {}
};
static_assert(sizeof(CStockInfo) == 52);

// Position of a keyword in the stock's code, name or pinyin key (in that order); -1 when absent.
int MatchStockKeyword(const CStockInfo* stock, LPCSTR keyword);
// True when the stock's market is in the process-wide list of markets to free.
BOOL IsStockInListedMarkets(const CStockInfo* stock);

// Records of the sector-index market 0x1400 carry a long name.
class CSectorStockInfo : public CStockInfo {
 public:
  CSectorStockInfo() : CStockInfo(SECTORSTOCKINFO_TAG), m_szLongName{} {}
  char m_szLongName[32];
};
static_assert(sizeof(CSectorStockInfo) == 84);

// A market as the server sends it at login; the stock types and the stock records follow.
struct ServerMarketHead {
  char szName[20];
  WORD wType;
  SHORT nTypeCount;
  int nDate;
  DWORD dwCheck;
};
static_assert(sizeof(ServerMarketHead) == 32);

// A stock as the server sends it after its market's stock types.
struct ServerStockRecord {
  char szName[16];
  CodeInfo code;
  int nPrevClose;
  int nAvgVolume;
};
static_assert(sizeof(ServerStockRecord) == 32);

// Head of every request and answer.
struct RequestHead {
  WORD wType;           // bits 8-12: category of the type
  BYTE bySerial;
  BYTE byFlags;         // bits 2-4: connection class; bits 0-1 belong to the type
  DWORD dwRequester;    // requester id, echoed by the answer
  CodeInfo code;        // market word 0: no code here
};
static_assert(sizeof(RequestHead) == 16);

// A request: the head, a count of 8-byte units (negative: a body of its own) and the units.
struct RequestHeader {
  RequestHead head;
  SHORT nCount;
  WORD wTypeWord;       // meaning belongs to the request type
};
static_assert(sizeof(RequestHeader) == 20);

// Several packets as one (type 0x8FFE); n part lengths (int16) and the parts follow.
struct BundleHead {
  WORD wType;
  BYTE byZero;
  BYTE byClassBits;     // plain form only
  BYTE reserved[12];
  SHORT nParts;
};
static_assert(sizeof(BundleHead) == 18);

// Envelope of a part in the timed bundle form.
struct BundleEnvelope {
  WORD wType;           // 0x0904
  WORD wZero;
  int nLength;          // the packet's length
  DWORD dwTick;         // milliseconds when built
  DWORD dwZero;
};
static_assert(sizeof(BundleEnvelope) == 16);

// An answer whose body is one zlib stream (type 0x8001).
struct CompressedAnswerHead {
  WORD wType;
  WORD wUnused;
  int nCompressed;
  int nUnpacked;
};
static_assert(sizeof(CompressedAnswerHead) == 12);

// One historical finance report of a stock.
struct FinanceRecord {
  char szCode[6];
  int nDate;            // report date, field 50118
  BYTE unused[4];
  float fields[118];    // fields 50000..50117
};
static_assert(sizeof(FinanceRecord) == 486);

// The current-finance block of a code, in memory.
struct CurrentFinance {
  int nTag;             // 1 when read from the file
  float f[39];
};
static_assert(sizeof(CurrentFinance) == 160);

// A record of "curfinance.fin" after its 8-byte head.
struct CurrentFinanceFileRecord {
  DWORD dwZero;
  char szCode[6];
  float f[39];
};
static_assert(sizeof(CurrentFinanceFileRecord) == 166);

// Head of a code's block in the ex-rights file; events follow until -1.
struct ExRightsBlockHead {
  WORD wZero;
  char szCode[6];
  BYTE zero[8];
};
static_assert(sizeof(ExRightsBlockHead) == 16);

// An event of the ex-rights file.
struct ExRightsFileEvent {
  int nTime;            // seconds since 1970 UTC, read as a local date
  float fBonus;
  float fRights;
  float fPrice;
  float fCash;
};
static_assert(sizeof(ExRightsFileEvent) == 20);

// An ex-rights event in memory.
struct ExRightsItem {
  BYTE byKind;          // 1 for events read from the file
  int nDay;             // YYYYMMDD
  float fFactor;        // bonus + rights + 1
  float fCashTerm;      // price * rights - cash
  float fBonus;
  float fRights;
  float fPrice;
  float fCash;
};
static_assert(sizeof(ExRightsItem) == 29);

// Head of the local store's code-indexed files ("hkstatic.dat", "*.fen").
struct CodeIndexHead {
  int nMagic;           // 12344321
  int nValue1;          // "*.fen": the trading date
  int nValue2;
  int nEntries;
};
static_assert(sizeof(CodeIndexHead) == 16);
constexpr int CODE_INDEX_MAGIC = 12344321;

// An entry of a code-indexed file's index.
struct CodeIndexEntry {
  CodeInfo code;
  int nOffset;
  int nSize;
};
static_assert(sizeof(CodeIndexEntry) == 16);

// Quote values of one stock as the field-value lookups read them (memory only).
struct QuoteLevel {
  int nPrice;
  DWORD dwVolume;
};
struct StockQuoteRecord {
  CStockInfo stock;
  int nMinute;
  DWORD dwCurVolume;
  DWORD dwInnerVolume;
  DWORD dwOuterVolume;
  int further[2];
  int nOpen, nHigh, nLow, nLast;
  DWORD dwVolume;
  float fAmount;
  QuoteLevel bids[5];
  QuoteLevel asks[5];
  int nHandSize;
  int nFurther;
  double dShares;
  double dEarnings;
  int nDayMinutes;

  void Init();
  BOOL IsEmpty() const { return nLast == 0 && stock.m_nPrevClose == 0; }
};
static_assert(sizeof(StockQuoteRecord) == 208);

#pragma pack(pop)

// Offsets of the hand-size fields in the realtime record of a quote answer.
constexpr int REALTIME_CONTRACT_HAND_OFFSET = 68;
constexpr int REALTIME_INDEX_HAND_OFFSET = 76;
constexpr int REALTIME_STOCK_HAND_OFFSET = 104;

// InitDat code-list files: version, the market block, the record count, the records.
constexpr int CODELIST_VERSION = 1000;
constexpr int CODELIST_RECORDS_OFFSET = 4 + sizeof(MarketInfo) + 4;
