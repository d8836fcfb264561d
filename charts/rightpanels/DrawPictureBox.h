#pragma once
// A picture laid over a chart page: an off-screen bitmap as wide and high as the object's area,
// which the owner paints into, shown stretched into the area with thin white edge lines. It
// starts hidden; the owner shows it and asks it to redraw.
#include "chartbase/QvDrawObj.h"
#include "pages/PaneDrawing.h"

class CBitmap;

class CDrawPictureBox : public CQvDrawObj, public CPaneDrawing {
 public:
  explicit CDrawPictureBox(const RECT* area, CQvViewObj* host = nullptr);
  ~CDrawPictureBox() override;

  // ORs the bits into the mode and makes the bitmap (compatible with the desktop, the area's size).
  BOOL CreateBitmap(CQvViewObj* host, int modeBits);
  CBitmap* GetBitmap() const { return m_pBitmap; }
  int GetMode() const { return m_nMode; }
  // With a DC the object is drawn into it, else the host repaints everything.
  void Refresh(CQvViewObj* host, CDC* dc);

  void Draw(CDC* dc, const RECT* clip) override;
  void DrawPane(CDC* dc, const RECT& area) override { Draw(dc, &area); }
  int OnKeyDown(UINT, UINT, UINT, CQvViewObj*) override { return 0; }

 private:
  void DrawEdges(CDC* dc);

  int m_nMode = 0x800;
  CBitmap* m_pBitmap = nullptr;
};
