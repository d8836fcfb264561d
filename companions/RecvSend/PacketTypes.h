#pragma once
// Packet types of the server protocol: the 16-bit word at offset 0 of every request and answer.
// The transport reads a few of them to fold re-sent state; the terminal, the local store and the
// quote station speak them all. One name per type: a request and its answer share it.
#include <cstdint>

enum PacketType : uint16_t {
  PACKET_INIT = 0x0101,             // a page frame's initialisation data
  PACKET_QUOTES = 0x0201,           // real-time quotes of listed stocks (16-bit count)
  PACKET_FIELD_QUOTES = 0x0202,     // chosen fields (two masks) of listed stocks or of a sector
  PACKET_SORTED_PAGE = 0x0203,      // one sorted page of a report
  PACKET_RANKING = 0x0205,          // a ranking file
  PACKET_SITE_TIMER = 0x0206,       // the site's timer and switches
  PACKET_TREND = 0x0301,            // a stock's minutes of the day
  PACKET_OVERLAY_TREND = 0x0302,    // the minutes of an overlay stock of the intraday page
  PACKET_BUY_SELL_FORCE = 0x0303,   // buy and sell force of the day's minutes
  PACKET_TREND_DAY = 0x0304,        // a stock's minutes of a past day, or of several days
  PACKET_TREND_TICKS = 0x0305,      // the day's ticks of the intraday page's tick style
  PACKET_ETF_TREND = 0x0306,        // the ETF line's minutes
  PACKET_ETF_TREND2 = 0x0308,       // the ETF line's minutes, second field set
  PACKET_ETF_QUOTE = 0x0307,        // an ETF's own and its basket's five levels, and its IOPV
  PACKET_LEAD_TREND_DAY = 0x0309,   // PACKET_TREND_DAY of the two leading indices
  PACKET_KLINE_BARS = 0x0400,       // K-line bars in the layout of 0x0402, answered unasked
  PACKET_KLINE = 0x0402,            // K-line bars of a period
  PACKET_SERVER_CONFIG = 0x0405,
  PACKET_STOCK_POOL = 0x0408,       // a sector file of the server's stock pool
  PACKET_KLINE_FROM = 0x0409,       // K-line bars with the position of the first among all
  PACKET_FILE = 0x0505,             // a file of the server's settings folder
  PACKET_TEXT_REQUEST = 0x0506,     // a text request of the information service
  PACKET_STATISTICS = 0x0509,
  PACKET_TICKS = 0x0601,
  PACKET_OPEN_INTEREST = 0x060B,    // the open interest of a future's minutes
  PACKET_INDEX_TREND = 0x0703,      // an index's minutes with its breadth
  PACKET_FUNCTION_FILE = 0x0708,
  PACKET_FINANCE_UPDATE = 0x0801,   // current finance values since a date
  PACKET_FINANCE = 0x0802,
  PACKET_NAMED_ARCHIVE = 0x0808,
  PACKET_LARGE_ORDERS = 0x0901,
  PACKET_TIMED_ENVELOPE = 0x0904,   // a request wrapped with its send time
  PACKET_QUOTE_PUSH = 0x0A01,       // real-time records pushed unasked (32-bit count)
  PACKET_INDEX_QUOTES = 0x0A02,     // the index quotes of the status strip
  PACKET_WATCH_LIST = 0x0A03,
  PACKET_BROKER_QUEUE = 0x0A05,
  PACKET_TICK_PUSH = 0x0A06,        // ticks pushed unasked
  PACKET_LIVE_COMMENTARY = 0x0A08,  // the floating commentary window's contents
  PACKET_LOCAL_STORE = 0x0C11,      // a request the local store answers from its files
  PACKET_COMPRESSED = 0x8001,
  PACKET_BUNDLE = 0x8FFE,           // several requests in one send
};
