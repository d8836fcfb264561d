#pragma once
// What a page shows under a line the mouse is dragging, kept as device pixels: each move of the
// line repaints the kept picture and the line over it instead of the whole page. A picture
// serves only paints that lie inside the rectangle it was taken from.
#include "mfc/Afx.h"

class CDragPicture {
 public:
  CDragPicture() = default;
  ~CDragPicture() { Drop(); }
  CDragPicture(const CDragPicture&) = delete;
  CDragPicture& operator=(const CDragPicture&) = delete;

  // The part of the area that a paint on the DC reaches (its clip box cut to the area).
  static RECT PaintedPart(CDC* dc, const RECT& area);
  // Takes the pixels of the logical rectangle from the DC; FALSE when it is empty or no memory.
  BOOL Keep(CDC* dc, const RECT& rect);
  // Whether the kept picture covers what a paint on the DC reaches of the area.
  BOOL Serves(CDC* dc, const RECT& area) const;
  // Puts the kept pixels back where the DC paints; FALSE when nothing is kept.
  BOOL Restore(CDC* dc) const;
  BOOL IsKept() const { return m_hdc != nullptr; }
  void Drop();

 private:
  // The logical rectangle in the DC's device pixels.
  static RECT ToDevice(CDC* dc, const RECT& rect);

  HDC m_hdc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  RECT m_rect{0, 0, 0, 0};  // logical, as kept
};
