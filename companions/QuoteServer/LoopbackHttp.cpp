#include "companions/QuoteServer/LoopbackHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace companions {

namespace {

// Connections that come in a burst wait in the kernel's queue: a short queue drops them, and each
// dropped one costs its client a second before it tries again.
constexpr int kListenBacklog = 128;

std::atomic<int> g_requestWindowMs{2000};

// Reads from the client into `request` until `enough` holds, the size passes `limit` or the
// request window has gone by in all (a client that trickles bytes holds the one-at-a-time server
// no longer than a silent one); false when the peer closed or failed. What had come by the
// accept is read even when the server itself was slow to get there.
template <class Enough>
bool ReadRequest(int client, std::string& request, size_t limit, Enough enough) {
  char buffer[2048];
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_requestWindowMs.load());
  for (bool first = true; !enough() && request.size() < limit && (first || std::chrono::steady_clock::now() < end);
       first = false) {
    pollfd c{client, POLLIN, 0};
    if (poll(&c, 1, 50) <= 0) continue;
    const ssize_t n = read(client, buffer, std::min(sizeof buffer, limit - request.size()));
    if (n <= 0) return false;
    request.append(buffer, (size_t)n);
  }
  return true;
}

}  // namespace

void LoopbackHttp::SetRequestWindow(int ms) { g_requestWindowMs = std::clamp(ms, 50, 60000); }

bool LoopbackHttp::Start(int port, Handler handler) {
  m_handler = std::move(handler);
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (m_listen < 0) return false;
  int one = 1;
  setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons((uint16_t)port);
  socklen_t size = sizeof address;
  if (bind(m_listen, (sockaddr*)&address, sizeof address) != 0 || listen(m_listen, kListenBacklog) != 0 ||
      getsockname(m_listen, (sockaddr*)&address, &size) != 0) {
    close(m_listen);
    m_listen = -1;
    return false;
  }
  m_port = ntohs(address.sin_port);
  m_stopping = false;
  m_thread = std::thread([this] { Serve(); });
  return true;
}

void LoopbackHttp::Stop() {
  m_stopping = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) close(m_listen);
  m_listen = -1;
}

void LoopbackHttp::Serve() {
  while (!m_stopping) {
    pollfd p{m_listen, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A client that reads no reply is given up after a while instead of holding the server.
    const timeval sendLimit{5, 0};
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    std::string request;
    // A request head of at most 8 KB, within two seconds.
    ReadRequest(client, request, 8192, [&] { return request.find("\r\n\r\n") != std::string::npos; });
    int status = 400;
    std::string body;
    if (request.rfind("GET ", 0) == 0) {
      const size_t end = request.find(' ', 4);
      if (end != std::string::npos && m_handler) body = m_handler(request.substr(4, end - 4), &status);
    } else if (request.rfind("POST ", 0) == 0 && m_formHandler) {
      const size_t headEnd = request.find("\r\n\r\n");
      size_t length = 0;
      if (headEnd != std::string::npos) {
        std::string head = request.substr(0, headEnd);
        for (char& c : head) c = (char)tolower((unsigned char)c);
        const size_t at = head.find("\r\ncontent-length:");
        if (at != std::string::npos) length = strtoul(head.c_str() + at + 17, nullptr, 10);
      }
      // A form of at most 64 KB, within two seconds.
      if (headEnd != std::string::npos && length <= 65536) {
        const size_t whole = headEnd + 4 + length;
        ReadRequest(client, request, whole, [&] { return request.size() >= whole; });
        const size_t end = request.find(' ', 5);
        if (request.size() >= headEnd + 4 + length && end != std::string::npos)
          body = m_formHandler(request.substr(5, end - 5), request.substr(headEnd + 4, length), &status);
      }
    }
    const char* reason = status == 200 ? "OK" : status == 302 ? "Found" : status == 404 ? "Not Found" : "Bad Request";
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nContent-Type: text/html; charset=gbk\r\nConnection: close\r\n";
    if (status == 302) reply += "Location: /\r\n";
    reply += "\r\n" + body;
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += (size_t)n;
    }
    close(client);
  }
}

}  // namespace companions
