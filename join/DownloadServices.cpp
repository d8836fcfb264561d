// The data download subsystem in the terminal's roles: the page frames hand the servers' initial
// packets to the queue, which gives them back to this thread to be applied; the download engine
// runs the page frames' file-list jobs and the information server's commands.
#include "join/DownloadServices.h"

#include <algorithm>
#include <cstring>

#include "app/CompanionDlls.h"
#include "app/PageFrameLink.h"
#include "companions/Download/DownloadOperation.h"
#include "download/DownloadTemplate.h"
#include "download/InitPacketQueue.h"
#include "download/KLineDataEdit.h"
#include "join/SectorAlarmHost.h"
#include "localdata/FuturesFileCode.h"
#include "market/Packets.h"
#include "pageframe/FrameServices.h"
#include "pageframe/InitPacket.h"
#include "pageframe/PageCommands.h"
#include "pageframe/PageFrameLinks.h"
#include "pageframe/QvChildFrame.h"

namespace {

void QueueInitPacket(const CommNotice& answer) {
  if (CommNotice* record = MakeInitQueueRecord(answer)) EnqueueInitPacket(record);
}

int CallDownloadEngine(DownloadOperation* operation) { return GetDownloadDll()->Operator(operation); }

// The main frame's road to the active page: the page hands its views their data again (after an
// installation replaced the files under them) ...
void DispatchPageAnswers(CFrameWnd* page) {
  if (CQvChildFrame* frame = DYNAMIC_DOWNCAST(CQvChildFrame, page)) frame->RefreshPage();
}

// ... and its data view builds its request with the seven values of a view's request pass: extra
// receiver out, serial, length out, 0, receivers, packets, lengths. The packet joins the caller's
// arrays (it is freed when none are given); the answer is 1 when the view made one.
int MakePageRequests(CFrameWnd* page, WPARAM extra, LPARAM serial, WORD* count, LPARAM, LPARAM receivers,
                     LPARAM packets, LPARAM lengths) {
  CQvChildFrame* frame = DYNAMIC_DOWNCAST(CQvChildFrame, page);
  auto* view = frame ? dynamic_cast<CPageViewLink*>(frame->GetCutPageView()) : nullptr;
  if (!view) return 0;
  auto* packetArray = reinterpret_cast<CPtrArray*>(packets);
  auto* lengthArray = reinterpret_cast<CShortArray*>(lengths);
  SHORT length = 0;
  BYTE* packet = view->CollectPageRequests(reinterpret_cast<void**>(extra), (int)serial, &length,
                                           reinterpret_cast<CPtrArray*>(receivers), packetArray, lengthArray);
  if (count) *count = (WORD)std::max<SHORT>(length, 0);
  if (!packet || length <= 0 || !packetArray || !lengthArray) {
    delete[] packet;
    return 0;
  }
  packetArray->Add(packet);
  lengthArray->Add(length);
  return 1;
}

// The site names the engine keeps for the information server, for the life of the process.
char g_siteName[128];
char g_siteShortName[64];

}  // namespace

CDownloadDll* GetDownloadDll() {
  static CDownloadDll* engine = [] {
    auto* dll = new CDownloadDll();
    dll->Load();
    strcpy(g_siteName, "资讯站点");
    strcpy(g_siteShortName, "资讯");
    DownloadOperation start;
    start.nOperation = DOWNLOAD_OP_INIT;
    start.strRequest = AfxGetAppName() ? AfxGetAppName() : "";
    start.nNotifyMessage = (INT_PTR)g_siteName;
    dll->Operator(&start);
    return dll;
  }();
  return engine;
}

BOOL RunInfoDownloadOperation(const InfoDownloadOperation& info) {
  DownloadCommand command;
  command.strRequest = info.url;
  command.strDownloadFolder = info.folder;
  command.nFlag = (int)info.flag;
  command.hNotifyWindow = info.window;
  command.nNotifyMessage = info.message;
  command.nFlag2 = (int)info.value;
  command.strProgramFolder = info.programFolder;
  command.strTargetFolder = info.targetFolder;
  command.nOperation = (int)info.code;
  command.names.Copy(info.names);
  command.values.Copy(info.values);
  return GetDownloadDll()->Operator(&command) != 0;
}

BOOL terminal::CSectorAlarmHost::AddDownloadJob(CPtrArray& packets, CShortArray& lengths, int value) {
  return ::AddDownloadJob(packets, lengths, value);
}

void BindDownloadServices() {
  SetInitPacketApplier(&CQvChildFrame::ApplyInitPacket);
  SetInitPacketQueue(QueueInitPacket);
  SetDownloadEngine(CallDownloadEngine);
  GetPageDataLink().dispatchAnswers = DispatchPageAnswers;
  GetPageDataLink().makeRequests = MakePageRequests;
  SetFuturesFileCodeMap(GetMonthContractCode);
}
