#pragma once
// The display switches of the bottom-right information pane: one bit per panel kind, telling the
// pane which of its two arrangements of that panel to use. A host whose style has 0x800000 reads
// every switch as on.
#include "mfc/Afx.h"

class CQvViewObj;

#pragma pack(push, 1)
struct PanelFlags {
  BYTE bits[2] = {0, 0};

  // -1 when the kind's switch is on, 0 when off or the kind has none; 1 for every kind under a host
  // with style 0x800000.
  int GetFlag(int command, CQvViewObj* host) const;
  // Bit 0 of the value becomes the kind's switch; kinds without one change nothing.
  void SetFlag(int command, int value, CQvViewObj* host);
  // What a double click does: the switch turns over, unless the host holds every switch on.
  void Toggle(int command, CQvViewObj* host);
};
static_assert(sizeof(PanelFlags) == 2);
#pragma pack(pop)
