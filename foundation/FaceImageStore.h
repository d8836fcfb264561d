#pragma once
// The small pictures (faces) chat messages can carry, from "newface\" of the program folder, in
// image lists of 32 × 32 and 16 × 16 pictures; the third lists hold every third face.
#include "mfc/Afx.h"
#include "win32/ImageList.h"

class CFaceImageStore {
public:
  CFaceImageStore();
  ~CFaceImageStore();
  CFaceImageStore(const CFaceImageStore&) = delete;
  CFaceImageStore& operator=(const CFaceImageStore&) = delete;

  // 0 large, 1 small, 2 large third, other small third; null when nothing was loaded.
  HIMAGELIST GetFaceImageList(int kind) const;
  int GetCount() const { return m_nCount; }
  int GetThirdCount() const { return m_nThirdCount; }
  // Face i's pictures; null for a face whose file is no bitmap.
  HBITMAP GetLargeBitmap(int i) const { return m_largeBitmaps[i]; }
  HBITMAP GetSmallBitmap(int i) const { return m_smallBitmaps[i]; }

private:
  BOOL Load();

  HIMAGELIST m_hLarge = nullptr;
  HIMAGELIST m_hSmall = nullptr;
  HIMAGELIST m_hLargeThird = nullptr;
  HIMAGELIST m_hSmallThird = nullptr;
  CArray<HBITMAP, HBITMAP> m_largeBitmaps;
  CArray<HBITMAP, HBITMAP> m_smallBitmaps;
  int m_nCount = 0;
  int m_nThirdCount = 0;
};
