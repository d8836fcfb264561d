#pragma once
// The header in front of every part file of a resumable attachment download.
#include <cstdint>

#pragma pack(push, 1)
// 16 bytes at the start of a part file and of each block of part data.
struct PartHeader {
  char magic[8];     // "zarnet" and two zero bytes
  uint8_t mark;      // 0x7F: the only byte a reader checks
  uint8_t version;   // 1
  uint16_t reserved1;
  uint32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(PartHeader) == 16);

void InitPartHeader(PartHeader* header);
// A part file is taken as such when its mark byte is right; the rest is not compared.
bool IsPartHeader(const PartHeader* header);
