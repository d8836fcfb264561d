#pragma once
// Records of the page file ".qte". The file has no magic and no lengths: a head, one record per
// view (written by each view class), then the page frame's placement when its frame keeps one.
#include "mfc/Afx.h"

#pragma pack(push, 1)
// Head of every page file.
struct PageFileHead {
  WORD viewCount;  // compared as a signed value when read
  WORD version;    // 4 when written
};
static_assert(sizeof(PageFileHead) == 4);

// Window placement of a page frame, after the view records (eleven int32 in this order).
struct FramePlacementRecord {
  int length;
  int flags;
  int showCmd;
  int minX, minY;
  int maxX, maxY;
  int left, top, right, bottom;  // normal rectangle
};
static_assert(sizeof(FramePlacementRecord) == 44);
#pragma pack(pop)

// The format this program writes.
constexpr SHORT PAGE_FILE_VERSION = 4;

// Keeps a stored rectangle on a screen of 1024 x 768 (800 x 600 when the screen is at most 800
// wide): an edge off the screen puts the frame back at the left or top with a fixed size.
void ClampFramePlacement(FramePlacementRecord* record, int screenWidth);
// The frame record through the archive; a frame class that keeps a placement calls these.
void StoreFramePlacement(CArchive& ar, const FramePlacementRecord& record);
void LoadFramePlacement(CArchive& ar, FramePlacementRecord* record);
