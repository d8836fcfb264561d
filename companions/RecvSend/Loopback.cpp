#include "companions/RecvSend/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "companions/RecvSend/SocketIo.h"

namespace companions {

namespace {

sockaddr_in LoopbackAddress(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons((uint16_t)port);
  return addr;
}

}  // namespace

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in addr = LoopbackAddress(port);
  if (fd >= 0 && connect(fd, (const sockaddr*)&addr, sizeof addr) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

int ListenLoopback(int* port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A port a stopped server left in TIME_WAIT can be listened on again at once.
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr = LoopbackAddress(*port);
  socklen_t size = sizeof addr;
  // With port 0 the system picks the number at bind, and getsockname reads it back.
  if (bind(fd, (const sockaddr*)&addr, sizeof addr) == 0 && listen(fd, backlog) == 0 &&
      getsockname(fd, (sockaddr*)&addr, &size) == 0) {
    *port = ntohs(addr.sin_port);
    return fd;
  }
  close(fd);
  return -1;
}

int AcceptWithin(int listener, int ms) {
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SendWhole(int fd, const void* data, size_t length) { return SendAll(fd, data, length); }

bool ReceiveWhole(int fd, void* data, size_t length) { return RecvAll(fd, data, length); }

void FinishAndClose(int fd, int quietMs) {
  shutdown(fd, SHUT_WR);
  char sink[4096];
  pollfd p{fd, POLLIN, 0};
  // Unread bytes at close would reset the connection and could cost the peer our last data. The
  // wait restarts with each read: at quietMs 100, a peer sending every 50 ms is drained until it
  // closes.
  while (poll(&p, 1, quietMs) > 0 && recv(fd, sink, sizeof sink, 0) > 0) {
  }
  close(fd);
}

}  // namespace companions
