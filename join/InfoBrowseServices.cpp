// The information browser joined to the terminal: the information menus' lists, the title
// buttons' information items, the information site of the server list, the search and the
// favourites commands.
#include <memory>
#include <vector>

#include "app/BarServices.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/DlgRealTimeInfoSetting.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "market/CommSiteSettings.h"
#include "market/Packets.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "join/InfoBrowseServices.h"
#include "join/DownloadServices.h"
#include "join/ServiceClientServices.h"
#include "localdata/LiveCommentary.h"
#include "resources/Resource.h"
#include "settings/SettingsPageHooks.h"

namespace {

class CInfoSiteRoles : public CInfoSiteHost {
 public:
  // The server list's "资讯站点": its address (and port when not 80) and no path of its own.
  BOOL FindInfoSite(CString& host, CString& path) override {
    ServerRecord record{};
    CCommSiteSettings settings;
    if (!settings.ReadServerRecord("资讯站点", &record, COMM_CLASS_INFO, GetCommunicationIniPath())) return FALSE;
    host = CString(record.params.szAddress, (int)strnlen(record.params.szAddress, sizeof record.params.szAddress));
    if (host.IsEmpty()) return FALSE;
    if (record.params.wPort != 0 && record.params.wPort != 80) host.AppendFormat(":%u", (unsigned)record.params.wPort);
    path.Empty();
    return TRUE;
  }
  // The information server's commands go to the download engine.
  BOOL RunDownloadOperation(const InfoDownloadOperation& operation) override { return RunInfoDownloadOperation(operation); }
  // The research reports come from the broker's service.
  void ShowResearchReport(const void* request) override { terminal::ShowServiceResearchReport(request); }
};
CInfoSiteRoles g_infoSite;

// A title button's information item: the "InfoTree.ini" entry of that name, asked for as the
// information menu asks for it; the browser shows the list.
void OpenInfoTreeItem(CWnd* page, LPCSTR text) {
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, page);
  if (!frame || !text || !*text) return;
  CString key, section;
  const CString link = FindMenuIniEntry("InfoTree.ini", 0, &key, &section, text);
  if (link.IsEmpty()) return;
  frame->OpenInfoLink(link, key, section, FALSE);
}

// The settings sheet's real-time commentary page.
CPropertyPage* CreateRealTimeInfoPage(CQvChildFrame* frame) { return new CDlgRealTimeInfoSetting(frame); }

}  // namespace

BOOL HasInfoBrowseCommand(UINT id) {
  return id == ID_INFO_SEARCH || id == ID_INFO_FAVOURITES || id == ID_LIVE_COMMENTARY;
}

namespace {

// 实时解盘: the items of every live-commentary list kept in the favourites folder, in the browser;
// a message box when there are none.
BOOL ShowLiveCommentary(CQvChildFrame* frame) {
  CWnd* parent = frame ? (CWnd*)frame : AfxGetMainWnd();
  CStringArray lists;
  ReadLiveCommentaryConfig(0, &lists, nullptr);
  std::vector<InfoItemRecord> items;
  CString firstFile;
  for (INT_PTR i = 0; i < lists.GetSize(); ++i) {
    if (lists[i].IsEmpty()) continue;
    const CString file = GetFavoritesFolder("实时解盘") + "\\" + lists[i] + ".fav";
    int count = 0;
    std::unique_ptr<InfoItemRecord[]> records(LoadRecordFile520(&count, file));
    if (!records || count <= 0) continue;
    if (firstFile.IsEmpty()) firstFile = file;
    items.insert(items.end(), records.get(), records.get() + count);
  }
  if (items.empty()) {
    ::MessageBox(parent ? parent->m_hWnd : nullptr, "没有发现任何实时解盘数据!", "提示", MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  InfoListSource list;
  list.windowTitle = "实时解盘";
  list.sourceFile = firstFile;
  list.records = reinterpret_cast<const InfoFileRecord*>(items.data());
  list.recordCount = (int)items.size();
  list.mode = INFO_MODE_SHOW;
  return ShowInfoBrowserDialog(parent, list) != nullptr;
}

}  // namespace

BOOL RunInfoBrowseCommand(UINT id, CQvChildFrame* frame) {
  if (id == ID_LIVE_COMMENTARY) return ShowLiveCommentary(frame);
  if (id == ID_INFO_SEARCH) return OpenInfoSearch(frame ? (CWnd*)frame : AfxGetMainWnd()) != nullptr;
  if (id != ID_INFO_FAVOURITES) return FALSE;
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, GetFavoritesFile());
  InfoListSource list;
  list.windowTitle = "资讯收藏夹 - 最近收藏";
  list.sourceFile = GetFavoritesFile();
  list.records = reinterpret_cast<const InfoFileRecord*>(records);
  list.recordCount = records ? count : 0;
  // No favourites yet: the browser opens empty.
  list.mode = list.recordCount > 0 ? INFO_MODE_SHOW : INFO_MODE_EMPTY;
  CDlgZarnetDataBrowse* browser = ShowInfoBrowserDialog(frame ? (CWnd*)frame : AfxGetMainWnd(), list);
  if (browser && list.recordCount == 0) browser->SetWindowText(list.windowTitle);
  delete[] records;
  return browser != nullptr;
}

void BindInfoBrowse() {
  BindHost<CInfoSiteHost>(&g_infoSite);
  GetBarServices().infoTreeMenu = OpenInfoTreeItem;
  GetSettingsPageHooks().createRealTimeInfoPage = CreateRealTimeInfoPage;
}
