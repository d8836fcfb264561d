// Bitmap files (".bmp": skins, toolbar images, pictures a user names), loaded by the layer from
// bytes and from a file, by the terminal's own loader, and by the docking framework's loader.
#include <cstdint>

#include "docking/UiFaceImage.h"
#include "foundation/BitmapFile.h"
#include "fuzz/FuzzSupport.h"
#include "win32/Windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  for (bool section : {false, true})
    if (HBITMAP bitmap = platform::BitmapFromBmpBytes(data, size, section)) DeleteObject(bitmap);
  const std::string path = fuzz::WriteInput("fuzz.bmp", data, size);
  if (HANDLE image = LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)) DeleteObject(image);
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  if (LoadBmpFile(bitmap, path.c_str(), &palette)) {
    DeleteObject(bitmap);
    if (palette) DeleteObject(palette);
  }
  CBitmap framework;
  CPalette frameworkPalette;
  LoadBitmapFile(&framework, path.c_str(), &frameworkPalette);
  return 0;
}
