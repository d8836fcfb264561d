/*
 * Stamps and recognises part headers; the memset leaves reserved fields and spare magic bytes
 * zero.
 */
#include "uikit/PartHeader.h"

#include <cstring>

void InitPartHeader(PartHeader* header) {
  memset(header, 0, sizeof(*header));
  memcpy(header->magic, "zarnet", 6);
  header->mark = 0x7F;
  header->version = 1;
}

bool IsPartHeader(const PartHeader* header) { return header && header->mark == 0x7F; }
