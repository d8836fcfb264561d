/*
 * Hands a description of each drawing call to whoever is listening. The record functions fill a
 * DrawCall from the DC's current state and pass it to RecordCall, which copies it to the
 * registered recorders and recording DCs it matches. Constructors register an object and
 * destructors remove it under the mutex RecordCall holds while appending, and an atomic count kept
 * in step with both lists lets drawing skip the work when nobody listens.
 */
#include "win32/RecordingDC.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "win32/Recording.h"

namespace platform {
namespace {

// Not recursive: code holding it must not make a GDI call that records, since RecordCall would
// lock it again.
std::mutex g_mu;
std::vector<DrawRecorder*> g_recorders;
std::vector<RecordingDC*> g_dcs;
// Recorders and recording DCs alive, kept beside the lists: every drawing call asks, and asking
// takes no lock.
std::atomic<int> g_listening{0};

}  // namespace

bool RecordingActive() { return g_listening.load(std::memory_order_acquire) > 0; }

// Several listeners may match one call, so each gets a copy and nothing is moved out of `call`.
void RecordCall(DrawCall&& call) {
  std::lock_guard lock(g_mu);
  for (DrawRecorder* r : g_recorders)
    if (!r->m_window || r->m_window == call.window) r->m_calls.push_back(call);
  for (RecordingDC* d : g_dcs)
    if (d->m_dc == call.dc) d->m_calls.push_back(call);
}

// Text, rectangles, points and flags keep their defaults for the caller to fill in. A colour stays
// 0 when no such pen or brush is found.
DrawCall CallFrom(gdi::DC* dc, DrawKind kind) {
  DrawCall c;
  c.kind = kind;
  c.dc = dc->self;
  c.window = dc->owner;
  c.textColor = dc->st.textColor;
  c.bkColor = dc->st.bkColor;
  c.bkMode = dc->st.bkMode;
  c.rop2 = dc->st.rop2;
  if (gdi::Pen* p = gdi::AsPen(dc->st.pen)) c.penColor = p->color;
  if (gdi::Brush* b = gdi::AsBrush(dc->st.brush)) c.brushColor = b->color;
  if (gdi::Font* f = gdi::AsFont(dc->st.font)) {
    c.face = f->lf.lfFaceName;
    c.fontHeight = f->lf.lfHeight;
    c.fontWeight = f->lf.lfWeight;
  }
  return c;
}

void RecordBlit(gdi::DC* dc, HDC, const RECT& r, DWORD rop) {
  if (!RecordingActive()) return;
  DrawCall c = CallFrom(dc, DrawKind::Blit);
  c.rect = r;
  c.flags = rop;
  RecordCall(std::move(c));
}

void RecordShape(gdi::DC* dc, DrawKind kind, const RECT& r, std::vector<POINT> pts) {
  if (!RecordingActive()) return;
  DrawCall c = CallFrom(dc, kind);
  c.rect = r;
  c.points = std::move(pts);
  RecordCall(std::move(c));
}

DrawRecorder::DrawRecorder(HWND onlyWindow) : m_window(onlyWindow) {
  std::lock_guard lock(g_mu);
  g_recorders.push_back(this);
  g_listening.fetch_add(1, std::memory_order_release);
}

DrawRecorder::~DrawRecorder() {
  std::lock_guard lock(g_mu);
  g_recorders.erase(std::remove(g_recorders.begin(), g_recorders.end(), this), g_recorders.end());
  g_listening.fetch_sub(1, std::memory_order_release);
}

std::vector<DrawCall> DrawRecorder::Calls() const {
  std::lock_guard lock(g_mu);
  return m_calls;
}

std::vector<DrawCall> DrawRecorder::Calls(DrawKind kind) const {
  std::lock_guard lock(g_mu);
  std::vector<DrawCall> out;
  for (const DrawCall& c : m_calls)
    if (c.kind == kind) out.push_back(c);
  return out;
}

// The pointer leads into m_snapshot, so later drawing or Clear leaves it valid, but the next
// FindText replaces the snapshot and ends its life.
const DrawCall* DrawRecorder::FindText(const std::string& gbk) const {
  std::lock_guard lock(g_mu);
  m_snapshot = m_calls;
  for (const DrawCall& c : m_snapshot)
    if (c.kind == DrawKind::Text && c.text == gbk) return &c;
  return nullptr;
}

void DrawRecorder::Clear() {
  std::lock_guard lock(g_mu);
  m_calls.clear();
}

RecordingDC::RecordingDC(int width, int height, COLORREF background) {
  HDC screen = CreateCompatibleDC(nullptr);
  m_dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top row.
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  m_bitmap = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  DeleteDC(screen);
  m_old = SelectObject(m_dc, m_bitmap);
  HBRUSH b = CreateSolidBrush(background);
  HGDIOBJ ob = SelectObject(m_dc, b);
  // The background is painted before registration, so it does not show up in this object's own
  // Calls, and before g_mu is taken, as PatBlt may itself be recorded.
  PatBlt(m_dc, 0, 0, width, height, PATCOPY);
  SelectObject(m_dc, ob);
  DeleteObject(b);
  std::lock_guard lock(g_mu);
  g_dcs.push_back(this);
  g_listening.fetch_add(1, std::memory_order_release);
}

RecordingDC::~RecordingDC() {
  {
    // The inner scope releases the lock before the GDI calls below.
    std::lock_guard lock(g_mu);
    g_dcs.erase(std::remove(g_dcs.begin(), g_dcs.end(), this), g_dcs.end());
    g_listening.fetch_sub(1, std::memory_order_release);
  }
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(m_dc, m_old);
  DeleteDC(m_dc);
  DeleteObject(m_bitmap);
}

COLORREF RecordingDC::Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

Surface RecordingDC::Pixels() const {
  gdi::DC* dc = gdi::AsDC(m_dc);
  gdi::PixelView v = dc->Target();
  Surface s;
  s.Resize(v.width, v.height);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) s.Row(y)[x] = v.Row(y)[x] & 0xFFFFFF;
  return s;
}

}  // namespace platform
