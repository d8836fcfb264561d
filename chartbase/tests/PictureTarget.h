#pragma once
// A picture for comparing two ways of drawing pixel for pixel.
#include <memory>
#include <vector>

#include "mfc/DC.h"
#include "win32/RecordingDC.h"

// A picture to draw on: a recording DC walks every segment of a line one by one (the reference);
// a plain memory DC takes the fast paths of solid copy pens.
class PictureTarget {
 public:
  PictureTarget(int width, int height, bool walked, bool clipped) : m_width(width), m_height(height) {
    if (walked) {
      m_recording = std::make_unique<platform::RecordingDC>(width, height, RGB(1, 2, 3));
      m_dc = *m_recording;
    } else {
      HDC screen = ::GetDC(nullptr);
      m_dc = ::CreateCompatibleDC(screen);
      m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
      ::ReleaseDC(nullptr, screen);
      m_old = ::SelectObject(m_dc, m_bitmap);
      CDC::FromHandle(m_dc)->FillSolidRect(0, 0, width, height, RGB(1, 2, 3));
    }
    if (clipped) {
      // Two rectangles: the top rows whole, a middle part of the lower rows.
      HRGN clip = CreateRectRgn(0, 0, width, height * 2 / 5), second = CreateRectRgn(width / 4, height / 2, width * 3 / 4, height);
      CombineRgn(clip, clip, second, RGN_OR);
      SelectClipRgn(m_dc, clip);
      DeleteObject(clip), DeleteObject(second);
    }
  }
  ~PictureTarget() {
    if (m_recording) return;
    ::SelectObject(m_dc, m_old);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_dc);
  }
  CDC* Dc() const { return CDC::FromHandle(m_dc); }
  std::vector<COLORREF> Pixels() {
    // Pixels are read inside the clip only: every pixel is compared.
    SelectClipRgn(m_dc, nullptr);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        pixels.push_back(m_recording ? m_recording->Pixel(x, y) : ::GetPixel(m_dc, x, y) & 0xFFFFFF);
    return pixels;
  }

 private:
  int m_width, m_height;
  std::unique_ptr<platform::RecordingDC> m_recording;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
};
