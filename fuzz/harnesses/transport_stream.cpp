// The bytes a hostile server sends after the connection opens, read by the transport: frames,
// the login answer, notices and their relay through the connection manager to a page frame's
// notice handling (OnCommNotice and the answers' dispatch). The server side is a plain loopback
// socket that swallows the login and writes the input, then closes.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "companions/Companions.h"
#include "companions/RecvSend/Loopback.h"
#include "fuzz/FuzzSupport.h"
#include "market/CommDataManager.h"
#include "market/QvChildFrameComm.h"
#include "win32/LibLoader.h"
#include "win32/Windows.h"
#include "globals/Messages.h"

namespace {

using ConnectFn = int(WINAPI*)(void*);
using HandleFn = int(WINAPI*)(int);
using StatusFn = int(WINAPI*)(int, int);

CQvChildFrameComm* g_frame = nullptr;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_nMsgTevCommData && g_frame) return g_frame->OnCommData(wParam, lParam);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Transport {
  ConnectFn connect = nullptr;
  HandleFn disconnect = nullptr;
  StatusFn status = nullptr;
  HandleFn isConnected = nullptr;
  HWND host = nullptr;
  int listener = -1;
  uint16_t port = 0;
};

Transport& Setup() {
  static Transport t = [] {
    Transport s;
    RegisterCompanions();
    HMODULE dll = LoadLibrary("RecvSend.dll");
    s.connect = (ConnectFn)GetProcAddress(dll, "TevConnect");
    s.disconnect = (HandleFn)GetProcAddress(dll, "TevDisconnect");
    s.status = (StatusFn)GetProcAddress(dll, "TevGetConnectStatus");
    s.isConnected = (HandleFn)GetProcAddress(dll, "TevIsConnect");
    WNDCLASS wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "FuzzTransportHost";
    RegisterClass(&wc);
    s.host = CreateWindow(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_frame = new CQvChildFrameComm(s.host);
    int port = 0;
    s.listener = companions::ListenLoopback(&port);
    s.port = (uint16_t)port;
    return s;
  }();
  return t;
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InitStore();
  if (size > (1 << 18)) return 0;
  Transport& t = Setup();
  if (!t.connect || t.listener < 0) return 0;
  // The connection parameters at the offsets the transport reads: port, window, login type, address.
  BYTE params[1024] = {};
  memcpy(params + 338, &t.port, 2);
  const DWORD window = (DWORD)(UINT_PTR)t.host;
  memcpy(params + 342, &window, 4);
  const int loginType = 257;
  memcpy(params + 354, &loginType, 4);
  strcpy((char*)params + 358, "127.0.0.1");
  const int handle = t.connect(params);
  if (handle == 0) return 0;
  std::thread server([&] {
    const int fd = companions::AcceptWithin(t.listener, 5000);
    if (fd < 0) return;
    uint8_t head[12];
    companions::ReceiveWhole(fd, head, sizeof head);  // the login frame's head; the rest is not read
    companions::SendWhole(fd, data, size);
    companions::FinishAndClose(fd, 5000);
  });
  // Every notice is queued before the connection says it is over; then the queue is drained.
  for (int i = 0; i < 20000 && (t.isConnected(handle) || t.status(handle, 0) != 0); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int i = 0; i < 50; ++i) Pump();
  t.disconnect(handle);
  server.join();
  Pump();
  return 0;
}
