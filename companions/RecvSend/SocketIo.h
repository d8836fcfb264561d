#pragma once
// Whole-buffer socket reads and writes for the transport and its test server.
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace companions {

// False when the peer is gone before every byte went out.
inline bool SendAll(int fd, const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (length) {
    const ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= (size_t)n;
  }
  return true;
}

// False when the connection ends before the buffer is full.
inline bool RecvAll(int fd, void* data, size_t length) {
  auto* p = static_cast<uint8_t*>(data);
  while (length) {
    const ssize_t n = recv(fd, p, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= (size_t)n;
  }
  return true;
}

}  // namespace companions
