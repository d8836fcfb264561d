#pragma once
// A local-disk connection of a test: a hidden window that keeps a copy of every complete answer,
// and the store and serve sends of the transport interface.
#include "companions/RecvSend/LinkSlots.h"
#include "localdata/LocalDiskComm.h"
#include "market/Packets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include "globals/Messages.h"

class LocalConnection {
 public:
  LocalConnection() {
    WNDCLASS wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "LocalConnectionHost";
    RegisterClass(&wc);
    Answers().clear();
    m_window = CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ConnectParams params{};
    params.dwWindow = (DWORD)(UINT_PTR)m_window;
    params.dwHandleSlot = companions::RegisterLinkSlot(&m_handle);
    EXPECT_EQ(GetLocalDiskComm().Connect(&params), 1);
    companions::ReleaseLinkSlot(params.dwHandleSlot);
  }
  ~LocalConnection() {
    GetLocalDiskComm().Disconnect(m_handle);
    DestroyWindow(m_window);
  }
  LocalConnection(const LocalConnection&) = delete;
  LocalConnection& operator=(const LocalConnection&) = delete;

  // The answers one request brings back.
  std::vector<std::vector<BYTE>> Serve(const std::vector<BYTE>& request) {
    Answers().clear();
    LocalSendBlock block{LOCAL_SEND_SERVE, 0, (int)request.size(), request.data(), 1};
    GetLocalDiskComm().SendData(m_handle, &block, 0);
    return Answers();
  }
  // The send's result for an answer handed to the store.
  int Store(const std::vector<BYTE>& answer) {
    LocalSendBlock block{LOCAL_SEND_STORE, 0, (int)answer.size(), answer.data(), (int)answer.size()};
    return GetLocalDiskComm().SendData(m_handle, &block, 0);
  }

 private:
  static std::vector<std::vector<BYTE>>& Answers() {
    static std::vector<std::vector<BYTE>> answers;
    return answers;
  }
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != g_nMsgTevCommData) return DefWindowProc(hwnd, msg, wParam, lParam);
    const CommNotice* n = reinterpret_cast<const CommNotice*>(lParam);
    if (n->nEvent == COMM_EVENT_DATA && n->nStage == COMM_STAGE_COMPLETE)
      Answers().emplace_back(n->pData, n->pData + n->nReceived);
    return 0;
  }

  HWND m_window = nullptr;
  int m_handle = 0;
};

// A packet of `length` zero bytes with its type, count and code.
inline std::vector<BYTE> MakePacket(WORD type, SHORT count, const CodeInfo& code, size_t length) {
  std::vector<BYTE> p(length, 0);
  memcpy(p.data(), &type, 2);
  memcpy(p.data() + 8, &code, 8);
  memcpy(p.data() + 16, &count, 2);
  return p;
}

template <class T>
T ReadAt(const std::vector<BYTE>& bytes, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= bytes.size()) memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

template <class T>
void PutAt(std::vector<BYTE>& bytes, size_t offset, T value) {
  memcpy(bytes.data() + offset, &value, sizeof(T));
}

// An intraday request: the code in the head and again at 20, serial and requester to be echoed.
inline std::vector<BYTE> IntradayRequest(WORD type, const CodeInfo& code, size_t length = 28, SHORT count = 1) {
  std::vector<BYTE> r = MakePacket(type, count, code, length);
  r[2] = 0x21;
  PutAt<DWORD>(r, 4, 0xC0FFEE);
  memcpy(r.data() + 20, &code, sizeof code);
  return r;
}

// Bytes of a packet as text for comparisons; "<short>" when the packet ends before them.
inline std::string Slice(const std::vector<BYTE>& bytes, size_t offset, size_t length) {
  return offset + length <= bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data() + offset), length)
                                         : std::string("<short>");
}
