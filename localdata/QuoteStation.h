#pragma once
// A quote station for trying the terminal without a real one: it speaks the transport's framing
// on a loopback port (companions::QuoteServer), answers every request from the local store of its
// own data tree, answers the initialisation request with the markets of the tree, and pushes
// changing quotes: the prices of a deterministic random walk are written into the tree's intraday
// cache (the day's last quotes), and every quote request and sorted page a connection asked for
// is answered again, per requester. The market tables and the store are the process's, so a
// process runs one station and nothing else that changes them; the tree is the station's own.
#include "companions/QuoteServer/QuoteServer.h"
#include "foundation/CodeInfo.h"
#include "localdata/StationLoad.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Makes the loopback station at `port` the quotes server of a "Communication.ini" (a Windows path):
// a server record of that name, the current server of the quotes class, automatic connection on.
// The file's other servers and settings stay. FALSE when the file cannot be written.
int PointQuotesAtStation(const char* iniPath, int port, const char* serverName = "行情主站");

class CQuoteStation {
 public:
  using Packet = companions::QuoteServer::Packet;

  // Bounds on what a connection may leave with the station.
  static constexpr int kMaxSubscriptions = 16;   // requests (requester and type) per connection
  static constexpr int kMaxSubscribedCodes = 2048;

  explicit CQuoteStation(uint32_t seed = 1);
  ~CQuoteStation();
  CQuoteStation(const CQuoteStation&) = delete;
  CQuoteStation& operator=(const CQuoteStation&) = delete;

  // Points the process at the data tree (a program folder holding "InitDat" code lists) and reads
  // its markets; false when it holds none.
  static bool LoadTree(const std::string& linuxFolder);
  // Reads the walk's starting quotes from the markets now loaded; the number of stocks walked.
  int PrepareWalk();

  // Listens on 127.0.0.1 (port 0: a free one); the port, 0 on failure.
  int Start(int port);
  void Stop();
  int Port() const { return m_server.Port(); }
  companions::QuoteServer& Server() { return m_server; }

  // The answers to one request packet (or bundle) of a connection; records its quote requests.
  std::vector<Packet> Answer(int connection, const Packet& request);
  // One step of the walk, then every recorded quote request and sorted page is answered again to
  // its connection, and the stocks of its code list that those answers left out are pushed.
  // The number of answers sent.
  int PushTick();
  // Sends the answers of the last tick once more to the connections that are still logged in; the
  // number sent. A flood repeats them between steps of the walk, whose every step costs the whole
  // market's worth of work.
  int PushAgain();
  // The initial packet of every market of the quotes class; origin 1 when pushed unasked.
  Packet BuildInitialPacket(uint16_t origin) const;

  // The station's notice (the tree's "Setting/Notice.cfg", else its own) and the answer that
  // carries it to a "Notice.cfg" file request.
  static std::string NoticeText();
  static Packet BuildNoticeAnswer(const uint8_t* request, const std::string& text);
  // Sends the notice unasked to every logged-in connection; the number sent.
  int PushNotice();

  // The station's own load samples, which answer the load-report request.
  CStationLoad& Load() { return m_load; }

  // The walk's latest price of a stock, 0 when it is not walked.
  int LatestPrice(const CodeInfo& code) const;

 private:
  struct Walk {
    int open, high, low, last, prevClose;
    uint32_t volume;
    uint32_t current;  // the last trade's volume (现手)
    float amount;
    int unit;
    int step;  // a price step: a hundredth of the unit, or the last shown digit when coarser
    bool sector = false;  // a sector index: it follows its members rather than walking
    // Its market has closed (the record's last trade is at the day's end): the price still walks,
    // so pages have pushes to follow, but no trade is made, as none is after the close.
    bool closed = false;
    // A market whose minute points carry each minute's own volume: the last minute's as the walk
    // found it, and the day's volume then.
    bool perMinute = false;
    uint32_t minuteVolume = 0, startVolume = 0;
  };
  // A sector index moves with its members: their latest prices weighted by their circulating
  // shares over the weighted base closes, times 100000, as its definition file gives them.
  struct SectorWalk {
    uint64_t index;
    std::vector<std::pair<uint64_t, double>> members;  // member, circulating shares
    double weight;                                     // the sum of shares x base close
  };
  using Key = uint64_t;
  static Key KeyOf(const CodeInfo& code);
  uint32_t NextRandom();
  void Subscribe(int connection, const uint8_t* packet, size_t length);
  static bool StoreWalk(const CodeInfo& code, const Walk& w);
  // With a connection to stream to, the download answers (0x0403) go out on it one by one as they
  // are made, their bytes counted in *streamed, instead of joining the answers returned.
  std::vector<Packet> Serve(const Packet& request, int streamTo = -1, size_t* streamed = nullptr);
  // Appends a user's feedback text to "Feedback.txt" of the tree; false for a damaged request.
  bool KeepFeedback(const uint8_t* request, size_t length);
  // The answer to a current-finance request (0x0801): a CodeInfo and 160 bytes of values a stock.
  static Packet BuildFinanceAnswer(const uint8_t* request);
  // A password change (0x010C: user, old and new password as scrambled text, 64 bytes each from
  // offset 20): the answer's text at offset 24 says whether the password changed.
  Packet ChangePassword(const uint8_t* request, size_t length);
  std::map<std::string, std::string> m_passwords;  // user -> password, once changed here

  CStationLoad m_load;  // before the server: its threads count into it until they stop
  companions::QuoteServer m_server;
  // Adds the load-report answer to a request that asks for it, and counts the request's load.
  void AddLoadReport(const Packet& request, std::vector<Packet>& answers, size_t streamed = 0);
  bool m_initialSet = false;  // the pushed markets are given to the server once
  mutable std::mutex m_lock;  // the market tables, the store and the walk
  std::vector<std::pair<int, Packet>> m_lastPush;  // connection and answer of the last tick
  uint32_t m_random;
  std::map<Key, Walk> m_walk;
  std::vector<Key> m_order;
  std::vector<SectorWalk> m_sectors;
  // Reads the definitions of the sector indices walked; called with the walk filled.
  void PrepareSectors();
  void StepSectors();
  // The answers of a connection's recorded requests, and the push of a quote request's stocks,
  // appended to `out`.
  // A recorded request: the last of its requester and type, and when it was last renewed.
  struct Subscription {
    uint64_t renewed = 0;
    Packet request;
  };
  // Requester and request type: one requester (the frame's, 0, asks for the status strip's indices
  // and for the alarm list's stocks alike) keeps a request of each type.
  using SubscriptionKey = uint64_t;
  void PushSubscriptions(int connection, const std::map<SubscriptionKey, Subscription>& requests,
                         std::vector<std::pair<int, Packet>>& out);
  void PushQuotes(int connection, const Packet& quotes, std::vector<std::pair<int, Packet>>& out);
  // connection -> requester and type -> the last such request
  std::map<int, std::map<SubscriptionKey, Subscription>> m_subscriptions;
  uint64_t m_nRenewals = 0;
  // connection -> the codes of its latest code list (0x0A01 requests that name stocks): the
  // stocks whose real-time records it keeps. A list without codes leaves the last one.
  std::map<int, std::vector<CodeInfo>> m_pushLists;
};
