// The page frame's side of a login: the hand-over of the login answer to the configuration
// worker, the status-bar options, and the completion when the worker reports back.
#include <mutex>
#include <set>

#include "foundation/CodeInfo.h"
#include "foundation/IniAccess.h"
#include "market/PageFrameState.h"
#include "market/QvChildFrameComm.h"
#include "globals/Messages.h"

namespace {

// Jobs handed to a worker and not yet reported back. A job whose report never comes (its frame
// went first) stays here for good: the worker may still be writing into it.
std::mutex g_jobLock;
std::set<InfoConfigStartBlock*>& JobsInFlight() {
  static auto* jobs = new std::set<InfoConfigStartBlock*>;
  return *jobs;
}

enum { JOB_QUOTES_LOGIN = 0, JOB_CONFIG_FOLLOWS = 1 };

static_assert(sizeof(CommNotice) <= sizeof(InfoConfigStartBlock::notice));

CommNotice NoticeOfJob(const InfoConfigStartBlock* job) {
  CommNotice notice;
  memcpy(&notice, job->notice, sizeof notice);
  return notice;
}

void FreeJob(InfoConfigStartBlock* job) {
  delete job->pExpress;
  delete job->pGroups;
  delete job;
}

}  // namespace

void CQvChildFrameComm::StartInfoConfig(CommNotice* notice, const BYTE* answer, int length, BOOL quotesLogin,
                                        BOOL configFollows, int loginType) {
  auto* job = new InfoConfigStartBlock;
  job->pAnswer = const_cast<BYTE*>(answer);
  job->nAnswerLength = length;
  job->pHomePage = &GetHomePageText();
  job->pExpress = new CStringArray;
  job->pGroups = new CStringArray;
  GetUserClassValue() = 0;
  job->pClass = &GetUserClassValue();
  job->hWnd = m_hFrame && IsWindow(m_hFrame) ? m_hFrame : nullptr;
  job->nMsgId = g_nMsgGetTevMain;
  CommNotice copy = notice ? *notice : CommNotice{};
  copy.nValue = loginType;
  copy.pData = const_cast<BYTE*>(answer);
  memcpy(job->notice, &copy, sizeof copy);
  job->nValues[JOB_QUOTES_LOGIN] = quotesLogin ? 1 : 0;
  job->nValues[JOB_CONFIG_FOLLOWS] = configFollows ? 1 : 0;
  {
    std::lock_guard<std::mutex> guard(g_jobLock);
    JobsInFlight().insert(job);
  }
  if (job->hWnd) {
    StartInfoConfigThread(job);
    return;
  }
  // Nobody to report to: the configuration is applied here and the login completes at once.
  InfoConfigThreadProc(job);
  job->pAnswer = nullptr;
  OnConnected(job);
}

void CQvChildFrameComm::OnConnected(InfoConfigStartBlock* job) {
  {
    std::lock_guard<std::mutex> guard(g_jobLock);
    if (!job || !JobsInFlight().erase(job)) return;
  }
  GetUserGroupList().RemoveAll();
  GetUserGroupList().Append(*job->pGroups);
  GetExpressTextList().RemoveAll();
  GetExpressTextList().Append(*job->pExpress);
  const CommNotice notice = NoticeOfJob(job);
  if (job->nValues[JOB_CONFIG_FOLLOWS]) {
    CommThreadData* site = nullptr;
    CCommLink* link = m_pManager->FindLinkByHandle(notice.nSender, nullptr, &site);
    SetConnectIndicator(1.0f);
    if (m_progress.bExists) {
      m_progress.fPosition = 1.0f;
      m_progress.strStatus = ServerPrefix(notice.nSender) + "连接成功";
      // The report comes outside a notice: the window is brought up to date here.
      m_services->UpdateProgressWindow(m_progress);
    }
    if (site && m_hFrame)
      PostMessage(m_hFrame, g_nMsgGetTevMain, g_nMsgGetTevMain + 103,
                  (LPARAM)(((notice.nValue & 0xFFFF) << 16) | site->m_wLoginFlags));
    if (link) link->SetLoginData(nullptr, 0, link->m_nLoginValue);
    if (job->nValues[JOB_QUOTES_LOGIN]) m_services->RebuildInfoTreeBar();
  }
  FreeListedMarkets();
  FreeJob(job);
}

void CQvChildFrameComm::ReadHyperStatusOptions(CommNotice*) {
  const CString profile = GetAppProfilePath();
  if (ReadProfileIntDefault("选项", "是否使用超文本状态条_资讯浏览", 0, profile) == 0) return;
  m_services->SetHyperStatusUrl(ReadProfileStringCopy("选项", "是否使用超文本状态条_资讯浏览_URL", "", profile));
}
