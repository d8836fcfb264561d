/*
 * Runs a loopback server that speaks a framed protocol, records the logins and requests it gets,
 * and can be set to misbehave towards its clients. An acceptor thread admits connections and gives
 * each a thread of its own, which reads frames until the peer fails, breaks a rule or the server
 * stops. Settings, records and the connection list share m_lock; a connection thread copies what
 * it needs under it and sends after letting go. Data answers pass through one function that
 * applies the current misbehaviour, while broadcasts go out as they stand. A connection's
 * descriptor is closed only after its thread has been joined.
 */
#include "companions/QuoteServer/QuoteServer.h"
#include "companions/RecvSend/Loopback.h"

#include "companions/RecvSend/Framing.h"
#include "companions/RecvSend/SocketIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>

namespace companions {

namespace {

// A frame, once begun, arrives whole within this; a connection says its login within the other.
constexpr int kFrameWindowMs = 10000;
constexpr int kLoginWindowMs = 30000;
// What the server keeps of requests and logins for tests, at most.
constexpr size_t kRecordCount = 4096;
constexpr size_t kRecordBytes = 16u << 20;

// Drops the older half of a record once it holds too many entries or bytes, so a long-running
// server fed large requests does not grow.
template <class Record, class SizeOf>
void TrimRecord(std::vector<Record>& record, size_t& bytes, SizeOf sizeOf) {
  // Size 4096 drops 2048 entries and keeps the newest 2048. The +1 rounds up, so a lone entry
  // above the byte limit is dropped too instead of staying for ever.
  if (record.size() < kRecordCount && bytes <= kRecordBytes) return;
  record.erase(record.begin(), record.begin() + (std::ptrdiff_t)(record.size() + 1) / 2);
  bytes = 0;
  for (const Record& r : record) bytes += sizeOf(r);
}

}  // namespace

// Shared by the connection list, the serving thread and a running SendTo. Where both locks are
// needed, m_lock is taken before writeLock, so code that holds writeLock must not ask for m_lock.
struct QuoteServer::Client {
  int fd = -1;
  int id = 0;
  std::thread thread;
  std::mutex writeLock;
  std::atomic<bool> loggedIn{false};
  std::atomic<bool> open{true};
  std::atomic<bool> finished{false};

  // A peer that stops reading is given up when a write times out, so it cannot hold the others.
  bool Write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(writeLock);
    return WriteLocked(bytes);
  }
  // The login answer and the flag under one lock: nothing reaches the peer before its answer, and
  // a peer that has read its answer is seen logged in by whoever sends next (LoggedIn waits for
  // the flag). Otherwise an answer read at once could find the flag not yet set, and the sends
  // that followed it would pass the peer by.
  bool LogIn(const std::vector<uint8_t>& answer) {
    std::lock_guard<std::mutex> guard(writeLock);
    if (!WriteLocked(answer)) return false;
    loggedIn = true;
    return true;
  }
  bool LoggedIn() {
    // A set flag needs no lock. An unset one may belong to a login whose answer is just being
    // written, so the slow path waits for that write to end and looks again.
    if (loggedIn) return open;
    std::lock_guard<std::mutex> guard(writeLock);
    return open && loggedIn;
  }
  // The caller holds writeLock. After a failed send the peer may have part of a frame, so nothing
  // more can follow it; the shutdown also wakes the reading thread, which then ends the
  // connection.
  bool WriteLocked(const std::vector<uint8_t>& bytes) {
    if (!open) return false;
    if (SendAll(fd, bytes.data(), bytes.size())) return true;
    open = false;
    shutdown(fd, SHUT_RDWR);
    return false;
  }
  // Reads the buffer whole. The first byte may wait `firstMs` (-1: as long as the connection
  // lives), the rest of it at most kFrameWindowMs: a peer that stalls inside a frame, or that
  // never logs in, cannot hold a connection (and its thread) for ever.
  bool Read(void* buffer, size_t length, int firstMs, const std::atomic<bool>& stopping) {
    auto* p = static_cast<uint8_t*>(buffer);
    auto end = firstMs < 0 ? std::chrono::steady_clock::time_point::max()
                           : std::chrono::steady_clock::now() + std::chrono::milliseconds(firstMs);
    bool started = false;
    while (length) {
      if (!open || stopping || std::chrono::steady_clock::now() >= end) return false;
      pollfd ready{fd, POLLIN, 0};
      // The short poll bounds how long a Stop or a Close goes unnoticed while no bytes come.
      const int polled = poll(&ready, 1, 100);
      if (polled < 0 && errno != EINTR) return false;
      if (polled <= 0) continue;
      const ssize_t n = recv(fd, p, length, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      // The first bytes may only bring the deadline nearer. With 30 s for a login, a head begun at
      // 5 s must be whole at 15 s, but one begun at 25 s still ends at 30 s.
      if (!started) end = std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameWindowMs));
      started = true;
      p += n;
      length -= (size_t)n;
    }
    return true;
  }
  // Takes no writeLock, so it can break off a write that is blocked while holding it. The
  // descriptor stays open, since the serving thread may still be using its number.
  void Close() {
    open = false;
    shutdown(fd, SHUT_RDWR);
  }
};

QuoteServer::QuoteServer() : m_refusal("用户名或密码错误") {}

QuoteServer::~QuoteServer() { Stop(); }

// Needs a stopped server: assigning to m_acceptor while it still runs a thread would end the
// process.
int QuoteServer::Start(int port) {
  if (port < 0 || port > 65535) return 0;
  // A burst of connections waits in the kernel's queue until the acceptor takes it (and turns away
  // what is over the limit itself): a short queue drops them, and each dropped one costs its
  // client a second before it tries again.
  m_listen = ListenLoopback(&port, 128);
  if (m_listen < 0) return 0;
  m_port = port;
  // Cleared before the thread starts; left set by an earlier Stop, it would make the accept loop
  // return at once.
  m_stopping = false;
  m_acceptor = std::thread(&QuoteServer::AcceptLoop, this);
  return m_port;
}

// The acceptor is joined first, so no client can join the list after it is swapped out. The
// clients are joined without m_lock, because their threads take it themselves. Not to be called
// from a request handler, which would have its own thread wait for itself. A second call finds
// m_listen at -1 and does nothing.
void QuoteServer::Stop() {
  if (m_listen < 0) return;
  m_stopping = true;
  if (m_acceptor.joinable()) m_acceptor.join();
  close(m_listen);
  m_listen = -1;
  std::vector<std::shared_ptr<Client>> clients;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    clients.swap(m_clients);
  }
  for (auto& c : clients) {
    c->Close();
    if (c->thread.joinable()) c->thread.join();
    close(c->fd);
  }
}

void QuoteServer::AcceptLoop() {
  while (!m_stopping) {
    pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const timeval sendLimit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    // Called before m_lock is taken below, as it takes that lock itself. Ended connections are
    // therefore kept until the next one arrives or the server stops.
    ReapClosed();
    auto client = std::make_shared<Client>();
    client->fd = fd;
    std::lock_guard<std::mutex> guard(m_lock);
    int live = 0;
    // Counts by open, not by list size, so a connection that has ended but is not yet joined takes
    // no place.
    for (auto& c : m_clients) live += c->open ? 1 : 0;
    if (live >= m_maxConnections) {
      close(fd);
      continue;
    }
    client->id = m_nextId++;
    m_clients.push_back(client);
    client->thread = std::thread(&QuoteServer::Serve, this, client);
  }
}

// Connections that ended are joined and forgotten, so a long-running server does not grow.
void QuoteServer::ReapClosed() {
  std::vector<std::shared_ptr<Client>> done;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_clients.begin(); it != m_clients.end();) {
      if ((*it)->finished) {
        done.push_back(*it);
        it = m_clients.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside m_lock so that other threads are not held up. The wait is short, because
  // finished is the last thing a serving thread sets.
  for (auto& c : done) {
    if (c->thread.joinable()) c->thread.join();
    close(c->fd);
  }
}

// Bytes not written here stay 0. On a little-endian machine, type 258 and identity 5000 give 02 01
// at offset 0, 88 13 at 4, 02 01 again at 8 and FF FF at 16; any other type leaves offset 8 at 0.
QuoteServer::Packet QuoteServer::LoginAnswer(int loginType, int identity, uint16_t flags) {
  Packet answer(24, 0);
  const uint16_t type = (uint16_t)loginType;
  const uint16_t kind = loginType == 258 ? 258 : 0;
  const int16_t config = -1;
  memcpy(&answer[0], &type, 2);
  memcpy(&answer[4], &identity, 4);
  memcpy(&answer[8], &kind, 2);
  memcpy(&answer[10], &flags, 2);
  memcpy(&answer[16], &config, 2);
  return answer;
}

// The caller holds m_lock.
QuoteServer::Packet QuoteServer::AnswerFor(int loginType) const {
  for (const auto& [type, answer] : m_answers)
    if (type == loginType) return answer;
  return LoginAnswer(loginType, m_port);
}

// In this loop a break ends the connection through the common clean-up below, and a continue only
// passes over the frame. Frames of an unknown kind, and data before the login, are read and
// dropped.
void QuoteServer::Serve(std::shared_ptr<Client> client) {
  for (;;) {
    wire::Head head;
    if (!client->Read(&head, sizeof head, client->loggedIn ? -1 : kLoginWindowMs, m_stopping) ||
        !wire::HeadIsValid(head))
      break;
    uint32_t limit;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      limit = m_maxBody;
    }
    // Checked before the body is allocated, so a head alone cannot make the server reserve a huge
    // buffer. The limit is read anew for each frame, so a change reaches open connections too.
    if (head.length > limit) break;
    Packet body(head.length);
    if (head.length && !client->Read(body.data(), body.size(), kFrameWindowMs, m_stopping)) break;
    if (head.kind == wire::kLogin) {
      // The fixed part holds the type at 0, the option at 4, 64 bytes of user at 5, 64 bytes of
      // password at 69 and the length of the extra data at 133. A text that fills its field needs
      // no terminator.
      if (body.size() < wire::kLoginFixed) break;
      LoginRecord record;
      memcpy(&record.loginType, body.data(), 4);
      record.option = body[4];
      record.user.assign((const char*)&body[5], strnlen((const char*)&body[5], 64));
      record.password.assign((const char*)&body[69], strnlen((const char*)&body[69], 64));
      uint16_t extra;
      memcpy(&extra, &body[133], 2);
      if (wire::kLoginFixed + extra > body.size()) break;
      record.loginData.assign(body.begin() + wire::kLoginFixed, body.begin() + wire::kLoginFixed + extra);
      LoginMode mode;
      Packet answer;
      std::vector<Packet> initial;
      std::string refusal;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        m_loginBytes += record.loginData.size();
        // Recorded before the mode is looked at, so refused and stalled logins are in the record
        // as well.
        m_logins.push_back(record);
        TrimRecord(m_logins, m_loginBytes, [](const LoginRecord& r) { return r.loginData.size(); });
        ++m_loginCount;
        mode = m_mode;
        answer = AnswerFor(record.loginType);
        initial = m_initial;
        refusal = m_refusal;
      }
      // A peer that has not logged in yet gets a fresh login window with the next read and is
      // closed when that runs out.
      if (mode == LoginMode::Stall) continue;
      if (mode == LoginMode::Close) break;
      if (mode == LoginMode::Refuse || mode == LoginMode::RefuseFinal) {
        client->Write(wire::Frame(wire::kLoginRefused, refusal.data(), refusal.size(),
                                  mode == LoginMode::RefuseFinal ? 1 : 0));
        break;
      }
      if (!client->LogIn(wire::Frame(wire::kLoginAnswer, answer.data(), answer.size()))) break;
      // Goes through the misbehaviour too, even with no initial packets: this is where the Reset
      // mode ends a connection after its login.
      if (!SendAnswers(*client, initial)) break;
    } else if (head.kind == wire::kPing) {
      // Counted in the Silence mode as well, and before a login.
      ++m_probes;
      Hostility mode;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        mode = m_hostility;
      }
      if (mode != Hostility::Silence) client->Write(wire::Frame(wire::kPong, nullptr, 0));
    } else if (head.kind == wire::kData && client->loggedIn) {
      Handler handler;
      SessionHandler session;
      bool silent;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        // The record is for tests; a long-running server keeps only the latest requests.
        m_requestBytes += body.size();
        m_requests.push_back(body);
        TrimRecord(m_requests, m_requestBytes, [](const Packet& r) { return r.size(); });
        handler = m_handler;
        session = m_session;
        silent = m_silent;
      }
      if (silent) continue;
      std::vector<Packet> answers;
      // Handlers run without m_lock, so they may call SendTo or the setters. Connections have
      // threads of their own, so one handler can be running several times at once and must guard
      // what it shares.
      if (session) {
        answers = session(client->id, body);
      } else if (handler) {
        answers = handler(body);
      } else if (body.size() >= 16) {
        Packet echo(body.begin(), body.begin() + 16);
        echo.resize(20, 0);
        answers.push_back(echo);
      }
      if (!SendAnswers(*client, answers)) break;
    }
  }
  {
    // Clearing open under writeLock means a late SendTo that still holds this client returns
    // before touching the descriptor, which may be closed once finished is set.
    std::lock_guard<std::mutex> guard(client->writeLock);
    client->open = false;
    client->loggedIn = false;
    shutdown(client->fd, SHUT_RDWR);
  }
  client->finished = true;
}

// The caller holds m_lock, which guards m_random. The low 8 bits, the least random ones of such a
// generator, are dropped: seed 1 steps to 1103527590 and returns 4310654.
uint32_t QuoteServer::NextRandom() {
  m_random = m_random * 1103515245u + 12345u;
  return m_random >> 8;
}

bool QuoteServer::SendAnswers(Client& client, const std::vector<Packet>& answers) {
  Hostility mode;
  int copies, pauseMs;
  std::vector<std::vector<uint8_t>> frames;
  {
    // Frames are built under the lock, for the random state, and sent after it, so slow sending
    // does not block the other connections.
    std::lock_guard<std::mutex> guard(m_lock);
    mode = m_hostility;
    copies = mode == Hostility::Flood ? m_floodCount : 1;
    pauseMs = m_slowPauseMs;
    for (const Packet& answer : answers) {
      // Answers are copied only for the modes that change them.
      if (mode == Hostility::None) {
        frames.push_back(wire::Frame(wire::kData, answer.data(), answer.size()));
        continue;
      }
      Packet a = answer;
      // A break leads to the framing after the switch; a continue skips it, for bytes that go out
      // unframed or not at all.
      switch (mode) {
        case Hostility::Garbage:
          for (auto& b : a) b = (uint8_t)NextRandom();
          frames.push_back(a.empty() ? Packet(16, 0xEE) : a);
          continue;
        case Hostility::Mutate:
          // A 40-byte answer gets 1 + 40 / 16 = 3 writes, which may hit the same byte twice.
          for (size_t k = 0; k < 1 + a.size() / 16 && !a.empty(); ++k) a[NextRandom() % a.size()] = (uint8_t)NextRandom();
          break;
        case Hostility::Cut:
          // The new size is below the old one: 20 bytes become 0 to 19. The test for empty avoids
          // a division by zero.
          a.resize(a.empty() ? 0 : NextRandom() % a.size());
          break;
        case Hostility::Overcount:
          if (a.size() >= 20) {
            // Between 0x7FFF0000 and 0x7FFFFFFF, so it stays positive as a signed count.
            const int32_t count = 0x7FFF0000 | (int32_t)(NextRandom() & 0xFFFF);
            memcpy(a.data() + 16, &count, 4);
          }
          break;
        case Hostility::Unasked:
          if (a.size() >= 8) {
            const uint16_t type = (uint16_t)(0x0200 + NextRandom() % 0x900);
            const uint32_t requester = NextRandom();
            memcpy(a.data(), &type, 2);
            memcpy(a.data() + 4, &requester, 4);
          }
          break;
        case Hostility::Oversize: {
          wire::Head head{wire::kMagic, wire::kData, 0, wire::kMaxBody + 1 + NextRandom() % 1024};
          Packet bytes(wire::kHeadSize);
          memcpy(bytes.data(), &head, sizeof head);
          frames.push_back(bytes);
          continue;
        }
        case Hostility::Silence:
          continue;
        default:
          break;
      }
      frames.push_back(wire::Frame(wire::kData, a.data(), a.size()));
    }
  }
  if (mode == Hostility::Reset) {
    // An abortive close: the peer reads a reset, not an orderly end.
    const linger abort{1, 0};
    setsockopt(client.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    client.Close();
    return false;
  }
  // The whole list is repeated, not each frame in turn: answers A and B go out as A B A B.
  for (int copy = 0; copy < copies; ++copy)
    for (const auto& frame : frames) {
      if (mode != Hostility::Slow) {
        if (!client.Write(frame)) return false;
        continue;
      }
      for (uint8_t byte : frame) {
        if (!client.open || m_stopping) return false;
        if (!client.Write(std::vector<uint8_t>{byte})) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      }
    }
  return true;
}

const char* QuoteServer::HostilityName(Hostility mode) {
  // Indexed by the enum's value, so the names must keep its order. ParseHostility takes Silence as
  // the last mode, so a new one belongs before it.
  static const char* const kNames[] = {"none", "garbage", "mutate", "cut", "oversize", "overcount",
                                       "unasked", "flood", "slow", "reset", "silence"};
  return kNames[(int)mode];
}

bool QuoteServer::ParseHostility(const char* name, Hostility* mode) {
  for (int m = 0; m <= (int)Hostility::Silence; ++m)
    if (name && strcmp(name, HostilityName((Hostility)m)) == 0) {
      *mode = (Hostility)m;
      return true;
    }
  return false;
}

void QuoteServer::SetHostility(Hostility mode, uint32_t seed) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_hostility = mode;
  // Seed 0 counts as 1, so both give the same bytes.
  m_random = seed ? seed : 1;
}

void QuoteServer::SetFloodCount(int copies) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_floodCount = copies < 1 ? 1 : copies;
}

void QuoteServer::SetSlowPauseMs(int ms) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_slowPauseMs = ms < 0 ? 0 : ms;
}

void QuoteServer::SetLoginMode(LoginMode mode) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_mode = mode;
}

void QuoteServer::SetRefusalText(const std::string& gbkText) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_refusal = gbkText;
}

void QuoteServer::SetLoginAnswer(int loginType, Packet answer) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& [type, kept] : m_answers)
    if (type == loginType) {
      // Replacing in place keeps one entry per type; AnswerFor takes the first match.
      kept = std::move(answer);
      return;
    }
  m_answers.emplace_back(loginType, std::move(answer));
}

void QuoteServer::AddInitialPacket(Packet packet) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_initial.push_back(std::move(packet));
}

void QuoteServer::SetRequestHandler(Handler handler) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_handler = std::move(handler);
}

void QuoteServer::SetSessionHandler(SessionHandler handler) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_session = std::move(handler);
}

void QuoteServer::SetMaxRequestBody(uint32_t bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_maxBody = bytes;
}

void QuoteServer::SetMaxConnections(int count) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Applies to new connections; lowering it closes none that are open.
  m_maxConnections = count;
}

bool QuoteServer::SendTo(int connection, const Packet& packet) {
  std::shared_ptr<Client> target;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& c : m_clients)
      if (c->id == connection) target = c;
  }
  // Past m_lock on purpose, since SendAnswers takes it. True does not prove that the packet left:
  // in the Silence mode no frame is sent.
  if (!target || !target->LoggedIn()) return false;
  return SendAnswers(*target, {packet});
}

std::vector<int> QuoteServer::LoggedInConnections() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> ids;
  for (auto& c : m_clients)
    if (c->LoggedIn()) ids.push_back(c->id);
  return ids;
}

void QuoteServer::SetSilent(bool silent) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_silent = silent;
}

void QuoteServer::DropConnections() {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& c : m_clients)
    if (c->open) c->Close();
}

void QuoteServer::SendToAll(const Packet& packet) { SendRawToAll(wire::Frame(wire::kData, packet.data(), packet.size())); }

// Leaves the misbehaviour out. A failed write closes that client alone, and the loop goes on to
// the rest.
void QuoteServer::SendRawToAll(const Packet& bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& c : m_clients)
    if (c->LoggedIn()) c->Write(bytes);
}

void QuoteServer::SendStatusToAll(const std::string& gbkText) {
  SendRawToAll(wire::Frame(wire::kStatus, gbkText.data(), gbkText.size()));
}

int QuoteServer::LiveConnections() const {
  std::lock_guard<std::mutex> guard(m_lock);
  int n = 0;
  for (auto& c : m_clients) n += c->open ? 1 : 0;
  return n;
}

std::vector<QuoteServer::LoginRecord> QuoteServer::Logins() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_logins;
}

std::vector<QuoteServer::Packet> QuoteServer::Requests() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_requests;
}

}  // namespace companions
