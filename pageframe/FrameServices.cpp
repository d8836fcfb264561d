// Services of the frame's module that its commands and other folders call: the communication
// options, package installations on a worker, the sector import from a text file and the windows
// of the running jobs.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "localdata/InstallJob.h"
#include "market/CommDataManager.h"
#include "market/CommSiteSettings.h"
#include "pageframe/FrameServices.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {

HWND g_alarmListWindow = nullptr;
// Guards g_installWorkers, which the window thread raises and each worker lowers; g_installDone
// reports every decrease.
std::mutex g_installMutex;
std::condition_variable g_installDone;
int g_installWorkers = 0;

}  // namespace

// The stored handle can outlive its window, so it is checked on each request and a dead one
// answers null.
HWND GetAlarmListWindow() { return g_alarmListWindow && ::IsWindow(g_alarmListWindow) ? g_alarmListWindow : nullptr; }
void SetAlarmListWindow(HWND window) { g_alarmListWindow = window; }

// Prefers a connected quotes link and falls back to the site's link; without either nothing is
// changed and the result is 0.
int CQvChildFrame::ResetCommOptions() {
  CCommLink* link = GetCommManager()->GetConnectedLink(COMM_CLASS_QUOTES);
  if (!link) link = GetCommManager()->GetSiteLink(COMM_CLASS_QUOTES);
  if (!link) return 0;
  const BYTE tip = GetCommManager()->m_byStatusTip;
  // The status tip is switched off only while the options are set, and the earlier value is put
  // back afterwards.
  GetCommManager()->m_byStatusTip = 0;
  link->SetCommOptions(2, nullptr);
  GetCommManager()->m_byStatusTip = tip;
  SiteCommonRecord record{};
  CCommSiteSettings settings;
  return settings.ReadSiteCommon(&record);
}

int CQvChildFrame::ImportBlockFromText(LPCSTR blockName) {
  CString name = blockName && *blockName ? CString(blockName) : CString("自选股");
  CString owned;
  CPageCommandView* commands = dynamic_cast<CPageCommandView*>(GetCutPageView());
  // With no name given, the sector shown in the active page's table is the target; the default
  // name remains when there is no such table or its name is empty.
  if (!(blockName && *blockName) && commands && commands->GetTableWindow() && commands->GetTableSectorName(owned) &&
      !owned.IsEmpty())
    name = owned;
  name = name.Left(128);
  const CString path = Host<CDialogHost>().ChooseOpenFile("文本文件(*.txt)|*.txt||");
  if (path.IsEmpty()) return 0;
  const int imported = ImportBlockFile(path, name);
  // The page showing the sector shows what came in.
  if (imported > 0 && commands && !owned.IsEmpty() && name == owned) commands->ReloadTableSector();
  return imported;
}

int StartPackageInstall(CWnd* frame, const InstallJob* request) {
  if (!request) return 0;
  int* running = GetInstallRunningFlag();
  if (*running) {
    // Either answer returns 0 and drops the new request; Yes only clears the running flag, so the
    // caller has to ask again later.
    if (Host<CDialogHost>().Ask("当前正在处理...，是否终止？", "提示：", MB_YESNO | MB_DEFBUTTON2) == IDYES) *running = 0;
    return 0;
  }
  // The worker gets its own copy, taken here: the window thread never waits for the worker to
  // take its parameters.
  auto* job = new InstallJob(*request);
  if (!job->hWindow || !::IsWindow(job->hWindow)) job->hWindow = frame ? frame->m_hWnd : nullptr;
  {
    // Counted before the thread exists, so a WaitForPackageInstall called right after this
    // function cannot miss the worker.
    std::lock_guard<std::mutex> lock(g_installMutex);
    ++g_installWorkers;
  }
  std::thread([job] {
    RunInstallJob(job);
    delete job;
    // The job is freed before the count drops, so whoever waits continues only after the worker is
    // done with it. The lock is held through the notification.
    std::lock_guard<std::mutex> lock(g_installMutex);
    --g_installWorkers;
    g_installDone.notify_all();
  }).detach();
  return 1;
}

// Blocks the calling thread until the count is 0 and returns at once when no worker runs. The
// condition is tested again on each wake-up, so a stray one does no harm.
void WaitForPackageInstall() {
  std::unique_lock<std::mutex> lock(g_installMutex);
  g_installDone.wait(lock, [] { return g_installWorkers == 0; });
}

void CQvChildFrame::StartInfoDownload() {
  InfoDownloadOperation operation;
  const CString folder = GetSpecialPath(SF_DOWNLOADTEMP);
  operation.folder = folder;
  operation.window = m_hWnd;
  operation.message = g_nMsgDownloadData;
  operation.flag = 1;
  operation.programFolder = GetProgramDir();
  operation.targetFolder = folder;
  operation.value = 1;
  Host<CInfoSiteHost>().RunDownloadOperation(operation);
}

// Accepts a position or a page id: 5 stays 5, 294 becomes 2, and an unknown 77 becomes 0. The two
// cannot be confused, as the smallest id, 130, lies far above the last position, 8.
int GetSettingsSheetPosition(int start) {
  static const int kPageIds[] = {130, 30853, 294, 10102, 10161, 10020, 30849, 10091, 30851};
  constexpr int kPages = (int)(sizeof kPageIds / sizeof kPageIds[0]);
  if (start >= 0 && start < kPages) return start;
  for (int i = 0; i < kPages; ++i)
    if (kPageIds[i] == start) return i;
  return 0;
}

int ShowSystemSettingsSheet(CQvChildFrame* frame, int start) {
  return Host<CSettingsHost>().ShowSystemSettingsSheet(frame, GetSettingsSheetPosition(start));
}
