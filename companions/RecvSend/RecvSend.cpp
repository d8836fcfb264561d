// "RecvSend.dll": the transport of the quote and information connections, over TCP with the
// framing of README.md. A reader thread per connection queues what arrives; the UI thread that
// connected drains the queue from a message-only window and sends each notice to the window of
// the connection parameters, so notices arrive synchronously on that thread. The queue is
// bounded: answers to one request fold into the newest, the reader waits while the UI catches
// up, and a connection whose UI never does is dropped.
#include "companions/Companions.h"
#include "companions/RecvSend/AnswerFolding.h"
#include "companions/RecvSend/CommNotice.h"
#include "companions/RecvSend/Framing.h"
#include "companions/RecvSend/LinkSlots.h"
#include "companions/RecvSend/SocketIo.h"
#include "win32/LibLoader.h"
#include "win32/Windows.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace companions {
namespace {

// Offsets of the connection parameters the transport reads.
enum ParamOffset {
  kName = 0, kLoginOption = 192, kUser = 193, kPassword = 257, kPort = 338, kWindow = 342,
  kHandleSlot = 346, kLoginType = 354, kAddress = 358, kLoginLength = 490, kLoginData = 492,
};

constexpr DWORD kLoginTimeoutMs = 20000;  // layer clock: a stalled login is given up
constexpr uint32_t kProgressStep = 64 * 1024;
// Probes the link sends (one every ten seconds) while nothing arrives, or while one frame stays
// incomplete, before the connection counts as dead and is dropped.
constexpr uint32_t kSilentProbes = 3;
// A batch gives the UI thread back after this long (real time), so input between batches waits
// no longer than one batch.
constexpr int kBatchMs = 20;
constexpr uint32_t kFrameProbes = 3;

TransportLimits g_limits;
std::atomic<size_t> g_queued{0};
std::atomic<size_t> g_queuedPeak{0};
std::atomic<size_t> g_refused{0};
std::atomic<size_t> g_received{0};
std::atomic<size_t> g_delivered{0};

void CountQueued(long long change) {
  const size_t now = g_queued += (size_t)change;
  size_t peak = g_queuedPeak;
  while (now > peak && !g_queuedPeak.compare_exchange_weak(peak, now)) {
  }
}

// ---- slots -----------------------------------------------------------------------------------

std::mutex g_slotLock;
std::map<DWORD, void*> g_slots;
DWORD g_nextSlot = 0;

// ---- connections -----------------------------------------------------------------------------

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

enum State { kClosed = 0, kConnecting = 1, kLoggingIn = 2, kConnected = 3 };

struct Notice {
  int event = 0;
  INT_PTR stage = 0;
  std::string text;
  std::vector<uint8_t> bytes;
  // Progress notices of a data answer share its one buffer: the bytes they point at are
  // written before the notice is queued and never again, so no copy per notice is needed.
  std::shared_ptr<const std::vector<uint8_t>> shared;
  int total = 0;
  int received = 0;
};

struct Connection {
  int handle = 0;
  // The reader waits while this much is queued, and gives the connection up when the UI has not
  // taken any of it for the stall limit.
  size_t queuedBytes = 0;
  bool posted = false;  // a wake-up is on its way to the relay window
  std::condition_variable drained;
  // Heartbeat, counted in the probes the link sends: the count when bytes last came, and when
  // the frame being read began (inFrame while it is read).
  std::atomic<uint32_t> probes{0};
  std::atomic<uint32_t> heardAt{0};
  std::atomic<uint32_t> frameAt{0};
  std::atomic<bool> inFrame{false};
  // The same moments in real time: probes sent in a burst (a test's clock) never count as silence.
  std::atomic<int64_t> heardWhen{NowMs()};
  std::atomic<int64_t> frameWhen{0};
  std::mutex reasonLock;
  std::string dropReason;  // why the transport gave the connection up, for the closing notice
  BYTE* params = nullptr;
  HWND relay = nullptr;
  std::atomic<int> fd{-1};
  std::thread reader;
  std::atomic<int> state{kConnecting};
  std::atomic<bool> stopping{false};
  std::atomic<bool> timedOut{false};
  DWORD startTick = 0;
  std::string address;
  uint16_t port = 0;
  std::vector<uint8_t> loginFrame;
  std::mutex queueLock;
  std::deque<Notice> queue;
  std::mutex writeLock;

  ~Connection() {
    Stop();
    CountQueued(-(long long)queuedBytes);  // what the UI never took goes with the connection
  }

  void Stop() {
    stopping = true;
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    if (reader.joinable()) reader.join();
    if (fd >= 0) close(fd);
    fd = -1;
    state = kClosed;
  }

  bool Write(const std::vector<uint8_t>& frame) {
    std::lock_guard<std::mutex> guard(writeLock);
    return SendAll(fd, frame.data(), frame.size());
  }

  // Ends the socket from any thread; the reader then reports the connection closed with the reason.
  void Drop(const std::string& reason) {
    {
      std::lock_guard<std::mutex> guard(reasonLock);
      if (dropReason.empty()) dropReason = reason;
    }
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    drained.notify_all();
  }
  std::string DropReason() {
    std::lock_guard<std::mutex> guard(reasonLock);
    return dropReason;
  }
};

std::mutex g_lock;
std::map<int, std::shared_ptr<Connection>> g_connections;
int g_nextHandle = 0;
std::map<DWORD, HWND> g_relays;  // one message-only window per connecting thread
int g_lastError = 0;

UINT RelayMessage() { return WM_APP + 0x5253; }

std::shared_ptr<Connection> Find(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_connections.find(handle);
  return it == g_connections.end() ? nullptr : it->second;
}

std::shared_ptr<Connection> Take(int handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_connections.find(handle);
  if (it == g_connections.end()) return nullptr;
  auto conn = it->second;
  g_connections.erase(it);
  return conn;
}

size_t QueuedSize(const Notice& n) {
  return n.bytes.size() + n.text.size() + (n.shared && n.stage == 4 ? n.shared->size() : 0) + sizeof n;
}

bool IsWholeAnswer(const Notice& n) { return n.event == 32 && n.stage == 4 && n.shared; }

// Folds a whole answer into the newest queued answer to the same request, and puts the result in
// the newer one's place at the end. Answers queued between them count: their stocks' older records
// are dropped (theirs are newer); one whose records cannot be told apart, or any other notice,
// ends the search, so a fold never moves data past a login, a close or an answer of unknown kind.
void FoldIntoQueued(Connection& conn, Notice& notice) {
  if (!g_limits.fold || !IsWholeAnswer(notice)) return;
  const bool wholeState = IsWholeStateAnswer(*notice.shared);
  if (g_limits.perReceiver && (wholeState || IsQuoteAnswer(*notice.shared))) {
    // Per receiver: the older state of the same request goes, wherever it waits (a ranked page or
    // the index quotes whole, quotes when the newer ones are of the same stocks: the newest quote of
    // a stock replaces an older one not yet shown); answers of other requests between keep their
    // order. A login or close between ends the search.
    for (auto it = conn.queue.end(); it != conn.queue.begin();) {
      --it;
      if (it->event != 32) return;
      if (!IsWholeAnswer(*it) || !IsSameRequest(*it->shared, *notice.shared)) continue;
      if (!wholeState && !IsNewerStateOfSameStocks(*it->shared, *notice.shared)) break;
      conn.queuedBytes -= QueuedSize(*it);
      CountQueued(-(long long)QueuedSize(*it));
      conn.queue.erase(it);
      return;
    }
    return;
  }
  std::set<std::string> between;
  bool anythingBetween = false;
  for (auto it = conn.queue.end(); it != conn.queue.begin();) {
    --it;
    if (it->event != 32) return;
    if (!IsWholeAnswer(*it)) continue;  // progress of a frame: its whole answer follows
    std::vector<uint8_t> folded(*it->shared);
    if (FoldAnswer(folded, *notice.shared, between, anythingBetween)) {
      conn.queuedBytes -= QueuedSize(*it);
      CountQueued(-(long long)QueuedSize(*it));
      conn.queue.erase(it);
      notice.shared = std::make_shared<const std::vector<uint8_t>>(std::move(folded));
      notice.total = notice.received = (int)notice.shared->size();
      return;  // queued at the end by the caller
    }
    if (!AnswerCodes(*it->shared, &between)) return;
    anythingBetween = true;
  }
}

// One wake-up per batch: the relay window is told once, and takes all that came meanwhile.
void Queue(Connection& conn, Notice notice) {
  bool post = false;
  {
    std::lock_guard<std::mutex> guard(conn.queueLock);
    FoldIntoQueued(conn, notice);
    conn.queuedBytes += QueuedSize(notice);
    CountQueued((long long)QueuedSize(notice));
    conn.queue.push_back(std::move(notice));
    post = !conn.posted || !g_limits.batch;
    conn.posted = true;
  }
  if (post) PostMessage(conn.relay, RelayMessage(), (WPARAM)conn.handle, 0);
}

// Waits while the queue is over its limit; false when the connection ends or was given up.
bool WaitForRoom(Connection& conn) {
  std::unique_lock<std::mutex> guard(conn.queueLock);
  const auto since = std::chrono::steady_clock::now();
  while (conn.queuedBytes > g_limits.queueBytes) {
    if (conn.stopping || !conn.DropReason().empty()) return false;
    if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(g_limits.stallMs)) {
      guard.unlock();
      conn.Drop("接收队列积压，连接已断开");
      return false;
    }
    conn.drained.wait_for(guard, std::chrono::milliseconds(20));
  }
  return true;
}

// Hands the queued notices of one connection to its notify window, one at a time; a notice
// handler may disconnect the connection, which ends the walk.
void Deliver(int handle) {
  static const UINT commData = RegisterWindowMessage("TEV Comm Data");
  // The batch is what is queued now; what comes meanwhile waits for the next wake-up, so keys and
  // paints get their turn between batches however fast the server sends.
  size_t batch = 0;
  const auto batchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBatchMs);
  if (auto conn = Find(handle)) {
    std::lock_guard<std::mutex> guard(conn->queueLock);
    batch = g_limits.batch ? conn->queue.size() : SIZE_MAX;
  }
  for (;; --batch) {
    auto conn = Find(handle);
    if (!conn) return;
    Notice item;
    {
      std::lock_guard<std::mutex> guard(conn->queueLock);
      if (conn->queue.empty()) {
        conn->posted = false;
        return;
      }
      // Keys and clicks come first: waiting input ends the batch before its next notice.
      const bool inputWaits = g_limits.inputFirst && GetInputState();
      if (batch == 0 || inputWaits || (g_limits.batch && std::chrono::steady_clock::now() > batchEnd)) {
        // Input waits behind posted messages, so a busy link comes back on a timer after it.
        if (inputWaits || GetInputState())
          SetTimer(conn->relay, (UINT_PTR)handle, 0, nullptr);
        else
          PostMessage(conn->relay, RelayMessage(), (WPARAM)handle, 0);
        return;
      }
      item = std::move(conn->queue.front());
      conn->queue.pop_front();
      conn->queuedBytes -= QueuedSize(item);
      CountQueued(-(long long)QueuedSize(item));
    }
    conn->drained.notify_all();
    DWORD window;
    int loginType;
    memcpy(&window, conn->params + kWindow, 4);
    memcpy(&loginType, conn->params + kLoginType, 4);
    CommNotice notice{};
    notice.nSize = COMMNOTICE_SIZE;
    notice.nSender = handle;
    notice.nEvent = item.event;
    notice.nValue = (item.event == 2 || item.event == 4) ? loginType : 0;
    switch (item.event) {
      case 2:
        notice.nStage = item.stage;
        notice.pszError = item.text.empty() ? nullptr : item.text.c_str();
        break;
      case 4:
        // The answer's length goes with it, so the receiver reads no further than it arrived.
        notice.pLogin = item.bytes.data();
        notice.nTotal = notice.nReceived = (int)item.bytes.size();
        break;
      case 8:
        notice.nStage = item.stage;
        notice.pszError = item.text.empty() ? nullptr : item.text.c_str();  // why the transport dropped it
        break;
      case 32:
        if (item.stage == 4) ++g_delivered;
        notice.nStage = item.stage;
        notice.nTotal = item.total;
        notice.nReceived = item.received;
        notice.pData = const_cast<BYTE*>(item.shared ? item.shared->data() : item.bytes.data());
        break;
      case 256:
        notice.pszStatus = item.text.c_str();
        break;
    }
    SendMessage((HWND)(UINT_PTR)window, commData, 0, (LPARAM)&notice);
  }
}

LRESULT CALLBACK RelayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == RelayMessage()) {
    Deliver((int)wParam);
    return 0;
  }
  if (msg == WM_TIMER) {
    KillTimer(hwnd, wParam);
    Deliver((int)wParam);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND RelayWindowOfThisThread() {
  static const char* className = "TevRecvSendRelay";
  // Links connect from several threads: the class is registered once, whoever comes first.
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RelayProc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
  });
  const DWORD thread = GetCurrentThreadId();
  std::lock_guard<std::mutex> guard(g_lock);
  HWND& relay = g_relays[thread];
  if (!relay || !IsWindow(relay))
    relay = CreateWindowEx(0, className, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  return relay;
}

// Every whole read counts as a sign of life for the heartbeat.
bool ReadAll(Connection& conn, void* buffer, size_t length) {
  if (!RecvAll(conn.fd, buffer, length)) return false;
  conn.heardAt = conn.probes.load();
  conn.heardWhen = NowMs();
  return true;
}

// Waits for the first byte of the next frame, which starts the frame's time.
bool AwaitFrame(Connection& conn) {
  uint8_t first;
  for (;;) {
    const ssize_t n = recv(conn.fd, &first, 1, MSG_PEEK);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    conn.frameAt = conn.probes.load();
    conn.frameWhen = NowMs();
    conn.inFrame = true;
    return true;
  }
}

// Connects without blocking past a stop request.
bool ConnectSocket(Connection& conn) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(conn.port);
  if (getaddrinfo(conn.address.c_str(), port.c_str(), &hints, &found) != 0 || !found) return false;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    freeaddrinfo(found);
    return false;
  }
  conn.fd = fd;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  int rc = connect(fd, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  if (rc != 0 && errno != EINPROGRESS) return false;
  while (rc != 0) {
    if (conn.stopping) return false;
    pollfd p{fd, POLLOUT, 0};
    rc = poll(&p, 1, 50);
    if (rc < 0 && errno != EINTR) return false;
    if (rc > 0) {
      int error = 0;
      socklen_t size = sizeof error;
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error != 0) return false;
      rc = 0;
      break;
    }
    rc = -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return true;
}

// The notice is queued before the state says closed, so whoever sees the attempt over finds
// its failure already on the way.
void Fail(Connection& conn, const char* text, bool final = false) {
  if (!conn.stopping || conn.timedOut) {
    Notice n;
    n.event = 2;
    n.stage = final ? 1 : 0;
    n.text = conn.timedOut ? "连接超时" : text;
    Queue(conn, std::move(n));
  }
  conn.state = kClosed;
}

// The connection outlives its reader: it is destroyed only after Stop joined this thread.
void ReaderMain(Connection* conn) {
  if (!ConnectSocket(*conn)) return Fail(*conn, "无法连接到服务器");
  conn->state = kLoggingIn;
  if (!conn->Write(conn->loginFrame)) return Fail(*conn, "发送登录请求失败");
  for (;;) {
    conn->inFrame = false;
    if (!WaitForRoom(*conn)) break;
    if (!AwaitFrame(*conn)) break;
    wire::Head head;
    if (!ReadAll(*conn, &head, sizeof head)) break;
    if (!wire::HeadIsValid(head)) break;
    auto buffer = std::make_shared<std::vector<uint8_t>>(head.length);
    std::vector<uint8_t>& body = *buffer;
    bool complete = true;
    uint32_t got = 0;
    while (got < head.length) {
      const uint32_t step = std::min<uint32_t>(head.length - got, kProgressStep);
      if (!ReadAll(*conn, body.data() + got, step)) {
        complete = false;
        break;
      }
      got += step;
      if (head.kind == wire::kData && got < head.length) {
        Notice n;
        n.event = 32;
        n.stage = 1;
        n.total = (int)head.length;
        n.received = (int)got;
        n.shared = buffer;
        Queue(*conn, std::move(n));
      }
    }
    if (!complete) break;
    switch (head.kind) {
      case wire::kLoginAnswer: {
        conn->state = kConnected;
        Notice n;
        n.event = 4;
        n.bytes = std::move(body);
        Queue(*conn, std::move(n));
        break;
      }
      case wire::kLoginRefused: {
        Notice n;
        n.event = 2;
        n.stage = (head.flags & 1) ? 1 : 0;
        n.text.assign(body.begin(), body.end());
        Queue(*conn, std::move(n));
        conn->stopping = true;  // the refusal is the last thing this connection reports
        conn->state = kClosed;
        return;
      }
      case wire::kData: {
        if (conn->state != kConnected) break;
        ++g_received;
        // What can be no answer costs this thread, not the UI's.
        if (g_limits.refuseOnReader && !CanBeAnswer(body.data(), body.size())) {
          ++g_refused;
          break;
        }
        Notice n;
        n.event = 32;
        n.stage = 4;
        n.total = n.received = (int)head.length;
        n.shared = buffer;
        Queue(*conn, std::move(n));
        break;
      }
      case wire::kStatus: {
        Notice n;
        n.event = 256;
        n.text.assign(body.begin(), body.end());
        Queue(*conn, std::move(n));
        break;
      }
      default:
        break;
    }
  }
  const int was = conn->state;
  conn->inFrame = false;
  if (conn->stopping && !conn->timedOut) {
    conn->state = kClosed;
    return;
  }
  if (was == kConnected) {
    Notice n;
    n.event = 8;
    n.text = conn->DropReason();
    Queue(*conn, std::move(n));
    conn->state = kClosed;
  } else {
    Fail(*conn, "服务器断开了连接");
  }
}

// ---- exports ---------------------------------------------------------------------------------

int WINAPI TevCommInit(LPCSTR, void*) { return 1; }

int WINAPI TevDisconnect(int handle) {
  auto conn = Take(handle);
  if (!conn) {
    g_lastError = 1;
    return 0;
  }
  conn->Stop();
  return 1;
}

int WINAPI TevConnect(void* paramBlock) {
  auto* params = static_cast<BYTE*>(paramBlock);
  if (!params) return 0;
  // A link connects again with the same parameters: its old connection goes first.
  std::vector<int> old;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (auto& [h, c] : g_connections)
      if (c->params == params) old.push_back(h);
  }
  for (int h : old) TevDisconnect(h);

  auto conn = std::make_shared<Connection>();
  conn->params = params;
  conn->address.assign((const char*)params + kAddress, strnlen((const char*)params + kAddress, 128));
  memcpy(&conn->port, params + kPort, 2);
  if (conn->address.empty() || conn->port == 0) {
    g_lastError = 2;
    return 0;
  }
  std::vector<uint8_t> login(wire::kLoginFixed);
  memcpy(login.data(), params + kLoginType, 4);
  login[4] = params[kLoginOption];
  memcpy(login.data() + 5, params + kUser, 64);
  memcpy(login.data() + 69, params + kPassword, 64);
  WORD loginLength;
  DWORD loginId;
  memcpy(&loginLength, params + kLoginLength, 2);
  memcpy(&loginId, params + kLoginData, 4);
  const void* loginData = loginLength ? LookupLinkSlot(loginId) : nullptr;
  if (!loginData) loginLength = 0;
  memcpy(login.data() + 133, &loginLength, 2);
  if (loginLength) login.insert(login.end(), (const uint8_t*)loginData, (const uint8_t*)loginData + loginLength);
  conn->loginFrame = wire::Frame(wire::kLogin, login.data(), login.size());
  conn->relay = RelayWindowOfThisThread();
  conn->startTick = GetTickCount();
  {
    std::lock_guard<std::mutex> guard(g_lock);
    // Handles stay below the local store's range (from 0x4C440000), which the page frame tells
    // apart by the notice's sender.
    if (g_nextHandle >= 0x40000000) g_nextHandle = 0;
    conn->handle = ++g_nextHandle;
    g_connections[conn->handle] = conn;
  }
  DWORD slotId;
  memcpy(&slotId, params + kHandleSlot, 4);
  if (auto* slot = static_cast<int*>(LookupLinkSlot(slotId))) *slot = conn->handle;
  Notice connecting;
  connecting.event = 1;
  Queue(*conn, std::move(connecting));
  conn->reader = std::thread(ReaderMain, conn.get());
  return conn->handle;
}

int WINAPI TevIsConnect(int handle) {
  auto conn = Find(handle);
  return conn && conn->state == kConnected ? 1 : 0;
}

int WINAPI TevSendData(int handle, const void* buffer, int length) {
  auto conn = Find(handle);
  if (!conn || conn->state != kConnected) return 0;
  if (!buffer || length == -1) {
    // The link probes on its timer: a server silent for several probes, or one whose frame has
    // not completed within them (a trickle of bytes), is dropped so the link connects again.
    const uint32_t probes = ++conn->probes;
    const int64_t now = NowMs();
    if (conn->inFrame && probes - conn->frameAt >= kFrameProbes && now - conn->frameWhen >= g_limits.heartbeatFloorMs) {
      conn->Drop("数据帧未能按时收完，连接已断开");
      return 1;  // the close notice, with the reason, follows from the reader
    }
    if (probes - conn->heardAt >= kSilentProbes && now - conn->heardWhen >= g_limits.heartbeatFloorMs) {
      conn->Drop("服务器长时间无响应，连接已断开");
      return 1;
    }
    return conn->Write(wire::Frame(wire::kPing, nullptr, 0)) ? 1 : 0;
  }
  if (length <= 0) return 0;
  return conn->Write(wire::Frame(wire::kData, buffer, (size_t)length)) ? length : 0;
}

// With 0 the site is given up: its connection ends without further notices.
int WINAPI TevSendFile(int handle, int value) {
  if (value == 0) return TevDisconnect(handle);
  g_lastError = 3;  // "本版本不支持此功能"
  return 0;
}

int WINAPI TevGetLastError(int, int) { return g_lastError; }

int WINAPI TevSetCommOptions(int, void* params, HWND window, int, void*) {
  if (params && window) {
    const DWORD w = (DWORD)(UINT_PTR)window;
    memcpy(static_cast<BYTE*>(params) + kWindow, &w, 4);
  }
  return 1;
}

void WINAPI SetControlColor(int, int) {}

// 1 while the socket connects, 2 while the login is awaited, 0 otherwise. A login that takes
// longer than the timeout is given up here, on the caller's clock.
int WINAPI TevGetConnectStatus(int handle, int) {
  auto conn = Find(handle);
  if (!conn) return 0;
  const int state = conn->state;
  if (state != kConnecting && state != kLoggingIn) return 0;
  // The attempt stays under way until its failure has been queued.
  if (!conn->timedOut && GetTickCount() - conn->startTick >= kLoginTimeoutMs) {
    conn->timedOut = true;
    conn->stopping = true;
    if (conn->fd >= 0) shutdown(conn->fd, SHUT_RDWR);
  }
  return state;
}

}  // namespace

void SetTransportLimits(const TransportLimits& limits) { g_limits = limits; }
TransportLimits GetTransportLimits() { return g_limits; }
size_t TransportQueuedBytes() { return g_queued; }
size_t TransportQueuedPeak() { return g_queuedPeak; }
size_t TransportRefusedFrames() { return g_refused; }
size_t TransportReceivedFrames() { return g_received; }
size_t TransportDeliveredAnswers() { return g_delivered; }

DWORD RegisterLinkSlot(void* address) {
  std::lock_guard<std::mutex> guard(g_slotLock);
  const DWORD id = ++g_nextSlot;
  g_slots[id] = address;
  return id;
}

void ReleaseLinkSlot(DWORD id) {
  std::lock_guard<std::mutex> guard(g_slotLock);
  g_slots.erase(id);
}

void* LookupLinkSlot(DWORD id) {
  std::lock_guard<std::mutex> guard(g_slotLock);
  auto it = g_slots.find(id);
  return it == g_slots.end() ? nullptr : it->second;
}

}  // namespace companions

void RegisterRecvSendDll() {
  using namespace companions;
  platform::RegisterBuiltinModule("RecvSend.dll", {
      {"TevCommInit", &TevCommInit},
      {"TevConnect", &TevConnect},
      {"TevIsConnect", &TevIsConnect},
      {"TevDisconnect", &TevDisconnect},
      {"TevSendData", &TevSendData},
      {"TevSendFile", &TevSendFile},
      {"TevGetLastError", &TevGetLastError},
      {"TevSetCommOptions", &TevSetCommOptions},
      {"SetControlColor", &SetControlColor},
      {"TevGetConnectStatus", &TevGetConnectStatus},
  });
}
