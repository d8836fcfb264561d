#include "localdata/LocalDiskComm.h"

#include <climits>

#include "companions/RecvSend/LinkSlots.h"
#include "market/Packets.h"

#include <new>
#include "globals/Messages.h"

namespace {

// Kept beside the object, as the transport keeps its own: one text for the whole process.
CString g_lastError;

void SetCommError(LPCSTR text) { g_lastError = text; }
void ClearCommError() { g_lastError.Empty(); }

constexpr char kBadHandle[] = "非法的通讯句柄";
constexpr char kNoMemory[] = "内存不足";
constexpr char kGeneral[] = "一般性错误";
constexpr char kUnsupported[] = "本版本不支持此功能";

}  // namespace


CLocalDiskComm& GetLocalDiskComm() {
  static CLocalDiskComm comm;
  return comm;
}

CLocalDiskComm::~CLocalDiskComm() {
  for (Entry& entry : m_links) delete entry.link;
  m_links.clear();
}

CLocalDiskLink* CLocalDiskComm::FindLink(int handle) const {
  for (const Entry& entry : m_links)
    if (entry.handle == handle) return entry.link;
  return nullptr;
}

int CLocalDiskComm::Connect(void* params) {
  ClearCommError();
  const ConnectParams* connect = static_cast<const ConnectParams*>(params);
  int* slot = connect ? static_cast<int*>(companions::LookupLinkSlot(connect->dwHandleSlot)) : nullptr;
  if (slot) *slot = 0;
  HWND window = connect ? (HWND)(UINT_PTR)connect->dwWindow : nullptr;
  CLocalDiskLink* link = new (std::nothrow) CLocalDiskLink(window, g_nMsgTevCommData);
  if (link == nullptr) {
    SetCommError(kNoMemory);
    return 0;
  }
  // Handles live in a range of their own: the page frame tells local answers from network ones by
  // the notice's sender, and the transport numbers its connections from 1. Handle 0 means "no
  // connection" to every caller, so the counter wraps back to the range's start.
  auto take = [this] {
    const int h = m_nextHandle;
    m_nextHandle = h == INT_MAX ? LOCAL_HANDLE_BASE : h + 1;
    return h;
  };
  int handle = take();
  while (FindLink(handle)) handle = take();
  link->SetHandle(handle);
  m_links.push_back({handle, link});
  if (slot) *slot = handle;
  return 1;
}

int CLocalDiskComm::IsConnect(int handle) {
  ClearCommError();
  if (FindLink(handle)) return 1;
  SetCommError(kBadHandle);
  return 0;
}

int CLocalDiskComm::Disconnect(int handle) {
  if (!FindLink(handle)) {
    SetCommError(kBadHandle);
    return 0;
  }
  ClearCommError();
  ReleaseLink(handle);
  return 1;
}

int CLocalDiskComm::SendData(int handle, const LocalSendBlock* block, int /*reserved*/) {
  ClearCommError();
  CLocalDiskLink* link = FindLink(handle);
  if (link == nullptr) {
    SetCommError(kBadHandle);
    return 0;
  }
  if (block == nullptr) {
    SetCommError(kGeneral);
    return 0;
  }
  int result = 0;
  switch (block->nKind) {
    case LOCAL_SEND_STORE:
      // A stored answer is reported as stored; the caller keeps going either way.
      result = link->StoreAnswer(block) ? 1 : 0;
      break;
    case LOCAL_SEND_SERVE:
      result = link->ServeBundle(block->pPacket, block->nLength, block->nFlag);
      break;
    case LOCAL_SEND_NONE:
      result = 0;
      break;
    default:
      result = link->ServeBundle(block->pPacket, block->nLength, 1);
      break;
  }
  if (result == 0) SetCommError(kGeneral);
  return result;
}

int CLocalDiskComm::SendFile(int /*handle*/, int /*file*/) {
  SetCommError(kUnsupported);
  return 0;
}

int CLocalDiskComm::GetLastError(char* text, int size) {
  if (g_lastError.IsEmpty()) return 0;
  if (text != nullptr && size > 0) lstrcpyn(text, g_lastError, size);
  return 1;
}

void CLocalDiskComm::ReleaseLink(int handle) {
  for (auto it = m_links.begin(); it != m_links.end(); ++it) {
    if (it->handle != handle) continue;
    CLocalDiskLink* link = it->link;
    m_links.erase(it);
    delete link;
    return;
  }
}
