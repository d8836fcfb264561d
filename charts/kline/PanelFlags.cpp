/*
 * Ties a command number to one bit of the two-byte array through a fixed table. Reading and
 * setting share that lookup, and toggling reads the switch and writes back its opposite.
 */
#include "charts/kline/PanelFlags.h"

#include "chartbase/QvViewObj.h"

namespace {

struct FlagBit {
  int command;
  int byte;
  BYTE mask;
};

const FlagBit kBits[] = {
    {40001, 0, 0x01}, {40002, 0, 0x02}, {40003, 0, 0x04}, {40004, 0, 0x08}, {40030, 0, 0x10}, {40005, 0, 0x20},
    {40006, 0, 0x40}, {40007, 0, 0x80}, {40008, 1, 0x01}, {40032, 1, 0x02}, {40034, 1, 0x04}, {40031, 1, 0x08},
};

const FlagBit* FindBit(int command) {
  for (const FlagBit& b : kBits)
    if (b.command == command) return &b;
  return nullptr;
}

BOOL AllOn(CQvViewObj* host) { return host && host->TestStyle(0x800000); }

}  // namespace

int PanelFlags::GetFlag(int command, CQvViewObj* host) const {
  if (AllOn(host)) return 1;
  const FlagBit* b = FindBit(command);
  return b && (bits[b->byte] & b->mask) ? -1 : 0;
}

void PanelFlags::SetFlag(int command, int value, CQvViewObj*) {
  const FlagBit* b = FindBit(command);
  if (!b) return;
  // Only bit 0 counts, so both 1 and the -1 that GetFlag returns switch the bit on, while 2
  // switches it off.
  if (value & 1)
    bits[b->byte] |= b->mask;
  else
    bits[b->byte] &= (BYTE)~b->mask;
}

void PanelFlags::Toggle(int command, CQvViewObj* host) {
  if (AllOn(host)) return;
  SetFlag(command, GetFlag(command, host) == 0 ? 1 : 0, host);
}
