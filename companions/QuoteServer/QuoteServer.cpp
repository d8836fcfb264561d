#include "companions/QuoteServer/QuoteServer.h"

#include "companions/RecvSend/Framing.h"
#include "companions/RecvSend/SocketIo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace companions {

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
    if (!open) return false;
    if (SendAll(fd, bytes.data(), bytes.size())) return true;
    open = false;
    shutdown(fd, SHUT_RDWR);
    return false;
  }
  bool Read(void* buffer, size_t length) { return RecvAll(fd, buffer, length); }
  void Close() {
    open = false;
    shutdown(fd, SHUT_RDWR);
  }
};

QuoteServer::QuoteServer() : m_refusal("用户名或密码错误") {}

QuoteServer::~QuoteServer() { Stop(); }

int QuoteServer::Start(int port) {
  if (port < 0 || port > 65535) return 0;
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return 0;
  const int one = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons((uint16_t)port);
  socklen_t size = sizeof addr;
  if (bind(m_listen, (sockaddr*)&addr, sizeof addr) != 0 || listen(m_listen, 16) != 0 ||
      getsockname(m_listen, (sockaddr*)&addr, &size) != 0) {
    close(m_listen);
    m_listen = -1;
    return 0;
  }
  m_port = ntohs(addr.sin_port);
  m_stopping = false;
  m_acceptor = std::thread(&QuoteServer::AcceptLoop, this);
  return m_port;
}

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
    ReapClosed();
    auto client = std::make_shared<Client>();
    client->fd = fd;
    std::lock_guard<std::mutex> guard(m_lock);
    int live = 0;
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
  for (auto& c : done) {
    if (c->thread.joinable()) c->thread.join();
    close(c->fd);
  }
}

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

QuoteServer::Packet QuoteServer::AnswerFor(int loginType) const {
  for (const auto& [type, answer] : m_answers)
    if (type == loginType) return answer;
  return LoginAnswer(loginType, m_port);
}

void QuoteServer::Serve(std::shared_ptr<Client> client) {
  for (;;) {
    wire::Head head;
    if (!client->Read(&head, sizeof head) || !wire::HeadIsValid(head)) break;
    uint32_t limit;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      limit = m_maxBody;
    }
    if (head.length > limit) break;
    Packet body(head.length);
    if (head.length && !client->Read(body.data(), body.size())) break;
    if (head.kind == wire::kLogin) {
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
        if (m_logins.size() >= 4096) m_logins.erase(m_logins.begin(), m_logins.begin() + 2048);
        m_logins.push_back(record);
        mode = m_mode;
        answer = AnswerFor(record.loginType);
        initial = m_initial;
        refusal = m_refusal;
      }
      if (mode == LoginMode::Stall) continue;
      if (mode == LoginMode::Close) break;
      if (mode == LoginMode::Refuse || mode == LoginMode::RefuseFinal) {
        client->Write(wire::Frame(wire::kLoginRefused, refusal.data(), refusal.size(),
                                  mode == LoginMode::RefuseFinal ? 1 : 0));
        break;
      }
      client->Write(wire::Frame(wire::kLoginAnswer, answer.data(), answer.size()));
      client->loggedIn = true;
      for (const auto& p : initial) client->Write(wire::Frame(wire::kData, p.data(), p.size()));
    } else if (head.kind == wire::kPing) {
      ++m_probes;
      client->Write(wire::Frame(wire::kPong, nullptr, 0));
    } else if (head.kind == wire::kData && client->loggedIn) {
      Handler handler;
      SessionHandler session;
      bool silent;
      {
        std::lock_guard<std::mutex> guard(m_lock);
        // The record is for tests; a long-running server keeps only the latest requests.
        if (m_requests.size() >= 4096) m_requests.erase(m_requests.begin(), m_requests.begin() + 2048);
        m_requests.push_back(body);
        handler = m_handler;
        session = m_session;
        silent = m_silent;
      }
      if (silent) continue;
      std::vector<Packet> answers;
      if (session) {
        answers = session(client->id, body);
      } else if (handler) {
        answers = handler(body);
      } else if (body.size() >= 16) {
        Packet echo(body.begin(), body.begin() + 16);
        echo.resize(20, 0);
        answers.push_back(echo);
      }
      for (const auto& a : answers) client->Write(wire::Frame(wire::kData, a.data(), a.size()));
    }
  }
  {
    std::lock_guard<std::mutex> guard(client->writeLock);
    client->open = false;
    client->loggedIn = false;
    shutdown(client->fd, SHUT_RDWR);
  }
  client->finished = true;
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
  m_maxConnections = count;
}

bool QuoteServer::SendTo(int connection, const Packet& packet) {
  std::shared_ptr<Client> target;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& c : m_clients)
      if (c->id == connection) target = c;
  }
  if (!target || !target->open || !target->loggedIn) return false;
  return target->Write(wire::Frame(wire::kData, packet.data(), packet.size()));
}

std::vector<int> QuoteServer::LoggedInConnections() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<int> ids;
  for (auto& c : m_clients)
    if (c->open && c->loggedIn) ids.push_back(c->id);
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

void QuoteServer::SendRawToAll(const Packet& bytes) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (auto& c : m_clients)
    if (c->open && c->loggedIn) c->Write(bytes);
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
