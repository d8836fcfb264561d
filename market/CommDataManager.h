#pragma once
// The connection sites of a window, one per connection class, and the routing of every
// transport notice of their links to the page frame's socket-callback interface.
#include <map>
#include <vector>

#include "market/CommThreadData.h"

// Where a transport notice goes after the connection manager took its part: nowhere (a link
// command, a notice of another thread or without data; the result is the manager's), to the
// endpoint's connection handler, to its information handler, or to both in that order (a
// sender without a link here).
enum class CommNoticeRoute { Done, Comm, Info, Both };

using CommSiteMap = std::map<WORD, CommThreadData*>;

class CCommDataManager {
public:
  CCommDataManager();
  virtual ~CCommDataManager();
  // Takes the manager's part of a notice (link commands, the relay's logins, closed sites, saved
  // server records) and says where it goes on; *notice is the notice, *result the answer when
  // it goes nowhere.
  CommNoticeRoute RouteNotice(WPARAM wParam, LPARAM lParam, CommNotice** notice, LRESULT* result);

  int CreateSites(HWND window, int unused, BOOL quotes, BOOL info, BOOL futures, BOOL forex, BOOL hongKong,
                  BOOL outer, BOOL relay, const ProxyEntry* proxy);
  int AddSite(int commClass, HWND window, int loginType, WORD dependency, const ProxyEntry* proxy);
  CCommLink* GetSiteLink(int commClass, CommThreadData** site = nullptr);
  CCommLink* GetConnectedLink(int commClass, CommThreadData** site = nullptr);
  CCommLink* FindLinkByHandle(int handle, int* commClass = nullptr, CommThreadData** site = nullptr);
  CCommLink* FindLinkByAnswerType(int loginType, CommThreadData** site);
  CommThreadData* FindSite(WORD commClass);
  int IsClassReady(int handle);
  int GetSiteStateByte(int commClass);
  int CountSites(int* others);
  int FindDisconnectedFlagged();
  int ConnectSite(int commClass, BOOL ignoreDependency, int unused, const ProxyEntry* proxy, WORD options);
  void Reconnect(int commClass, LPCSTR serverName);
  void EnableReconnect(BOOL on, int key, BOOL keyIsLoginType);
  void RemoveSite(CommThreadData* site);
  void FreeSites();
  void GetConnectStatusText(CString& text);
  // The connection menu as a new popup: per site a toggle item, or a submenu of its class's
  // servers; with commands also "断开所有" (100), "通讯设置..." (110) and "全部重新连接..." (200).
  // Returns the number of connected sites.
  int BuildConnectMenu(CMenu* menu, BOOL withCommands);
  // One item per server of the class, id (0x1000 + 16 × index) | class; the current one checked
  // and followed by the suffix. Returns the number of servers.
  int BuildServerMenu(CMenu* menu, int commClass, LPCSTR currentName, LPCSTR suffix);
  // The site commands of the connection menu: a class id toggles its site, a server id switches
  // to that server, 100 disconnects every site. FALSE for ids that belong to the frames.
  BOOL OnConnectMenuCommand(UINT id);
  // The server name of the link that owns a handle; empty when none.
  CString GetServerNameOfHandle(int handle);

  BOOL IsRelay() const { return m_byRelay != 0; }
  BOOL TimersOnCreate() const { return m_byTimersOnCreate != 0; }
  BOOL IsProcessWide() const;
  BOOL HasSiteCount(int n) const { return (int)m_sites.size() == n; }
  int GetTimersOnCreate() const { return (signed char)m_byTimersOnCreate; }
  void SetTimersOnCreate(BOOL on) { m_byTimersOnCreate = on ? 1 : 0; }
  void SetSpareByte(int value) { m_bySpare = (BYTE)value; }

  BYTE m_byStatusTip;

private:
  CommSiteMap m_sites;
  std::vector<CommThreadData*> m_spareSites;
  CString m_strText;
  BYTE m_byRelay;
  BYTE m_byTimersOnCreate;
  BYTE m_bySpare;
  DWORD m_dwThread;
};

CCommDataManager& GetCommDataManager();
// The process-wide site-common record the sites read their switches from.
SiteCommonRecord& GetSiteCommonRecord();
// The class whose connection serves downloads and service requests: 1 when the record cannot be
// read, 0 when "Communication.ini" does not exist.
int GetDataServerClass();
// The site the map holds for the class, else the given one stored under it. A given site that is
// not stored is destroyed when asked.
CommThreadData* AddSiteIfAbsent(CommSiteMap& sites, int commClass, CommThreadData* site, BOOL destroy);
