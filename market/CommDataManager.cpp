/*
 * Owns one CommThreadData per connection class, connects and drops their links, routes transport
 * notices to the right receiver and builds the connection menus. CreateSites fills m_sites,
 * ConnectSite and Reconnect act on a site's link, and RouteNotice finds the site from the sender's
 * handle and updates its state. Sites taken out of use wait in m_spareSites until FreeSites. Only
 * the instance returned by GetCommDataManager writes the class tables, and link parameters are
 * filled from the shared site-common record.
 */
#include "market/CommDataManager.h"

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "market/ClassTables.h"
#include "market/CommSiteSettings.h"

namespace {
CCommDataManager* g_processWide = nullptr;
}  // namespace

CCommDataManager& GetCommDataManager() {
  // Built on first use, and the constructor records the current thread for RouteNotice. The first
  // call must therefore come from the thread that will handle the notices.
  static CCommDataManager manager;
  g_processWide = &manager;
  return manager;
}

SiteCommonRecord& GetSiteCommonRecord() {
  static SiteCommonRecord record{};
  return record;
}

int GetDataServerClass() {
  const CString path = GetCommunicationIniPath();
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 0;
  SiteCommonRecord record{};
  CCommSiteSettings settings;
  if (!settings.ReadSiteCommon(&record, path)) return 1;
  BYTE sum = 0;
  for (BYTE b : record.byDataServer) sum = (BYTE)(sum + b);
  // Gives 0 without an ini file and 1 when the record cannot be read. Otherwise it is a byte sum
  // that wraps at 256: entries of 200 and 100 give 44.
  return sum;
}

CommThreadData* AddSiteIfAbsent(CommSiteMap& sites, int commClass, CommThreadData* site, BOOL destroy) {
  auto it = sites.find((WORD)commClass);
  if (it == sites.end()) return sites[(WORD)commClass] = site;
  // The site already in the map wins. With destroy set, the one passed in is deleted unless it is
  // that same object, so callers must go on with the returned pointer.
  if (destroy && site != it->second) delete site;
  return it->second;
}

CCommDataManager::CCommDataManager()
    : m_byStatusTip(0), m_byRelay(0), m_byTimersOnCreate(1), m_bySpare(0), m_dwThread(GetCurrentThreadId()) {
  InstallInfoConfigServerSink();
}

CCommDataManager::~CCommDataManager() {
  FreeSites();
  if (g_processWide == this) g_processWide = nullptr;
}

BOOL CCommDataManager::IsProcessWide() const { return g_processWide == this; }

int CCommDataManager::CreateSites(HWND window, int, BOOL quotes, BOOL info, BOOL futures, BOOL forex,
                                  BOOL hongKong, BOOL outer, BOOL relay, const ProxyEntry* proxy) {
  m_byRelay = relay ? 1 : 0;
  const CString profile = GetSpecialPath(SF_SETTING) + "Merowlind.ini";
  auto switchedOn = [&](LPCSTR key) {
    // A missing key reads as 1, so a class is on until the profile turns it off. Quotes have no
    // such switch.
    return ReadProfileIntDefault("通讯设置-市场分类开关", key, 1, profile) != 0;
  };
  if (quotes) AddSite(COMM_CLASS_QUOTES, window, LOGIN_QUOTES, 0xFFFF, proxy);
  if (info && switchedOn("资讯")) AddSite(COMM_CLASS_INFO, window, LOGIN_INFO, 0xFFFF, proxy);
  // Futures name quotes as their dependency, which ConnectSite checks; 0xFFFF means none.
  if (futures && switchedOn("期货")) AddSite(COMM_CLASS_FUTURES, window, LOGIN_FUTURES, COMM_CLASS_QUOTES, proxy);
  if (forex && switchedOn("外汇")) AddSite(COMM_CLASS_FOREX, window, LOGIN_FOREX, 0xFFFF, proxy);
  if (hongKong && switchedOn("港股")) AddSite(COMM_CLASS_HONGKONG, window, LOGIN_HONGKONG, 0xFFFF, proxy);
  if (outer && switchedOn("外盘")) AddSite(COMM_CLASS_OUTER, window, LOGIN_OUTER, 0xFFFF, proxy);
  // Counts the sites in the map, including those from an earlier call.
  return (int)m_sites.size();
}

int CCommDataManager::AddSite(int commClass, HWND window, int loginType, WORD dependency, const ProxyEntry* proxy) {
  if (!window) return 0;
  // A second call for a class succeeds but keeps the first site, with its window, login type and
  // proxy.
  if (m_sites.count((WORD)commClass)) return 1;
  m_sites[(WORD)commClass] = new CommThreadData(this, (WORD)commClass, window, loginType, dependency, proxy);
  return 1;
}

CommThreadData* CCommDataManager::FindSite(WORD commClass) {
  auto it = m_sites.find(commClass);
  return it == m_sites.end() ? nullptr : it->second;
}

CCommLink* CCommDataManager::GetSiteLink(int commClass, CommThreadData** site) {
  CommThreadData* found = FindSite((WORD)commClass);
  if (site) *site = found;
  return found ? found->m_pLink : nullptr;
}

CCommLink* CCommDataManager::GetConnectedLink(int commClass, CommThreadData** site) {
  CommThreadData* own = FindSite((WORD)commClass);
  if (own && own->m_pLink && own->m_pLink->IsConnected()) {
    if (site) *site = own;
    return own->m_pLink;
  }
  for (auto& [c, s] : m_sites) {
    if (s == own || !s->m_pLink || !s->m_pLink->IsConnected()) continue;
    // Another class's server may also serve this one: a class 5 request can use a class 1 link
    // whose login flags are 0x03, since class 5 has bit 0x02. Classes without a bit can use only
    // their own link.
    if (GetClassLoginFlag(commClass, s->m_wLoginFlags)) {
      if (site) *site = s;
      return s->m_pLink;
    }
  }
  if (site) *site = nullptr;
  return nullptr;
}

CCommLink* CCommDataManager::FindLinkByHandle(int handle, int* commClass, CommThreadData** site) {
  for (auto& [c, s] : m_sites) {
    // Handle 0 means no connection and must match nothing. Without a match the out parameters are
    // left unset, so callers initialise them.
    if (s->m_pLink && handle && s->m_pLink->IsHandle(handle)) {
      if (commClass) *commClass = c;
      if (site) *site = s;
      return s->m_pLink;
    }
  }
  return nullptr;
}

CCommLink* CCommDataManager::FindLinkByAnswerType(int loginType, CommThreadData** site) {
  for (auto& [c, s] : m_sites) {
    if (s->m_pLink && s->IsLoginType(loginType)) {
      if (site) *site = s;
      return s->m_pLink;
    }
  }
  return nullptr;
}

int CCommDataManager::IsClassReady(int handle) {
  CommThreadData* site = nullptr;
  return FindLinkByHandle(handle, nullptr, &site) ? site->m_byProgress : 0;
}

int CCommDataManager::GetSiteStateByte(int commClass) {
  CommThreadData* site = FindSite((WORD)commClass);
  return site && site->m_pLink ? site->m_byProgress : 0;
}

int CCommDataManager::CountSites(int* others) {
  int connected = 0, other = 0;
  for (auto& [c, s] : m_sites) {
    // Connected sites are counted from the process-wide class table, not from the links. The
    // others count only when a port and a name are set, that is, when there is something to
    // connect to.
    if (IsClassConnected(c)) {
      ++connected;
    } else if (s->m_pLink && s->m_pLink->m_params.wPort && s->m_pLink->m_params.szName[0]) {
      ++other;
    }
  }
  if (others) *others = other;
  return connected;
}

int CCommDataManager::FindDisconnectedFlagged() {
  for (auto& [c, s] : m_sites) {
    if (s->m_pLink && !s->m_pLink->HasHandle() && s->m_byPending) {
      // Clearing the mark as it is found lets repeated calls walk through the marked sites one by
      // one until -1. EnableReconnect sets the marks when called with key -1.
      s->m_byPending = 0;
      return c;
    }
  }
  return -1;
}

int CCommDataManager::ConnectSite(int commClass, BOOL ignoreDependency, int, const ProxyEntry* proxy, WORD options) {
  CommThreadData* site = FindSite((WORD)commClass);
  if (!site || !site->m_pLink) return 0;
  if (!ignoreDependency && site->m_wDependency != 0xFFFF) {
    CommThreadData* dependency = FindSite(site->m_wDependency);
    // Holds back only while the dependency has a link that is not connected; a dependency that was
    // never created does not block.
    if (dependency && dependency->m_pLink && !dependency->m_pLink->IsConnected()) return 0;
  }
  CCommLink* link = site->m_pLink;
  // The old connection goes before its parameters are overwritten. If filling them then fails, the
  // site stays disconnected and the result is 0.
  if (link->HasHandle()) link->Disconnect();
  if (proxy) {
    CopyEntryToParams(&link->m_params, proxy);
    GetSiteCommonRecord().byExplicitServer = 1;
  } else {
    CCommSiteSettings settings;
    if (!settings.FillConnectParams(&link->m_params, commClass, &GetSiteCommonRecord())) return 0;
  }
  // Added after either way of filling the parameters, so that filling them cannot wipe the extra
  // bits.
  if (options) link->m_params.wOptions |= options;
  site->m_chCountdown = 3;
  return link->Connect();
}

void CCommDataManager::Reconnect(int commClass, LPCSTR serverName) {
  // -1 is tested before masking, which would turn it into class 15. Otherwise only the low four
  // bits count, so a whole menu id may be passed: 0x1025 means class 5.
  const int wanted = commClass == -1 ? -1 : (commClass & 0x0F);
  if (wanted == -1) {
    // Only drops the links and clears their login state; no Connect is made here.
    for (auto& [c, s] : m_sites) {
      if (!s->m_pLink) continue;
      s->m_byTried = 0;
      s->m_wLoginFlags = 0;
      s->m_pLink->Disconnect();
      if (IsProcessWide()) SetClassConnected(c, 0);
    }
    return;
  }
  CommThreadData* site = FindSite((WORD)wanted);
  if (!site || !site->m_pLink) return;
  CCommLink* link = site->m_pLink;
  if (serverName && *serverName && !strstr(serverName, link->m_params.szName)) {
    link->Disconnect();
    CCommSiteSettings settings;
    ServerRecord server;
    // If the record cannot be read, the old parameters and server name stay, and the code below
    // works with those.
    if (settings.ReadServerRecord(serverName, &server, wanted)) {
      site->m_strCurrentServer = serverName;
      CopyServerToParams(&link->m_params, &server, &GetSiteCommonRecord());
      settings.SetCurrentServer(serverName, wanted);
    }
  }
  // Acts as a toggle: a live link is dropped, an idle one connected. After a change of server the
  // link has just been disconnected, so the other branch connects it with the new parameters.
  if (link->HasHandle() && link->IsConnected()) {
    site->m_byTried = 0;
    site->m_wLoginFlags = 0;
    link->Disconnect();
    if (IsProcessWide()) SetClassConnected(wanted, 0);
  } else {
    site->m_chCountdown = 3;
    link->Connect();
    // The timer covers the case where this first attempt does not succeed.
    site->EnableReconnectTimer(TRUE);
  }
}

void CCommDataManager::EnableReconnect(BOOL on, int key, BOOL keyIsLoginType) {
  for (auto& [c, s] : m_sites) {
    if (key == -1) {
      if (!s->m_pLink) continue;
      // The mark is set whether the timers are switched on or off. With any other key only the
      // first matching site is changed.
      s->m_byPending = 1;
      s->EnableReconnectTimer(on);
    } else if (keyIsLoginType ? s->IsLoginType(key) : s->IsClass(key)) {
      s->EnableReconnectTimer(on);
      return;
    }
  }
}

void CCommDataManager::RemoveSite(CommThreadData* site) {
  if (!site) return;
  if (site->m_pLink) {
    site->m_pLink->SendFile(0);
    // The link forgets its handle, so FreeSites does not try to disconnect it again.
    site->m_pLink->m_nHandle = 0;
  }
  if (site->m_wClass == COMM_CLASS_INFO) {
    auto it = m_sites.find(site->m_wClass);
    if (it != m_sites.end() && it->second == site) {
      m_sites.erase(it);
      // The site is parked, not deleted, because RouteNotice goes on using its link after this
      // call. Taking it out of m_sites frees the class for a new AddSite.
      m_spareSites.push_back(site);
    }
  }
}

void CCommDataManager::FreeSites() {
  for (auto& [c, s] : m_sites) {
    if (s->m_pLink && s->m_pLink->HasHandle()) {
      // Live links are disconnected before their site is deleted. Spare sites need no such step,
      // as RemoveSite has already cleared their handles.
      s->m_pLink->Disconnect();
      WriteErrorReport(RUNLOG_MODULE_BASE, "CommDataManager", __LINE__, s->m_pLink->m_params.szName);
    }
    delete s;
  }
  m_sites.clear();
  for (CommThreadData* s : m_spareSites) delete s;
  m_spareSites.clear();
}

CString CCommDataManager::GetServerNameOfHandle(int handle) {
  CCommLink* link = FindLinkByHandle(handle);
  // The name may fill its 128 bytes without a terminator, so its length is bounded here.
  return link ? CString(link->m_params.szName, (int)strnlen(link->m_params.szName, 128)) : CString();
}

void CCommDataManager::GetConnectStatusText(CString& text) {
  text.Empty();
  CCommSiteSettings settings;
  for (auto& [c, s] : m_sites) {
    // Refills the link's own parameters from the settings, so asking for the text also changes
    // what the link holds. A site whose settings cannot be read gets no line.
    if (!s->m_pLink || !settings.FillConnectParams(&s->m_pLink->m_params, c, &GetSiteCommonRecord())) continue;
    const CString name(s->m_pLink->m_params.szName, (int)strnlen(s->m_pLink->m_params.szName, 128));
    CString line;
    if (s->m_pLink->HasHandle() && s->m_pLink->IsConnected()) {
      line = name + "：" + "连接";
      if (s->m_pLink->m_params.wIdentity) {
        CString identity;
        identity.Format(" %i", (int)s->m_pLink->m_params.wIdentity);
        line += identity;
      }
    } else {
      line = name + "：" + (s->m_strLastError.IsEmpty() ? CString("断开") : s->m_strLastError);
    }
    if (!text.IsEmpty()) text += "\r\n";
    text += line;
  }
}

CommNoticeRoute CCommDataManager::RouteNotice(WPARAM wParam, LPARAM lParam, CommNotice** out, LRESULT* result) {
  *out = nullptr;
  *result = 0;
  // Without relay, notices are handled only on the thread that built the manager; from another
  // thread they end here with no notice handed out.
  if (!m_byRelay && GetCurrentThreadId() != m_dwThread) return CommNoticeRoute::Done;
  // These three codes are commands, not notices: lParam is then a link to connect, query or
  // disconnect, and the answer goes back through result.
  if (wParam == 1024 || wParam == 1025 || wParam == 1026) {
    auto* link = reinterpret_cast<CCommLink*>(lParam);
    if (!link) return CommNoticeRoute::Done;
    if (wParam == 1024)
      *result = link->Connect();
    else if (wParam == 1025)
      *result = link->HasHandle() && link->IsConnected() ? 1 : 0;
    else
      *result = link->Disconnect();
    return CommNoticeRoute::Done;
  }
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice) return CommNoticeRoute::Done;
  if (m_byRelay && notice->nEvent == COMM_EVENT_LOGGEDIN) {
    CommThreadData* site = FindSite((WORD)notice->nValue);
    if (!site || !site->m_pLink) return CommNoticeRoute::Done;
    // In relay mode the login notice brings the class in nValue and the new handle in nSender. The
    // handle must be stored before the lookup below, which finds the site by it; nValue then
    // becomes the login type for the receiver.
    site->m_pLink->m_nHandle = notice->nSender;
    notice->nValue = site->m_nLoginType;
  }
  *out = notice;
  int commClass = 0;
  CommThreadData* site = nullptr;
  CCommLink* link = FindLinkByHandle(notice->nSender, &commClass, &site);
  // An unknown sender still has its notice handed out, for both receivers.
  if (!link) return CommNoticeRoute::Both;
  // The transport names why it gave a connection up (a stalled queue, a silent server, a frame
  // that never completed); the reconnect timer then connects again.
  if (notice->nEvent == COMM_EVENT_CLOSED && notice->pszError && *notice->pszError) {
    CString text;
    text.Format("%s: %s", site ? (LPCSTR)site->m_strCurrentServer : "", notice->pszError);
    WriteRunLog(text);
  }
  // Comes after the log line, which still names the site's server. link stays usable below because
  // RemoveSite deletes nothing.
  if (notice->nEvent == COMM_EVENT_CLOSED && notice->nStage) RemoveSite(site);
  if (notice->nEvent == COMM_EVENT_LOGGEDIN && IsProcessWide()) SetClassConnected(commClass, 1);
  if ((notice->nEvent == COMM_EVENT_LOGGEDIN || notice->nEvent == COMM_EVENT_DATA) && link->m_params.wSaveMark == 100) {
    // Cleared before the copy, so the record is written once per mark and the mark itself does not
    // reach the file.
    link->m_params.wSaveMark = 0;
    ServerRecord record;
    memcpy(&record.params, &link->m_params, sizeof record.params);
    memcpy(record.spare, link->m_spare, sizeof record.spare);
    // Ids of this run's window and link mean nothing in a file.
    record.params.dwWindow = record.params.dwHandleSlot = record.params.dwLoginData = 0;
    // The login data reference was just zeroed, so its length must go to 0 as well.
    record.params.wLoginLength = 0;
    CCommSiteSettings settings;
    settings.WriteServerRecord(CString(link->m_params.szName, (int)strnlen(link->m_params.szName, 128)), &record);
  }
  return commClass == COMM_CLASS_INFO ? CommNoticeRoute::Info : CommNoticeRoute::Comm;
}

int CCommDataManager::BuildServerMenu(CMenu* menu, int commClass, LPCSTR currentName, LPCSTR suffix) {
  CStringArray servers;
  CCommSiteSettings().ListClassServers(servers, commClass);
  for (int i = 0; i < servers.GetSize(); ++i) {
    // The low four bits hold the class and the rest the list position: server 2 of class 5 gets
    // 0x1000 + 32 | 5 = 0x1025. OnConnectMenuCommand takes this apart again, so both must change
    // together.
    const UINT id = (UINT)(0x1000 + 16 * i) | (UINT)commClass;
    const BOOL current = currentName && servers[i] == currentName;
    menu->AppendMenu(MF_STRING | (current ? MF_CHECKED : 0), id,
                     current && suffix ? servers[i] + suffix : servers[i]);
  }
  return (int)servers.GetSize();
}

int CCommDataManager::BuildConnectMenu(CMenu* menu, BOOL withCommands) {
  if (!menu || !menu->CreatePopupMenu()) return 0;
  CCommSiteSettings settings;
  int connected = 0;
  for (auto& [c, s] : m_sites) {
    if (!s->m_pLink) continue;
    CCommLink* link = s->m_pLink;
    settings.FillConnectParams(&link->m_params, c, &GetSiteCommonRecord());
    const BOOL live = link->HasHandle() && link->IsConnected();
    if (live) ++connected;
    const CString state = live ? " 已连接" : " 没有连接";
    const CString action = live ? "断开" : "连接";
    const CString name(link->m_params.szName, (int)strnlen(link->m_params.szName, 128));
    // A site whose class has no server has nothing to name or reach: no entry for it.
    if (name.IsEmpty() && !live) continue;
    CStringArray servers;
    // With several servers the class gets a submenu, otherwise one entry whose id is the class
    // itself.
    if (settings.ListClassServers(servers, c) > 1) {
      CMenu sub;
      sub.CreatePopupMenu();
      BuildServerMenu(&sub, c, name, state);
      // Detach hands the popup to the parent menu; otherwise the CMenu destructor would destroy it
      // at the end of this block.
      menu->AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), name + state);
    } else {
      menu->AppendMenu(MF_STRING, c, action + name);
    }
  }
  if (withCommands) {
    if (menu->GetMenuItemCount() > 0) menu->AppendMenu(MF_SEPARATOR);
    if (connected > 1) menu->AppendMenu(MF_STRING, 100, "断开所有");
    // OnConnectMenuCommand handles 100 but returns FALSE for 110 and 200, so the caller must act
    // on those two.
    menu->AppendMenu(MF_STRING, 110, "通讯设置...");
    menu->AppendMenu(MF_STRING, 200, "全部重新连接...");
  }
  return connected;
}

BOOL CCommDataManager::OnConnectMenuCommand(UINT id) {
  if (id == 100) {
    Reconnect(-1, nullptr);
    return TRUE;
  }
  const int commClass = (int)(id & 0x0F);
  // Ids below 0x10 are the single-server entries; with no server name, Reconnect just toggles the
  // class.
  if (id < 0x10 && FindSite((WORD)id)) {
    Reconnect(commClass, nullptr);
    return TRUE;
  }
  if (id < 0x1000 || !FindSite((WORD)commClass)) return FALSE;
  CStringArray servers;
  CCommSiteSettings().ListClassServers(servers, commClass);
  // Undoes the id from BuildServerMenu: 0x1025 gives (0x1020 - 0x1000) / 16 = 2. The list is read
  // afresh, so it must have the same order as when the menu was built; an index past its end is
  // refused.
  const int index = (int)((id & ~0x0Fu) - 0x1000) / 16;
  if (index >= servers.GetSize()) return FALSE;
  Reconnect((int)id, servers[index]);
  return TRUE;
}
