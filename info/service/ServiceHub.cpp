/*
 * Logs in to the information service and receives what it pushes, through a hidden window that
 * hears the communication notices. A service notice packet makes the hub call LoginToInfoService,
 * which sends the user and password of site link 1 under the hub's requester id. The answer comes
 * back later through OnCommData to OnLoginAnswer, which fills the shared service account or
 * records the error. Pushed items take a separate path: they are stored in a ring of slots in a
 * profile file and handed to the registered viewer.
 */
#include "info/service/ServiceHub.h"

#include <cstring>

#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/service/RequestTexts.h"
#include "info/service/ServiceAccount.h"
#include "info/service/ServiceRequest.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/PageFrameState.h"
#include "companions/RecvSend/CommNotice.h"
#include "pageframe/QvChildFrame.h"

namespace {

// Its m_error keeps the text of the last failed login and is emptied when a new attempt starts or
// succeeds.
class CServiceHub : public CWnd {
 public:
  LRESULT OnCommData(WPARAM, LPARAM lParam);
  void OnLoginAnswer(const BYTE* payload, int length);
  CString m_error;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CServiceHub, CWnd)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CServiceHub* g_hub = nullptr;
PushedItemViewer g_pushedViewer = nullptr;

// Reads the first row only. A missing column gives an empty text, which atoi turns into 0 for the
// numeric fields.
CString Column(const CMapStringToPtr& map, LPCSTR name) {
  const CStringArray* values = GetServiceColumn(map, name);
  return values && values->GetSize() > 0 ? (*values)[0] : CString();
}

void StorePushed(const BYTE* data, int received) {
  // A push shorter than its record is not kept: the list reads every field of it.
  if (received < (int)sizeof(PushedInfoRecord)) {
    WriteRunLog("pushed information item shorter than its record dropped");
    return;
  }
  PushedInfoRecord record;
  memcpy(&record, data, sizeof record);
  const CString path = GetPromptListPath();
  if (!path.IsEmpty()) StorePushedRecord(path, record);
  // The viewer gets the record even when there is no path or storing it failed.
  if (g_pushedViewer) g_pushedViewer(record);
}

}  // namespace

LRESULT CServiceHub::OnCommData(WPARAM, LPARAM lParam) {
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  // The length test comes before the type is read from the first two bytes; memcpy does that read
  // because the buffer need not be aligned.
  if (!notice || notice->nEvent != 32 || notice->nStage != 4 || !notice->pData || notice->nReceived < 16) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type == PACKET_SERVICE_NOTICE) {
    LoginToInfoService();
  } else if (type == 0x0906) {
    StorePushed(notice->pData, notice->nReceived);
  } else if (type == PACKET_SERVICE) {
    int length = 0;
    // The id is the one LoginToInfoService put into the request; without a payload the packet is
    // passed over.
    if (const BYTE* payload = ServiceAnswerPayload(notice->pData, notice->nReceived, GetRequesterId(this), &length))
      OnLoginAnswer(payload, length);
  }
  return 0;
}

void CServiceHub::OnLoginAnswer(const BYTE* payload, int length) {
  CMapStringToPtr map;
  CString error;
  const int result = CheckServicePacket(map, payload, length, error);
  CServiceAccount& account = GetServiceAccount();
  // An answer without an operator number counts as a failure even when the packet check reports 0.
  if (result != 0 || Column(map, "vc_operator_no").IsEmpty()) {
    m_error = error.IsEmpty() ? CString("资讯服务登录失败") : error;
    // This also drops the password that was stored when the request was sent.
    account.ClearLogin();
    WriteRunLog("information service login: " + m_error);
  } else {
    m_error.Empty();
    account.SetLogin(Column(map, "vc_operator_no"), Column(map, "vc_operator_name"), atoi(Column(map, "l_depart_no")),
                     atoi(Column(map, "l_hq_depart")), Column(map, "vc_rank_no"));
    account.SetReportSite(Column(map, "URL"), Column(map, "SearchUrl"), atoi(Column(map, "STOCKCOUNT")),
                          atoi(Column(map, "TOPCOUNT")), atoi(Column(map, "Gsgg_COUNT")),
                          atoi(Column(map, "Gsgg_TOPCOUNT")), atoi(Column(map, "SearchTopCount")));
    // The pushed summaries are open to every user of the service.
    account.SetNamedItemRight("信息速递", 1);
    // With the list active, IsNamedItemDenied gives 0 for the name set above, while names without
    // a right stay denied.
    account.SetItemListActive(1);
  }
  // Both branches end here, after the last use of the columns.
  FreeServiceTableMap(map);
}

// Returns the existing hub while its window lives, else makes a new one; null when the window
// cannot be created.
CWnd* EnsureServiceHub() {
  if (g_hub && ::IsWindow(g_hub->m_hWnd)) {
    // The list of windows that hear every answer may have been emptied since (a new start).
    UnregisterCommDataWindow(g_hub);
    RegisterCommDataWindow(g_hub);
    return g_hub;
  }
  auto* hub = new CServiceHub;
  if (!hub->CreateEx(0, "STATIC", "QvServiceHub", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0)) {
    delete hub;
    return nullptr;
  }
  // Set only after the window exists, so a failed creation never leaves g_hub on a deleted object.
  g_hub = hub;
  RegisterCommDataWindow(hub);
  return hub;
}

// TRUE means only that the request went out; whether the login succeeded is known once
// OnLoginAnswer has run.
BOOL LoginToInfoService() {
  CCommLink* link = GetCommDataManager().GetSiteLink(1);
  CWnd* hub = EnsureServiceHub();
  if (!link || !hub) return FALSE;
  const CString user = FieldString(link->m_params.szUserId, sizeof link->m_params.szUserId);
  CString password = FieldString(link->m_params.szPassword, sizeof link->m_params.szPassword);
  if (user.IsEmpty()) return FALSE;
  g_hub->m_error.Empty();
  // Stored now because OnLoginAnswer does not take a password from the answer.
  GetServiceAccount().SetLoginPassword(password);
  std::vector<BYTE> packet;
  BuildServiceRequest(BuildOperatorLoginRequest(10000, user, password), SERVICE_OPERATOR_LOGIN, GetRequesterId(hub),
                      packet);
  password.Empty();
  std::vector<BYTE> enveloped, request;
  WrapServiceEnvelope(packet, enveloped);
  WrapServiceRequest(enveloped, request, GetRequesterId(hub));
  // Both buffers hold copies of the password and are no longer needed; request is zeroed only
  // after SendData has read it.
  std::fill(packet.begin(), packet.end(), 0);
  std::fill(enveloped.begin(), enveloped.end(), 0);
  const BOOL sent = link->SendData(request.data(), (int)request.size()) > 0;
  std::fill(request.begin(), request.end(), 0);
  return sent;
}

// On FALSE both output texts are left untouched.
BOOL GetInfoServiceLogin(CString& user, CString& password) {
  const CServiceAccount& account = GetServiceAccount();
  if (!account.IsLoggedIn()) return FALSE;
  user = account.GetUserNo();
  password = account.RevealPassword();
  return TRUE;
}

CString GetInfoServiceLoginError() { return g_hub ? g_hub->m_error : CString(); }

// Number 2 and user "a/b" give "Temp\a_b\2\" under the program folder. Folders are made one level
// at a time because CreateDirectory makes only the last one. Its result is ignored, as it also
// fails for a folder that exists, so a returned path does not prove the folder is there.
CString MakeAttachTempPath(int number, const CString& user) {
  if (number < 1 || user.IsEmpty()) return CString();
  // The user text names one folder: separators and dots of a server-given text do not climb out.
  CString safe = user;
  for (char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'}) safe.Replace(bad, '_');
  if (safe == "." || safe == "..") safe = "_";
  CString path = GetProgramDir() + "Temp\\";
  CreateDirectory(path, nullptr);
  path += safe + "\\";
  CreateDirectory(path, nullptr);
  CString number_;
  number_.Format("%d\\", number);
  path += number_;
  CreateDirectory(path, nullptr);
  return path;
}

// There is one viewer at a time; null turns the calls off.
void SetPushedItemViewer(PushedItemViewer viewer) { g_pushedViewer = viewer; }

// Without the link the user text is empty, so the folder and this path come back empty too.
CString GetPromptListPath() {
  CCommLink* link = GetCommDataManager().GetSiteLink(1);
  const CString user = link ? GetLinkSiteText(link) : CString();
  const CString folder = MakeAttachTempPath(2, user);
  return folder.IsEmpty() ? CString() : folder + "PrompList.dat";
}

// Keeps a ring: LISTCOUNT is the number of slots and LIST the slot to write next. With 20 slots, a
// record written to slot 19 sets LIST to 0, and the next push overwrites slot 0.
BOOL StorePushedRecord(const CString& path, const PushedInfoRecord& record) {
  if (path.IsEmpty()) return FALSE;
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
    WritePrivateProfileString("PROMP", "LISTCOUNT", "20", path);
    WritePrivateProfileString("PROMP", "LIST", "0", path);
  }
  int count = (int)GetPrivateProfileInt("PROMP", "LISTCOUNT", 20, path);
  // The file can hold any number, so values out of range fall back to 20 slots and, below, to slot
  // 0.
  if (count < 1 || count > 1000) count = 20;
  int next = (int)GetPrivateProfileInt("PROMP", "LIST", 0, path);
  if (next < 0 || next >= count) next = 0;
  CString key, value;
  key.Format("%d", next);
  // Encoded as text because raw bytes such as zeros or line breaks would not survive in a profile
  // value. LIST moves only after this write succeeds, so a failed slot is used again.
  if (!WritePrivateProfileString("PROMP", key, TextEncodeHexLetters(&record, sizeof record), path)) return FALSE;
  value.Format("%d", next + 1 >= count ? 0 : next + 1);
  return WritePrivateProfileString("PROMP", "LIST", value, path);
}

// Returns a reference, so callers both read and set the number; it starts at 0.
int& CurrentPushedItemNo() {
  static int number = 0;
  return number;
}

// A field filled to its last byte has no terminator: 8 characters in a field of 8 give all 8, and
// the read stops there.
CString FieldString(const char* field, int size) { return CString(field, (int)strnlen(field, size)); }
