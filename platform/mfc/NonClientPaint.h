#pragma once
// The non-client paint of a window that draws its own border: the window DC with the client area
// left out, the border drawn by the caller over the whole window rectangle, then the background
// erased in what the border left.
#include <type_traits>

#include "mfc/Afx.h"

class CDC;
class CWnd;

// The caller's border drawing, called during the paint and not kept: a reference to any callable
// taking (CDC* dc, CRect& rect), without a std::function header in every including file.
class CBorderDrawing {
 public:
  template <class F>
  CBorderDrawing(F&& draw)  // NOLINT: converts from the caller's lambda
      : m_object((void*)&draw),
        m_call([](void* object, CDC* dc, CRect& rect) { (*static_cast<std::remove_reference_t<F>*>(object))(dc, rect); }) {}
  void operator()(CDC* dc, CRect& rect) const { m_call(m_object, dc, rect); }

 private:
  void* m_object;
  void (*m_call)(void* object, CDC* dc, CRect& rect);
};

void PaintOwnBorder(CWnd* wnd, const CBorderDrawing& drawBorder);
