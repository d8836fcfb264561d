#pragma once
// The local store offered with the transport library's operations, so the connection manager
// can treat it as one more server. Handles are small numbers of live links.
#include "localdata/LocalDiskLink.h"

#include <vector>

enum : SHORT {
  LOCAL_SEND_STORE = 0x0C11,  // store a network answer
  LOCAL_SEND_SERVE = 0x0C12,  // serve a request packet
  LOCAL_SEND_NONE = 0x0C13,
};

// The first handle of the local store's links; the transport's handles stay below it.
constexpr int LOCAL_HANDLE_BASE = 0x4C440000;

#pragma pack(push, 1)
// What SendData takes; it lives in memory only, so the packet is a plain pointer.
struct LocalSendBlock {
  SHORT nKind;
  int nParam;     // handed to the answer saver
  int nLength;    // bytes of the packet
  const void* pPacket;
  int nFlag;      // serve: non-zero serves every category; store: must equal nLength
};
#pragma pack(pop)
static_assert(offsetof(LocalSendBlock, pPacket) == 10);
static_assert(sizeof(LocalSendBlock) == 14 + sizeof(void*));

class CLocalDiskComm : public CObject {
 public:
  CLocalDiskComm() = default;
  ~CLocalDiskComm() override;

  // `params` is the transport's ConnectParams: its window and handle slot are read.
  virtual int Connect(void* params);
  virtual int IsConnect(int handle);
  virtual int Disconnect(int handle);
  virtual int SendData(int handle, const LocalSendBlock* block, int reserved);
  virtual int SendFile(int handle, int file);
  virtual int GetLastError(char* text, int size);
  virtual void ReleaseLink(int handle);

  // The link behind a handle, null when not listed.
  CLocalDiskLink* FindLink(int handle) const;

 private:
  struct Entry {
    int handle;
    CLocalDiskLink* link;
  };
  std::vector<Entry> m_links;
  int m_nextHandle = LOCAL_HANDLE_BASE;
};

// The process-wide connection object.
CLocalDiskComm& GetLocalDiskComm();
