#pragma once
// Drawing that a test can read back: every GDI call that paints is kept as a DrawCall (what, where,
// in which colours and font), while the pixels are drawn as usual.
#include <string>
#include <vector>

#include "win32/Surface.h"
#include "win32/WinGdi.h"

namespace platform {

enum class DrawKind {
  Text,       // TextOut, ExtTextOut, DrawText, TabbedTextOut
  Fill,       // FillRect, FillRgn, PaintRgn, ExtTextOut's opaque rectangle
  Frame,      // FrameRect, FrameRgn, DrawFocusRect
  Invert,     // InvertRect, InvertRgn
  Line,       // LineTo, Polyline, PolylineTo, PolyPolyline
  Rectangle,
  RoundRect,
  Ellipse,
  Arc,
  Chord,
  Pie,
  Polygon,
  Pixel,
  Blit,       // BitBlt, StretchBlt, PatBlt, TransparentBlt (flags: the raster operation)
  Edge,       // DrawEdge, DrawFrameControl
  Gradient,
  Image,      // DrawIcon(Ex), ImageList_Draw
};

struct DrawCall {
  DrawKind kind = DrawKind::Text;
  HDC dc = nullptr;
  HWND window = nullptr;        // the window whose DC drew, if any
  std::string text;             // GBK, exactly the bytes drawn
  std::string face;             // GBK face name of the selected font
  LONG fontHeight = 0;
  LONG fontWeight = 0;
  COLORREF textColor = 0, bkColor = 0, penColor = 0, brushColor = 0;
  int bkMode = 0;
  int rop2 = 0;
  UINT flags = 0;               // DrawText format, ExtTextOut options, blit raster op, edge flags
  RECT rect{0, 0, 0, 0};        // in device coordinates (a window DC's are client coordinates);
                                // for text, the cells the characters took
  RECT layout{0, 0, 0, 0};      // DrawText's formatting rectangle, ExtTextOut's rectangle
  std::vector<POINT> points;    // device coordinates
};

// Keeps the calls of every DC (or of one window's DCs) while it lives.
class DrawRecorder {
public:
  explicit DrawRecorder(HWND onlyWindow = nullptr);
  ~DrawRecorder();
  DrawRecorder(const DrawRecorder&) = delete;
  DrawRecorder& operator=(const DrawRecorder&) = delete;

  std::vector<DrawCall> Calls() const;
  std::vector<DrawCall> Calls(DrawKind kind) const;
  // The text calls whose text is `gbk` (the first, or nullptr).
  const DrawCall* FindText(const std::string& gbk) const;
  void Clear();

private:
  friend void RecordCall(DrawCall&& call);
  HWND m_window;
  std::vector<DrawCall> m_calls;
  mutable std::vector<DrawCall> m_snapshot;
};

// A memory DC of its own surface whose calls are recorded: for drawing code under test.
class RecordingDC {
public:
  RecordingDC(int width, int height, COLORREF background = RGB(255, 255, 255));
  ~RecordingDC();
  RecordingDC(const RecordingDC&) = delete;
  RecordingDC& operator=(const RecordingDC&) = delete;

  HDC Handle() const { return m_dc; }
  operator HDC() const { return m_dc; }
  const std::vector<DrawCall>& Calls() const { return m_calls; }
  COLORREF Pixel(int x, int y) const;
  Surface Pixels() const;  // a copy, e.g. for SavePng

private:
  friend void RecordCall(DrawCall&& call);
  HDC m_dc;
  HBITMAP m_bitmap;
  HGDIOBJ m_old;
  std::vector<DrawCall> m_calls;
};

// PNG files of pixels, for a person to look at.
bool SavePng(const Surface& surface, const char* utf8Path);
bool SavePng(HDC dc, const char* utf8Path);  // the DC's whole target

}  // namespace platform
