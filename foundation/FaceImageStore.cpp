#include "foundation/FaceImageStore.h"

#include <sstream>
#include <string>
#include <vector>

#include "foundation/BitmapFile.h"
#include "foundation/FileRoutines.h"
#include "foundation/ProgramPaths.h"

namespace {

const COLORREF kMask = RGB(1, 0, 0);
const int kGrowth = 70;

HBITMAP ShrinkTo16(HBITMAP picture) {
  BITMAP info{};
  if (!GetObjectA(picture, sizeof info, &info)) return nullptr;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP small = CreateCompatibleBitmap(screen, 16, 16);
  HGDIOBJ oldFrom = SelectObject(from, picture), oldTo = SelectObject(to, small);
  SetStretchBltMode(to, COLORONCOLOR);
  StretchBlt(to, 0, 0, 16, 16, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(from, oldFrom);
  SelectObject(to, oldTo);
  DeleteDC(from);
  DeleteDC(to);
  ReleaseDC(nullptr, screen);
  return small;
}

}  // namespace

CFaceImageStore::CFaceImageStore() { Load(); }

CFaceImageStore::~CFaceImageStore() {
  for (INT_PTR i = 0; i < m_largeBitmaps.GetSize(); ++i) {
    if (m_largeBitmaps[i]) DeleteObject(m_largeBitmaps[i]);
    if (m_smallBitmaps[i]) DeleteObject(m_smallBitmaps[i]);
  }
  for (HIMAGELIST list : {m_hLarge, m_hSmall, m_hLargeThird, m_hSmallThird})
    if (list) ImageList_Destroy(list);
}

HIMAGELIST CFaceImageStore::GetFaceImageList(int kind) const {
  switch (kind) {
    case 0: return m_hLarge;
    case 1: return m_hSmall;
    case 2: return m_hLargeThird;
    default: return m_hSmallThird;
  }
}

BOOL CFaceImageStore::Load() {
  const CString folder = GetProgramDir() + "newface\\";
  std::vector<BYTE> text;
  if (!ReadWholeFile(folder + "face.ini", text)) return FALSE;
  // A count, then that many names separated by white space. The count is never trusted beyond
  // the names that are there.
  std::istringstream in(std::string(text.begin(), text.end()));
  int count = 0;
  if (!(in >> count) || count < 0) count = 0;
  std::vector<std::string> names;
  std::string name;
  while ((int)names.size() < count && in >> name) names.push_back(name);
  m_nCount = (int)names.size();
  m_nThirdCount = m_nCount / 3;

  m_hLarge = ImageList_Create(32, 32, ILC_COLOR16 | ILC_MASK, m_nCount + 1, kGrowth);
  m_hSmall = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, m_nCount + 1, kGrowth);
  m_hLargeThird = ImageList_Create(32, 32, ILC_COLOR16 | ILC_MASK, m_nCount / 2 + 1, kGrowth);
  m_hSmallThird = ImageList_Create(16, 16, ILC_COLOR16 | ILC_MASK, m_nCount / 2 + 1, kGrowth);
  m_largeBitmaps.SetSize(m_nCount);
  m_smallBitmaps.SetSize(m_nCount);
  for (int i = 0; i < m_nCount; ++i) {
    const CString path = folder + names[i].c_str();
    HBITMAP probe = nullptr;
    HBITMAP large = nullptr, small = nullptr;
    if (LoadBmpFile(probe, path)) {
      large = (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0,
                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION);
      if (large) small = ShrinkTo16(large);
    }
    if (probe) DeleteObject(probe);
    m_largeBitmaps[i] = large;
    m_smallBitmaps[i] = small;
    if (!large || !small) continue;
    ImageList_AddMasked(m_hLarge, large, kMask);
    ImageList_AddMasked(m_hSmall, small, kMask);
    if (i % 3 == 0) {
      ImageList_AddMasked(m_hLargeThird, large, kMask);
      ImageList_AddMasked(m_hSmallThird, small, kMask);
    }
  }
  return TRUE;
}
