#pragma once
// The information station: serves a data tree's information to the terminal's information
// connection as an information server does. Lists and item texts come from the tree's information
// folder (what makesample writes), attachments from the "attach" folder beside a column's list,
// and the newest item of the news columns is pushed as an information message on request. It
// speaks the transport's framing on a loopback port (companions::QuoteServer) and answers the
// information class's login. A process runs one station; the tree is the station's own.
#include "companions/QuoteServer/QuoteServer.h"
#include "info/browse/tools/StationItems.h"
#include "info/browse/tools/StationWeb.h"

#include <cstdint>
#include <string>
#include <vector>

// Makes the loopback station at `port` the information server of a "Communication.ini" (a Windows
// path): a server record of that name, the current server of the information class. FALSE when
// the file cannot be written.
int PointInfoAtStation(const char* iniPath, int port, const char* serverName = "资讯主站");

class CInfoStation {
 public:
  using Packet = companions::QuoteServer::Packet;
  // The largest attachment the station sends; larger files are not offered.
  static constexpr size_t kMaxAttachment = 8 * 1024 * 1024;

  CInfoStation() = default;
  CInfoStation(const CInfoStation&) = delete;
  CInfoStation& operator=(const CInfoStation&) = delete;

  // Points the process at the data tree (a program folder); false without code lists.
  static bool LoadTree(const std::string& linuxFolder);
  int Start(int port);
  void Stop() { m_server.Stop(); }
  int Port() const { return m_server.Port(); }
  companions::QuoteServer& Server() { return m_server; }
  // The question service, the ticker's and commentary pushes and published items.
  CStationWeb& Web() { return m_web; }
  // Items published to the station, with their states and attachments.
  CStationItems& Items() { return m_items; }

  // The answers to one request packet.
  std::vector<Packet> Answer(const Packet& request);
  // The message that announces the newest item of the news columns (0x0906); empty when the tree
  // has none.
  static Packet BuildPromptPush();
  // Sends it to every logged-in connection; the number of connections.
  int PushPrompt();

 private:
  static Packet ServeAttachment(const uint8_t* request, size_t length);
  companions::QuoteServer m_server;
  CStationWeb m_web;
  CStationItems m_items;
};
