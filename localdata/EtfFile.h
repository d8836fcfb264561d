#pragma once
// An ETF's day of extra lines ("ETF\<code>.etf" in its market folder): per trading minute the
// fund's and the basket's five bid and ask prices, their automatic prices, the IOPV and two cost
// lines, beside the volumes of the basket's five levels. The store answers the ETF line requests
// (0x0306, 0x0308) and the ETF quote (0x0307) from it; the price and volume lines and the fund's
// own levels come from the market intraday cache, so they follow the quote station's walk.
#include <cstddef>
#include <vector>

#include "localdata/Records.h"

// Line ids of the ETF requests: 0 price, 1 volume, 2-6 fund bids, 7-11 fund asks, 12-16 basket
// bids, 17-21 basket asks, 22-25 automatic prices, 26 IOPV, 27-28 cost lines.
constexpr int ETF_FILE_LINES = 29;
constexpr int ETF_FILE_MAGIC = 0x31465445;  // "ETF1"
constexpr int ETF_MAX_POINTS = 1024;

#pragma pack(push, 1)
// Head of the file; the lines follow, each `nPoints` int32 in the price unit, in id order.
struct EtfFileHead {
  int nMagic;
  int nDate;
  SHORT nPoints;
  SHORT nLines;
  int basketBidVolumes[5];
  int basketAskVolumes[5];
};
static_assert(sizeof(EtfFileHead) == 52);

// The ETF quote answer (0x0307): the request's head, the fund's trade block, its own quote block,
// the basket's five bid and ask levels and the IOPV. Its prices are float yuan (the terminal takes
// them times 1000, the thousandths ETF prices are kept in).
struct EtfQuoteAnswer {
  RequestHead head;
  BYTE trade[24];
  float fOpen, fHigh, fLow, fNew;
  DWORD dwVolume;
  float fAmount;
  int ownLevels[20];    // five bid (price as float yuan, volume) pairs, then five ask pairs
  SHORT nHand;
  SHORT nZero;
  int nExtra;
  int basketBids[10];   // (price as float yuan, volume) pairs from the best
  int basketAsks[10];
  BYTE reserved[32];
  float fIopv;
  BYTE rest[36];
};
static_assert(sizeof(EtfQuoteAnswer) == 304);
static_assert(offsetof(EtfQuoteAnswer, basketBids) == 152);
static_assert(offsetof(EtfQuoteAnswer, basketAsks) == 192);
static_assert(offsetof(EtfQuoteAnswer, fIopv) == 264);
#pragma pack(pop)

struct EtfDayLines {
  EtfFileHead head{};
  std::vector<int> values;  // nLines x nPoints
  const int* Line(int id) const {
    return id >= 0 && id < head.nLines ? values.data() + (size_t)id * head.nPoints : nullptr;
  }
};

CString GetEtfFileName(const CodeInfo& code);
// Written whole; FALSE for a head that does not match the values.
BOOL WriteEtfFile(const CodeInfo& code, const EtfDayLines& lines);
// FALSE for a missing file, or one whose head or length is not that of an ETF day (left on disk).
BOOL ReadEtfFile(const CodeInfo& code, EtfDayLines* out);

// The line ids an ETF line request asks for, in its order, each once: mode 1 (0x0306) two fixed
// ids then the listed ones, mode 0 (0x0308) four shown ids; only as far as the bytes go.
std::vector<SHORT> ReadEtfLineIds(const BYTE* data, int received);
// The answer to an ETF line request from the day's lines, the price and volume lines from the
// day's minute points when given; empty when there is nothing to answer.
std::vector<BYTE> BuildEtfLineAnswer(const RequestHead* request, int length, const EtfDayLines& lines,
                                     const TrendPoint* points, int pointCount);
// The answer to an ETF quote request: the fund's trade block and quote part as the intraday cache
// keeps them (`payload`), the basket's levels and the IOPV from the lines' last minute.
std::vector<BYTE> BuildEtfQuoteAnswer(const RequestHead* request, const BYTE* payload, const EtfDayLines& lines);
