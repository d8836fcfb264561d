// "Communication.ini" whole: the site settings, every server record of every connection class,
// the proxies and the key-list servers, read as the connection manager reads them at start.
#include <cstdint>

#include "foundation/ProgramPaths.h"
#include "fuzz/FuzzSupport.h"
#include "market/CommSiteSettings.h"
#include "market/Packets.h"

// Inputs over 65536 bytes end the run before anything is written; one of exactly that size is
// still read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  CreateDirectory((fuzz::FolderWindows() + "Setting").c_str(), nullptr);
  const std::string path = fuzz::WriteInput("Setting/Communication.ini", data, size);
  CCommSiteSettings settings;
  SiteCommonRecord common{};
  settings.ReadSiteCommon(&common, path.c_str());
  const int kClasses[] = {COMM_CLASS_QUOTES,   COMM_CLASS_FUTURES, COMM_CLASS_INFO,    COMM_CLASS_FOREX,
                          COMM_CLASS_HONGKONG, COMM_CLASS_OUTER,   COMM_CLASS_TRADING, 20};
  for (int commClass : kClasses) {
    CStringArray servers;
    settings.ListClassServers(servers, commClass, path.c_str());
    // The cap of 16 bounds the work for each class, however many servers the input lists.
    for (INT_PTR i = 0; i < servers.GetSize() && i < 16; ++i) {
      ServerRecord record{};
      settings.ReadServerRecord(servers[i], &record, commClass, path.c_str());
    }
    ConnectParams params{};
    // Each class gets its own copy, so whatever the call writes through this pointer cannot carry
    // over to the next class.
    SiteCommonRecord site = common;
    settings.FillConnectParams(&params, commClass, &site, path.c_str());
    ServerRecord next{};
    // The search starts from the first listed server, or from an empty name if the class lists
    // none. The cast gives both branches one pointer type.
    settings.SelectNextServer(servers.GetSize() ? (LPCSTR)servers[0] : "", &next, commClass, path.c_str());
  }
  CStringArray proxies;
  settings.ListProxySections(proxies, path.c_str());
  for (INT_PTR i = 0; i < proxies.GetSize() && i < 16; ++i) {
    ProxyEntry entry{};
    settings.ReadProxyRecord(proxies[i], &entry, path.c_str());
  }
  return 0;
}
