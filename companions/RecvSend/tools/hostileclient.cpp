// hostileclient --port <port> [--http <port>] [--rounds <n>] [--seed <n>] [--stall-wait <s>]
// A misbehaving client for the stations' defences (quoteserver, infoserver, serviceserver): each
// round sends the station every kind of bad traffic a peer on the network can (bytes that are no
// frame, oversized and cut frames, broken logins, floods it never reads, stalls, resets, more
// connections than the station takes) and, with --http, the same to its web port (slow, endless
// and oversized requests, replies left unread). After each attack the station must still answer
// a probe (and the web port a request) within a few seconds. One line per attack, "ok <name> (<ms> ms)" or
// "FAILED <name>: <why>"; exit 0 when every check held, 1 otherwise, 2 on a usage error.
// --stall-wait also checks that the station closes stalled connections within that many seconds.
#include "companions/QuoteServer/StationArgs.h"
#include "companions/RecvSend/Framing.h"
#include "companions/RecvSend/Loopback.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using companions::ParseNumber;

namespace wire = companions::wire;
using Bytes = std::vector<uint8_t>;

uint32_t g_random = 1;
uint32_t NextRandom() {
  g_random = g_random * 1103515245u + 12345u;
  return g_random >> 8;
}

Bytes RandomBytes(size_t n) {
  Bytes b(n);
  for (auto& c : b) c = (uint8_t)NextRandom();
  return b;
}

Bytes Head(uint16_t kind, uint32_t length, uint32_t magic = wire::kMagic) {
  wire::Head head{magic, kind, 0, length};
  Bytes b(wire::kHeadSize);
  memcpy(b.data(), &head, sizeof head);
  return b;
}

Bytes Login(const char* user, uint16_t extraClaimed, size_t extraSent) {
  Bytes body(wire::kLoginFixed + extraSent, 0);
  const int32_t type = 1;
  memcpy(body.data(), &type, 4);
  strncpy((char*)&body[5], user, 63);
  strncpy((char*)&body[69], "hostile", 63);
  memcpy(&body[133], &extraClaimed, 2);
  return wire::Frame(wire::kLogin, body.data(), body.size());
}

// Writes what the socket takes without waiting more than `ms` at a time; false once it stops taking.
bool SendSome(int fd, const Bytes& bytes, int ms = 2000) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return false;
    sent += (size_t)n;
  }
  return true;
}

// True when the peer closes the connection (or resets it) within `ms`; what it sends is dropped.
bool ClosedWithin(int fd, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

void Reset(int fd) {
  const linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
}

int g_port = 0, g_http = 0;
std::string g_failure;

bool Fail(const std::string& why) {
  g_failure = why;
  return false;
}

// The station answers a probe within a few seconds.
bool StationAnswers() {
  // A station still winding down the connections an attack cut off may turn a newcomer away for a
  // moment, as at its connection limit: a peer tries again, so the probe does too.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const int fd = companions::ConnectLoopback(g_port);
    bool ok = fd >= 0 && SendSome(fd, wire::Frame(wire::kPing, nullptr, 0));
    wire::Head head{};
    pollfd p{fd, POLLIN, 0};
    ok = ok && poll(&p, 1, 10000) > 0 && companions::ReceiveWhole(fd, &head, sizeof head) && head.kind == wire::kPong;
    if (fd >= 0) close(fd);
    if (ok) return true;
    if (std::chrono::steady_clock::now() >= end) return Fail("the station does not answer a probe");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

// The web port answers a plain request within a few seconds.
bool SiteAnswers() {
  if (g_http <= 0) return true;
  const int fd = companions::ConnectLoopback(g_http);
  if (fd < 0) return Fail("the web port takes no connection");
  const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::string reply;
  bool ok = SendSome(fd, Bytes(request.begin(), request.end()));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  while (ok && reply.size() < 12 && std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, (size_t)n);
  }
  close(fd);
  return reply.rfind("HTTP/1.1 ", 0) == 0 || Fail("the web port does not answer a request");
}

// One connection, the bytes sent, and the station must end it within `ms` (0: just close).
bool SendAndExpectClose(const Bytes& bytes, int ms, const char* what) {
  const int fd = companions::ConnectLoopback(g_port);
  if (fd < 0) return Fail("no connection");
  SendSome(fd, bytes);
  const bool closed = ms == 0 || ClosedWithin(fd, ms);
  close(fd);
  return closed || Fail(std::string("the station kept a connection that sent ") + what);
}

struct Attack {
  const char* name;
  bool web;
  std::function<bool()> run;
};

std::vector<int> g_stalled;

std::vector<Attack> Attacks(int stallWait) {
  return {
      {"garbage", false, [] { return SendAndExpectClose(RandomBytes(4096), 5000, "garbage"); }},
      {"bad-magic", false, [] { return SendAndExpectClose(Head(wire::kData, 16, 0x12345678), 5000, "a bad magic"); }},
      {"unknown-kind", false, [] { return SendAndExpectClose(Head(99, 0), 5000, "an unknown kind"); }},
      {"oversize", false, [] { return SendAndExpectClose(Head(wire::kData, wire::kMaxBody + 1), 5000, "an oversized head"); }},
      {"huge-request", false,
       [] {
         // Within the framing's limit, beyond any request: never read into memory whole.
         return SendAndExpectClose(Head(wire::kData, wire::kMaxBody - 1), 0, "");
       }},
      {"short-login", false,
       [] {
         const Bytes body(20, 0);
         return SendAndExpectClose(wire::Frame(wire::kLogin, body.data(), body.size()), 5000, "a short login");
       }},
      {"login-overrun", false, [] { return SendAndExpectClose(Login("hostile", 60000, 10), 5000, "a login that runs past its body"); }},
      {"cut-frame", false,
       [] {
         Bytes frame = wire::Frame(wire::kData, RandomBytes(1000).data(), 1000);
         frame.resize(500);
         return SendAndExpectClose(frame, 0, "");
       }},
      {"big-requests", false,
       [] {
         // Many large requests after a login: whatever the station keeps of them stays bounded.
         const int fd = companions::ConnectLoopback(g_port);
         if (fd < 0) return Fail("no connection");
         bool ok = SendSome(fd, Login("hostile", 0, 0));
         const Bytes big = RandomBytes(1 << 20);
         const Bytes frame = wire::Frame(wire::kData, big.data(), big.size());
         for (int i = 0; ok && i < 24; ++i) ok = SendSome(fd, frame, 5000);
         Reset(fd);
         return true;
       }},
      {"flood-unread", false,
       [] {
         // Probes as fast as the socket takes them, no answer ever read.
         const int fd = companions::ConnectLoopback(g_port);
         if (fd < 0) return Fail("no connection");
         const Bytes ping = wire::Frame(wire::kPing, nullptr, 0);
         Bytes burst;
         for (int i = 0; i < 4096; ++i) burst.insert(burst.end(), ping.begin(), ping.end());
         for (int i = 0; i < 64 && SendSome(fd, burst, 200); ++i) {
         }
         close(fd);
         return true;
       }},
      {"reset", false,
       [] {
         for (int i = 0; i < 20; ++i) {
           const int fd = companions::ConnectLoopback(g_port);
           if (fd < 0) return Fail("no connection");
           SendSome(fd, Login("hostile", 0, 0));
           const Bytes cut = Head(wire::kData, 100);
           SendSome(fd, cut);
           Reset(fd);
         }
         return true;
       }},
      {"connections", false,
       [] {
         // More connections than a station takes, all at once, each cut off.
         std::vector<int> fds;
         for (int i = 0; i < 70; ++i)
           if (const int fd = companions::ConnectLoopback(g_port); fd >= 0) fds.push_back(fd);
         for (int fd : fds) Reset(fd);
         return true;
       }},
      {"stall", false,
       [stallWait] {
         // Half a head and silence, and a connection that never says a word; the station serves others meanwhile.
         for (int i = 0; i < 4; ++i) {
           const int fd = companions::ConnectLoopback(g_port);
           if (fd < 0) return Fail("no connection");
           if (i % 2 == 0) {
             Bytes half = Head(wire::kPing, 0);
             half.resize(6);
             SendSome(fd, half);
           }
           g_stalled.push_back(fd);
         }
         if (!StationAnswers()) return false;
         bool ok = true;
         for (int fd : g_stalled) {
           if (stallWait > 0 && !ClosedWithin(fd, stallWait * 1000)) ok = Fail("the station kept a stalled connection");
           close(fd);
         }
         g_stalled.clear();
         return ok;
       }},
      {"http-garbage", true,
       [] {
         const int fd = companions::ConnectLoopback(g_http);
         if (fd < 0) return Fail("no connection");
         SendSome(fd, RandomBytes(3000));
         const bool closed = ClosedWithin(fd, 5000);
         close(fd);
         return closed || Fail("the web port kept a connection that sent garbage");
       }},
      {"http-endless-head", true,
       [] {
         // A head that never ends: the site stops reading it, and answers others again.
         const int fd = companions::ConnectLoopback(g_http);
         if (fd < 0) return Fail("no connection");
         std::string head = "GET /";
         head.append(200000, 'a');
         SendSome(fd, Bytes(head.begin(), head.end()), 500);
         const bool closed = ClosedWithin(fd, 5000);
         close(fd);
         return closed || Fail("the web port kept reading an endless head");
       }},
      {"http-slow", true,
       [] {
         // One byte at a time, never a whole head.
         const int fd = companions::ConnectLoopback(g_http);
         if (fd < 0) return Fail("no connection");
         const std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
         bool closed = false;
         const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
         for (size_t i = 0; !closed && std::chrono::steady_clock::now() < end; ++i) {
           const Bytes one{(uint8_t)(i < head.size() ? head[i] : 'x')};
           if (!SendSome(fd, one, 100)) break;
           closed = ClosedWithin(fd, 100);
         }
         close(fd);
         return closed || Fail("the web port waited on a slow head for 8 seconds");
       }},
      {"http-huge-post", true,
       [] {
         const int fd = companions::ConnectLoopback(g_http);
         if (fd < 0) return Fail("no connection");
         const std::string head = "POST /x HTTP/1.1\r\nContent-Length: 99999999999999\r\n\r\nabc";
         SendSome(fd, Bytes(head.begin(), head.end()));
         const bool closed = ClosedWithin(fd, 5000);
         close(fd);
         return closed || Fail("the web port waited on an oversized form");
       }},
      {"http-unread", true,
       [] {
         // Requests whose replies are never read, then reset.
         for (int i = 0; i < 20; ++i) {
           const int fd = companions::ConnectLoopback(g_http);
           if (fd < 0) return Fail("no connection");
           const std::string request = "GET / HTTP/1.1\r\n\r\n";
           SendSome(fd, Bytes(request.begin(), request.end()));
           Reset(fd);
         }
         return true;
       }},
  };
}


int Usage() {
  std::fprintf(stderr, "usage: hostileclient --port <port> [--http <port>] [--rounds <n>] [--seed <n>] [--stall-wait <s>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long port = 0, http = 0, rounds = 1, seed = 1, stallWait = 0;
  for (int i = 1; i < argc; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long* target = std::strcmp(argv[i], "--port") == 0         ? &port
                   : std::strcmp(argv[i], "--http") == 0       ? &http
                   : std::strcmp(argv[i], "--rounds") == 0     ? &rounds
                   : std::strcmp(argv[i], "--seed") == 0       ? &seed
                   : std::strcmp(argv[i], "--stall-wait") == 0 ? &stallWait
                                                               : nullptr;
    const long high = target == &rounds ? 1000 : target == &stallWait ? 600 : target == &seed ? 0x7FFFFFFF : 65535;
    if (!target || !ParseNumber(value, 0, high, target)) return Usage();
  }
  if (port <= 0) return Usage();
  std::signal(SIGPIPE, SIG_IGN);
  g_port = (int)port;
  g_http = (int)http;
  g_random = seed ? (uint32_t)seed : 1;
  if (!StationAnswers() || !SiteAnswers()) {
    std::printf("FAILED start: %s\n", g_failure.c_str());
    return 1;
  }
  bool allHeld = true;
  for (long round = 0; round < rounds; ++round)
    for (const Attack& attack : Attacks((int)stallWait)) {
      if (attack.web && g_http <= 0) continue;
      g_failure.clear();
      const auto start = std::chrono::steady_clock::now();
      const bool held = attack.run() && StationAnswers() && SiteAnswers();
      const long long ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      if (held) std::printf("ok %s (%lld ms)\n", attack.name, ms);
      else std::printf("FAILED %s (%lld ms): %s\n", attack.name, ms, g_failure.c_str());
      std::fflush(stdout);
      allHeld = allHeld && held;
    }
  return allHeld ? 0 : 1;
}
