/*
 * Forwards connection progress to the status strip and sums six switch bytes of a site record.
 */
#include "app/ConnectionServices.h"

#include <cstring>

#include "app/PageFrameLink.h"
#include "market/Packets.h"

void SetConnectionIndicator(float value) {
  if (GetStatusStripLink().setConnectionProgress) GetStatusStripLink().setConnectionProgress(value);
}

int CountEnabledMarketClasses(const SiteCommonRecord* site) {
  if (!site) return 0;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(site) + 776;
  int sum = 0;
  // Adds values, not flags: bytes 1,0,2,0,0,1 give 4.
  for (int i = 0; i < 6; ++i) sum += bytes[i];
  return sum;
}
