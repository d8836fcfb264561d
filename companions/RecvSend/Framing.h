#pragma once
// The wire framing of the transport stand-in (see README.md): a 12-byte head, then the body.
#include <cstdint>
#include <cstring>
#include <vector>

namespace companions::wire {

constexpr uint32_t kMagic = 0x53525654;  // "TVRS"
constexpr uint32_t kMaxBody = 64u << 20;
constexpr size_t kHeadSize = 12;

enum Kind : uint16_t {
  kLogin = 1,         // client: login type, option, user, password, login data
  kLoginAnswer = 2,   // server: the login answer packet
  kLoginRefused = 3,  // server: error text; flag 1 = final
  kData = 4,          // either way: one packet
  kPing = 5,          // client: liveness probe
  kPong = 6,          // server: answer to a probe
  kStatus = 7,        // server: a status text
};

struct Head {
  uint32_t magic;
  uint16_t kind;
  uint16_t flags;
  uint32_t length;
};
static_assert(sizeof(Head) == kHeadSize);

// Login body: int32 login type, uint8 option, char user[64], char password[64], uint16 n, n bytes.
constexpr size_t kLoginFixed = 4 + 1 + 64 + 64 + 2;

inline std::vector<uint8_t> Frame(uint16_t kind, const void* body, size_t length, uint16_t flags = 0) {
  Head head{kMagic, kind, flags, static_cast<uint32_t>(length)};
  std::vector<uint8_t> out(kHeadSize + length);
  std::memcpy(out.data(), &head, kHeadSize);
  if (length) std::memcpy(out.data() + kHeadSize, body, length);
  return out;
}

// False for a head that no peer of ours sends: the connection is then dropped.
inline bool HeadIsValid(const Head& head) {
  return head.magic == kMagic && head.kind >= kLogin && head.kind <= kStatus && head.length <= kMaxBody;
}

}  // namespace companions::wire
