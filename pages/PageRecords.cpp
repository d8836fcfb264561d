/*
 * Corrects a saved frame position for the screen size and moves it to and from an archive.
 */
#include "pages/PageRecords.h"

// Only left and top are tested; a bad one resets its opposite edge too. At width 1280, left -5
// becomes 0 and right 984.
void ClampFramePlacement(FramePlacementRecord* record, int screenWidth) {
  const BOOL small = screenWidth <= 800;
  const int width = small ? 800 : 1024;
  const int height = small ? 600 : 768;
  if (record->left < 0 || record->left > width) {
    record->left = 0;
    record->right = width - 40;
  }
  if (record->top < 0 || record->top > height) {
    record->top = 0;
    record->bottom = height - 130;
  }
}

// LoadFramePlacement must read in this order.
void StoreFramePlacement(CArchive& ar, const FramePlacementRecord& record) {
  ar << record.length << record.flags << record.showCmd << record.minX << record.minY << record.maxX << record.maxY
     << record.left << record.top << record.right << record.bottom;
}

void LoadFramePlacement(CArchive& ar, FramePlacementRecord* record) {
  ar >> record->length >> record->flags >> record->showCmd >> record->minX >> record->minY >> record->maxX >>
      record->maxY >> record->left >> record->top >> record->right >> record->bottom;
}
