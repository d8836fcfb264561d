#pragma once
// A broker main station for trying the information-service client: the quote station of a data
// tree, plus the broker's service on the same connection (text requests of type 0x0C0A with their
// envelope: login, user record, service tree, reservations), server stock pools (0x0408),
// attachments (0x0507), pushed information items (0x0906), and the research-report web site over
// HTTP on a second loopback port. Accounts, pools, reports and attachments come from the tree's
// "Service" folder (makesample writes one); no account or password is built in.
#include "companions/QuoteServer/LoopbackHttp.h"
#include "localdata/QuoteStation.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CServiceStation {
 public:
  using Packet = std::vector<uint8_t>;
  explicit CServiceStation(const std::string& treeFolder);
  ~CServiceStation();

  // Quote port and HTTP port (0: free ones); false when either cannot listen.
  bool Start(int port, int httpPort);
  void Stop();
  int Port() { return m_quotes.Port(); }
  int HttpPort() const { return m_httpPort; }
  CQuoteStation& Quotes() { return m_quotes; }

  // The next pushed item of the tree to every logged-in connection; the number sent.
  int PushInfoItem();
  // Service logins accepted and refused so far, and reservations taken.
  int Logins() const { return m_logins; }
  int Refusals() const { return m_refusals; }
  int Reservations() const { return m_reservations; }

  // Answer builders, public for the tests of the client.
  static Packet ServiceAnswer(const uint8_t* request, int16_t function, const std::string& text, int error);
  static std::string TableText(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows);

 private:
  std::vector<Packet> Answer(int connection, const Packet& request);
  std::vector<Packet> AnswerService(int connection, const Packet& request);
  Packet AnswerStockPool(const Packet& request);
  Packet AnswerAttachment(const Packet& request);
  std::string Read(const std::string& relative) const;
  std::string IniValue(const std::string& file, const std::string& section, const std::string& key) const;
  std::vector<std::pair<std::string, std::string>> IniSection(const std::string& file, const std::string& section) const;
  std::string HttpBody(const std::string& target, int* status) const;

  std::string m_tree;
  CQuoteStation m_quotes;
  std::mutex m_lock;
  std::set<int> m_announced;           // connections told that the service is there
  std::set<int> m_serviceUsers;         // connections logged in to the service
  std::map<int, std::string> m_userOf;  // connection -> user number
  std::atomic<int> m_logins{0}, m_refusals{0}, m_reservations{0};
  int m_nextPush = 0;
  companions::LoopbackHttp m_http;
  int m_httpPort = 0;
};
