#pragma once
// A strip bitmap of equally wide images drawn one cell at a time, stretched or with a transparent
// colour. The shared glyph list is one: the 9 x 9 glyphs of the system's buttons, recoloured to
// the current button colours and drawn with magenta as the transparent colour.
#include "mfc/Afx.h"

class CTevImageStrip {
public:
  CTevImageStrip();
  ~CTevImageStrip();

  BOOL Load(UINT resourceId, HINSTANCE instance = nullptr);
  // Replaces the file's black, greys and white by the button colours of the system.
  void MapSystemColours();
  struct DrawState {
    HGDIOBJ oldImage = nullptr, oldMono = nullptr;
    HBITMAP mono = nullptr;
  };
  void BeginDraw(DrawState& state, int width = 0, int height = 0);
  void Draw(CDC* dc, int x, int y, int index);
  void EndDraw(DrawState& state);

  int m_cxImage, m_cyImage;
  int m_cxDest, m_cyDest;
  HBITMAP m_hBitmap;
  HINSTANCE m_hInstance;
  int m_nCount;
  BOOL m_bStretch;
  CDC m_memDC;
  CBitmap m_memBitmap;
  COLORREF m_crTransparent;

private:
  void TransparentTransfer(HDC dest, int x, int y, int cx, int cy);
  CBitmap* m_pOldMemBitmap = nullptr;
};

// The resource of the shared glyph list.
#define IDB_GLYPHS 16129

// Loads the glyph list once (9 x 9 cells, magenta transparent); FALSE while the resource is missing.
BOOL EnsureGlyphList();
// Draws cell `index` of the glyph list with its top-left corner at `at`; nothing for a bad index.
void DrawGlyph(CDC* dc, int index, POINT* at);
CTevImageStrip& GetGlyphList();
// Puts the glyph pictures among the program's bitmap resources unless they are there already.
void RegisterGlyphBitmap();
