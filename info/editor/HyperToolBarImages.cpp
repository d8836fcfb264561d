// The toolbar's image strip (resource 468): 31 pictures of 16 x 15 pixels drawn once with the
// layer's GDI and registered as a bitmap resource, with the toolbar resource listing the buttons.
#include "info/editor/HyperToolBar.h"

#include "uikit/UikitBitmaps.h"
#include "win32/Resources.h"

#include <cstring>

namespace hyperimages {

// The strip is kImages cells side by side, 31 * 16 = 496 pixels wide. The cell size must agree
// with the 16 and 15 in the head of kBar, or buttons and pictures no longer match.
constexpr int kCell = 16, kHeight = 15, kImages = 31;
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 160);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Draws in the coordinates of one cell, with x0 moving that cell along the strip. Fill and Line do
// not clip, so an x outside 0 to 15 would paint into a neighbouring picture. The device context is
// borrowed and its owner frees it.
struct Painter {
  HDC dc;
  int x0 = 0;
  // The right and bottom edges are left out, as FillRect does: Fill(1, 2, 15, 5) colours columns 1
  // to 14 and rows 2 to 4.
  void Fill(int l, int t, int r, int b, COLORREF c) {
    RECT rc{x0 + l, t, x0 + r, b};
    HBRUSH brush = ::CreateSolidBrush(c);
    ::FillRect(dc, &rc, brush);
    ::DeleteObject(brush);
  }
  // Both ends are painted. LineTo stops one pixel short of its target, so SetPixel adds the last
  // one, and a line with equal ends, such as the arrow tip in picture 23, still gives a dot. The
  // old pen goes back first because a selected pen must not be deleted.
  void Line(int xa, int ya, int xb, int yb, COLORREF c) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x0 + xa, ya, nullptr);
    ::LineTo(dc, x0 + xb, yb);
    ::SetPixel(dc, x0 + xb, yb, c);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
  }
  // Takes the same exclusive right and bottom as Fill, hence the - 1: the same four numbers give a
  // border lying on the outermost pixels of the filled area.
  void Frame(int l, int t, int r, int b, COLORREF c) {
    Line(l, t, r - 1, t, c);
    Line(r - 1, t, r - 1, b - 1, c);
    Line(r - 1, b - 1, l, b - 1, c);
    Line(l, b - 1, l, t, c);
  }
  // A negative height asks for the character height without internal leading, so -13 means 13
  // pixels. The text is centred across the cell.
  void Text(LPCSTR text, int weight, BOOL italic, BOOL underline, BOOL strike, COLORREF c, int height = -13,
            int top = 0) {
    HFONT font = ::CreateFont(height, 0, 0, 0, weight, italic, underline, strike, ANSI_CHARSET, 0, 0, 0, 0,
                              "Times New Roman");
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, c);
    // The bottom stays at kHeight whatever top is, and DrawText clips to the rectangle, so a
    // letter moved down loses its lowest rows instead of leaving the strip.
    RECT rc{x0, top, x0 + kCell, kHeight};
    ::DrawText(dc, text, -1, &rc, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
  // A sheet of paper with a folded corner.
  void Page(int l, int t, int r, int b) {
    Fill(l, t, r, b, kWhite);
    // The border follows the fill because they share the edge pixels; the other way round the
    // white would cover it.
    Frame(l, t, r, b, kInk);
  }
  // With shortEvery set, the rows whose index leaves 1 on division by it end 4 pixels early; 0
  // keeps them all full. Lines(4, 9, 4, 3, 3) draws from x 4 to 9 at rows 4, 7 and 10.
  void Lines(int l, int r, int t, int step, int count, int shortEvery = 0) {
    for (int i = 0; i < count; ++i) Line(l, t + i * step, (shortEvery && i % shortEvery == 1) ? r - 4 : r, t + i * step, kInk);
  }
};

// The picture number is the place of the command in kBar with the gaps left out: the two combos
// take 0 and 1, ID_HYPER_PARAGRAPH 2, ID_HYPER_PASTE 30. A command inserted in the bar therefore
// moves the numbers after it.
void Draw(Painter& p, int image) {
  switch (image) {
    case 2:  // paragraph mark
      p.Fill(4, 2, 9, 8, kInk);
      p.Line(8, 2, 8, 13, kInk);
      p.Line(11, 2, 11, 13, kInk);
      p.Line(8, 2, 12, 2, kInk);
      break;
    case 3: p.Text("B", FW_BOLD, FALSE, FALSE, FALSE, kInk); break;
    case 4: p.Text("I", FW_BOLD, TRUE, FALSE, FALSE, kInk); break;
    case 5: p.Text("U", FW_BOLD, FALSE, TRUE, FALSE, kInk); break;
    case 6: p.Text("S", FW_BOLD, FALSE, FALSE, TRUE, kInk); break;
    case 7:  // text colour: a letter over a red bar
      p.Text("A", FW_BOLD, FALSE, FALSE, FALSE, kInk, -11);
      // Painted after the letter, so the bar covers whatever of it reaches rows 11 to 13.
      p.Fill(2, 11, 14, 14, RGB(255, 0, 0));
      break;
    case 8:  // text background: a letter on a marked bar
      p.Fill(2, 1, 14, 14, RGB(255, 255, 0));
      p.Text("A", FW_BOLD, FALSE, FALSE, FALSE, kInk, -11, 1);
      break;
    case 9:  // page background: a coloured sheet
      p.Fill(3, 1, 13, 14, RGB(170, 255, 187));
      p.Frame(3, 1, 13, 14, kInk);
      break;
    case 10:  // remove formatting: a letter crossed out
      p.Text("A", FW_BOLD, FALSE, FALSE, FALSE, kInk, -11);
      p.Line(9, 9, 14, 14, RGB(200, 0, 0));
      p.Line(14, 9, 9, 14, RGB(200, 0, 0));
      break;
    case 11:  // hyperlink: two chain links
      p.Frame(1, 5, 9, 10, kBlue);
      p.Frame(7, 5, 15, 10, kBlue);
      // The two frames overlap in columns 7 and 8. These fills wipe the sides that crossed there,
      // and the line below then joins the links through the middle.
      p.Fill(2, 6, 8, 9, kFace);
      p.Fill(8, 6, 14, 9, kFace);
      p.Line(5, 7, 11, 7, kBlue);
      break;
    case 12:  // picture: sky, sun and hill
      p.Fill(1, 2, 15, 13, RGB(160, 210, 255));
      p.Fill(10, 4, 13, 7, RGB(255, 210, 0));
      // One vertical stroke per column makes the hill. It is lowest at the sides, starting at row
      // 12 for x 1 and 14, and highest in columns 6 to 9, where 6 / 2 or 7 / 2 gives 3 and the
      // stroke starts at row 9.
      for (int x = 1; x < 15; ++x) p.Line(x, 12 - (x < 8 ? x : 15 - x) / 2, x, 12, RGB(0, 140, 0));
      p.Frame(1, 2, 15, 13, kInk);
      break;
    case 13:  // table
      p.Fill(1, 2, 15, 13, kWhite);
      p.Fill(1, 2, 15, 5, RGB(0, 0, 128));
      p.Frame(1, 2, 15, 13, kInk);
      p.Line(1, 8, 14, 8, kInk);
      p.Line(5, 2, 5, 12, kInk);
      p.Line(10, 2, 10, 12, kInk);
      break;
    case 14:  // special character
      p.Text("Ω", FW_NORMAL, FALSE, FALSE, FALSE, kInk);
      break;
    case 15:  // align left
      // Five rows, at 3, 5, 7, 9 and 11. The odd ones are shorter, and the side on which they fall
      // short is what tells the three alignment pictures apart.
      for (int i = 0; i < 5; ++i) p.Line(2, 3 + 2 * i, i % 2 ? 9 : 13, 3 + 2 * i, kInk);
      break;
    case 16:  // centre
      for (int i = 0; i < 5; ++i) p.Line(i % 2 ? 5 : 2, 3 + 2 * i, i % 2 ? 10 : 13, 3 + 2 * i, kInk);
      break;
    case 17:  // align right
      for (int i = 0; i < 5; ++i) p.Line(i % 2 ? 6 : 2, 3 + 2 * i, 13, 3 + 2 * i, kInk);
      break;
    case 18:  // numbered list
      for (int i = 0; i < 3; ++i) {
        p.Line(2, 3 + 4 * i, 2, 5 + 4 * i, kBlue);
        p.Line(6, 4 + 4 * i, 14, 4 + 4 * i, kInk);
      }
      // The loop gave each row one stroke; the second row gets one more and the third two more, so
      // the rows read as one, two and three.
      p.Line(3, 7, 3, 9, kBlue);
      p.Line(3, 11, 3, 13, kBlue);
      p.Line(4, 11, 4, 13, kBlue);
      break;
    case 19:  // bulleted list
      for (int i = 0; i < 3; ++i) {
        p.Fill(2, 3 + 4 * i, 4, 5 + 4 * i, kBlue);
        p.Line(6, 4 + 4 * i, 14, 4 + 4 * i, kInk);
      }
      break;
    case 20:  // horizontal rule
      p.Line(1, 6, 14, 6, RGB(128, 128, 128));
      p.Line(1, 7, 14, 7, kWhite);
      p.Line(1, 3, 8, 3, kInk);
      p.Line(1, 10, 10, 10, kInk);
      p.Line(1, 12, 6, 12, kInk);
      break;
    case 21:  // design mode: a pencil over a page
      p.Page(2, 1, 11, 14);
      p.Lines(4, 9, 4, 3, 3);
      // A slanted bar three pixels wide that moves right one pixel every second row: x 9 to 11 at
      // row 13, x 12 to 14 at row 7. The dark tip is drawn over its lowest row afterwards.
      for (int i = 0; i < 7; ++i) p.Line(8 + i / 2 + 1, 13 - i, 9 + i / 2 + 2, 13 - i, RGB(200, 120, 0));
      p.Line(8, 13, 9, 13, kInk);
      break;
    case 22:  // source view
      p.Text("<>", FW_BOLD, FALSE, FALSE, FALSE, kBlue, -12, 1);
      break;
    case 23:  // file and edit menu: a page with a drop arrow
      p.Page(2, 1, 10, 14);
      p.Lines(4, 8, 4, 3, 3);
      p.Line(11, 9, 15, 9, kInk);
      p.Line(12, 10, 14, 10, kInk);
      p.Line(13, 11, 13, 11, kInk);
      break;
    case 24:  // undo: an arrow bending back to the left
    case 25: {  // redo: to the right
      const bool left = image == 24;
      // Redo is undo mirrored within the cell: x becomes 15 - x, so the arrow head at 4 lands at
      // 11.
      auto X = [left](int x) { return left ? x : 15 - x; };
      p.Line(X(4), 5, X(11), 5, kBlue);
      p.Line(X(11), 5, X(13), 7, kBlue);
      p.Line(X(13), 7, X(13), 10, kBlue);
      p.Line(X(13), 10, X(11), 12, kBlue);
      p.Line(X(4), 5, X(7), 2, kBlue);
      p.Line(X(4), 5, X(7), 8, kBlue);
      break;
    }
    case 26:  // open: a folder
      p.Fill(1, 4, 7, 6, RGB(255, 220, 100));
      p.Fill(1, 6, 14, 13, RGB(255, 220, 100));
      p.Frame(1, 6, 14, 13, RGB(128, 96, 0));
      p.Line(1, 4, 6, 4, RGB(128, 96, 0));
      break;
    case 27:  // save: a disk
      p.Fill(2, 1, 14, 14, RGB(0, 0, 128));
      p.Fill(4, 2, 12, 7, kWhite);
      p.Fill(5, 10, 11, 14, RGB(192, 192, 192));
      p.Fill(9, 11, 10, 13, RGB(0, 0, 128));
      break;
    case 28:  // cut: scissors
      p.Line(4, 1, 9, 8, kInk);
      p.Line(11, 1, 6, 8, kInk);
      p.Frame(2, 8, 7, 13, kInk);
      p.Frame(8, 8, 13, 13, kInk);
      break;
    case 29:  // copy: two pages
      p.Page(1, 1, 9, 10);
      // The second page comes later so that it hides the corner of the first where they overlap,
      // columns 6 to 8 and rows 5 to 9.
      p.Page(6, 5, 14, 14);
      p.Lines(8, 12, 8, 2, 3);
      break;
    case 30:  // paste: a clipboard with a page
      p.Fill(2, 2, 11, 14, RGB(160, 110, 50));
      p.Fill(5, 1, 9, 4, RGB(128, 128, 128));
      p.Page(7, 6, 15, 14);
      p.Lines(9, 13, 9, 2, 2);
      break;
    default: break;  // the two combos take the first two places and show none
  }
}

// Paints the pictures into a 32-bit memory bitmap and has PackedDib turn its pixels into the
// resource bytes. The result is empty when GDI could not supply the context or the bitmap, and the
// caller tests for that.
std::vector<BYTE> RenderStrip() {
  const int width = kCell * kImages;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the rows run from the top down, so row y starts at y * width pixels
  // without turning the picture over.
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<BYTE> dib;
  if (dc && bitmap && bits) {
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    Painter painter{dc};
    painter.Fill(0, 0, width, kHeight, kFace);
    for (int i = 0; i < kImages; ++i) {
      painter.x0 = i * kCell;
      Draw(painter, i);
    }
    ::GdiFlush();
    // The bits are read directly, past GDI, so the flush above has to come first: GDI may still
    // hold drawing calls in a batch.
    const auto* pixels = static_cast<const BYTE*>(bits);
    dib = PackedDib(width, kHeight, [&](int x, int y) {
      // Four bytes a pixel leave no row padding. Pixel (17, 2) lies at (2 * 496 + 17) * 4 = 4036,
      // stored as blue, green, red, hence the swapped order in RGB.
      const BYTE* px = pixels + ((size_t)y * width + x) * 4;
      return RGB(px[2], px[1], px[0]);
    });
    ::SelectObject(dc, old);
  }
  // The pixel memory belongs to the bitmap, so it goes only after dib is built and the bitmap is
  // out of the context.
  if (bitmap) ::DeleteObject(bitmap);
  if (dc) ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return dib;
}

}  // namespace hyperimages

// Registers two resources under one id, told apart by type. Each is looked up first, so a repeated
// call adds nothing that can already be found. The data handed over is static and stays valid
// after the return.
void RegisterHyperToolBarResource() {
  RegisterUikitBitmaps();  // installs the lookup by which bitmap resources are found
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_HYPER_TOOLBAR), RT_TOOLBAR) == nullptr) {
    // The buttons in bar order, 0 for the gaps; the button table of the bar sets them up again.
    static const WORD kBar[] = {1, 16, 15, 37,
                                IDC_HYPER_FONT_NAME, IDC_HYPER_FONT_SIZE, 0, ID_HYPER_PARAGRAPH, 0, ID_HYPER_BOLD,
                                ID_HYPER_ITALIC, ID_HYPER_UNDERLINE, ID_HYPER_STRIKE, ID_HYPER_TEXT_COLOR,
                                ID_HYPER_TEXT_BACKGROUND, ID_HYPER_PAGE_BACKGROUND, ID_HYPER_REMOVE_FORMAT, 0,
                                ID_HYPER_LINK, ID_HYPER_IMAGE, ID_HYPER_TABLE_MENU, ID_HYPER_SPECIAL, 0,
                                ID_HYPER_ALIGN_LEFT, ID_HYPER_ALIGN_CENTER, ID_HYPER_ALIGN_RIGHT, ID_HYPER_ORDER_LIST,
                                ID_HYPER_UNORDER_LIST, ID_HYPER_RULE_MENU, 0, ID_HYPER_DESIGN_MODE,
                                ID_HYPER_SOURCE_VIEW, ID_HYPER_FILE_MENU, 0, ID_HYPER_UNDO, ID_HYPER_REDO,
                                ID_HYPER_OPEN, ID_HYPER_SAVE, ID_HYPER_CUT, ID_HYPER_COPY, ID_HYPER_PASTE};
    // Four head words, then 31 commands and 6 gaps. The fourth head word, 37, is that same count,
    // so adding a button means changing both numbers.
    static_assert(sizeof kBar / sizeof kBar[0] == 4 + 37);
    platform::RegisterResource(nullptr, RT_TOOLBAR, MAKEINTRESOURCE(IDR_HYPER_TOOLBAR), kBar, sizeof kBar);
  }
  if (::FindResource(nullptr, MAKEINTRESOURCE(IDR_HYPER_TOOLBAR), RT_BITMAP) == nullptr) {
    static const std::vector<BYTE> strip = hyperimages::RenderStrip();
    if (!strip.empty())
      platform::RegisterResource(nullptr, RT_BITMAP, MAKEINTRESOURCE(IDR_HYPER_TOOLBAR), strip.data(), strip.size());
  }
}
