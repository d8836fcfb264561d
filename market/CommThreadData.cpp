/*
 * Keeps one class's connection up from a one-second window timer. The constructor enters the site
 * in a set of live sites and prepares its link's parameters; the timer procedure looks the site up
 * there before passing the tick on. A tick waits, probes a connected link, or connects again:
 * first to a random or the current server, later walking on through the class's list. The set has
 * no lock, so sites belong on the thread that runs their timers.
 */
#include "market/CommThreadData.h"

#include <set>

#include "foundation/RunLog.h"
#include "market/ClassTables.h"
#include "market/CommDataManager.h"
#include "market/CommSiteSettings.h"

namespace {
// Sites whose timers may fire; a tick for any other id is ignored.
std::set<CommThreadData*>& LiveSites() {
  // Never destroyed: the global connection manager frees its sites at exit after function
  // statics made later than it are gone.
  static auto* sites = new std::set<CommThreadData*>;
  return *sites;
}
}  // namespace

CommThreadData::CommThreadData(CCommDataManager* manager, WORD commClass, HWND window, int loginType,
                               WORD dependency, const ProxyEntry* proxy)
    : m_hWnd(window), m_wClass(commClass), m_nLoginType(loginType), m_wDependency(dependency), m_byProgress(1),
      m_byPending(1), m_pLink(nullptr), m_nTimer(0), m_nValues{}, m_byTried(0), m_chCountdown(0),
      m_pManager(manager), m_wLoginFlags(0) {
  LiveSites().insert(this);
  if (!window || !loginType) return;
  m_pLink = new CCommLink;
  ConnectParams& params = m_pLink->m_params;
  params.dwWindow = (DWORD)(UINT_PTR)window;
  params.wOptions = 8;
  params.nLoginType = loginType;
  params.wPort = 0;
  params.wSaveMark = 0;
  // A relay manager's site keeps its link, but gets neither CommInit nor server parameters.
  if (manager && manager->IsRelay()) return;
  if (!m_pLink->CommInit(GetCommunicationIniPath())) {
    delete m_pLink;
    m_pLink = nullptr;
    return;
  }
  CCommSiteSettings settings;
  settings.FillConnectParams(&params, commClass, &GetSiteCommonRecord());
  // The entry overwrites what FillConnectParams has set, so it has to come second.
  if (proxy) {
    CopyEntryToParams(&params, proxy);
    GetSiteCommonRecord().byExplicitServer = 1;
  }
  if (manager && !manager->IsRelay() && manager->TimersOnCreate()) EnableReconnectTimer(TRUE);
}

CommThreadData::~CommThreadData() {
  LiveSites().erase(this);
  if (m_nTimer) KillTimer(m_hWnd, m_nTimer);
  delete m_pLink;
}

void CommThreadData::EnableReconnectTimer(BOOL on) {
  if (m_nTimer) KillTimer(m_hWnd, m_nTimer);
  m_nTimer = 0;
  if (on) m_nTimer = SetTimer(m_hWnd, (UINT_PTR)this, 1000, TimerProc);
  if (m_pManager && m_pManager->IsProcessWide())
    SetClassConnected(m_wClass, m_pLink && m_pLink->HasHandle() && m_pLink->IsConnected() ? 1 : 0);
}

void CALLBACK CommThreadData::TimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  auto* site = reinterpret_cast<CommThreadData*>(id);
  // KillTimer does not withdraw a WM_TIMER already queued, so the id may be the address of a
  // deleted site; it is looked up before it is dereferenced.
  if (!window || !LiveSites().count(site)) return;
  try {
    site->OnTimer();
  } catch (...) {
    WriteErrorReport(RUNLOG_MODULE_BASE, "CommDataManager", __LINE__, "CommThreadData::TimerProc->这里出错了");
  }
}

void CommThreadData::OnTimer() {
  if (m_wDependency != 0xFFFF && m_pManager) {
    CommThreadData* dependency = m_pManager->FindSite(m_wDependency);
    // A missing dependency, or one without a link, does not hold this site back.
    if (dependency && dependency->m_pLink && !dependency->m_pLink->IsConnected()) return;
  }
  if (!m_pLink) return;
  ConnectParams& params = m_pLink->m_params;
  if (params.wPort == 0 || !params.szAddress[0]) return;
  // Counted in ticks: a value of 10 lets ten ticks pass and the eleventh acts, about 11 seconds
  // later.
  if (m_chCountdown > 0) {
    --m_chCountdown;
    return;
  }
  const int status = m_pLink->GetConnectStatus(0);
  if (status == 1 || status == 2) return;
  const BOOL processWide = m_pManager && m_pManager->IsProcessWide();
  if (m_pLink->HasHandle() && m_pLink->IsConnected()) {
    m_chCountdown = 10;
    if (m_pLink->SendData(nullptr, -1)) {
      if (processWide) SetClassConnected(m_wClass, 1);
      return;
    }
    m_chCountdown = 0;
    // A failed probe only drops the link; with the countdown at 0 the next tick is free to
    // reconnect.
    m_pLink->Disconnect();
    return;
  }
  if (processWide) SetClassConnected(m_wClass, 0);
  CCommSiteSettings settings;
  SiteCommonRecord& siteCommon = GetSiteCommonRecord();
  if (!m_byTried && siteCommon.byAutoConnect) {
    // Set before the attempt, so that even the early return below moves the next tick on to the
    // server walk.
    m_byTried = 1;
    ServerRecord server;
    if (GetSiteClassByte(&siteCommon, m_wClass)) {
      if (settings.SelectRandomServer(&server, m_wClass)) {
        CopyServerToParams(&params, &server, &siteCommon);
        settings.SetCurrentServer(server.params.szName, m_wClass);
      }
    } else if (!settings.FillConnectParams(&params, m_wClass, &siteCommon)) {
      return;
    }
    m_chCountdown = 3;
    m_pLink->Connect();
    return;
  }
  if (m_strCurrentServer.IsEmpty()) m_strCurrentServer = GetClassServerName(&siteCommon, m_wClass);
  ServerRecord server;
  // When there is no next server the parameters stay as they are and the same server is tried
  // again.
  if (settings.SelectNextServer(m_strCurrentServer, &server, m_wClass)) {
    m_strCurrentServer = CString(server.params.szName, (int)strnlen(server.params.szName, 128));
    CopyServerToParams(&params, &server, &siteCommon);
    settings.SetCurrentServer(m_strCurrentServer, m_wClass);
  }
  m_chCountdown = 10;
  m_pLink->Connect();
  m_byProgress = 0;
}

int CommThreadData::IsLinkConnected(int commClass) {
  const int wanted = commClass == -1 ? (SHORT)m_wDependency : commClass;
  CommThreadData* site = GetCommDataManager().FindSite((WORD)wanted);
  if (!site || !site->m_pLink) return 1;
  return site->m_pLink->IsConnected();
}
