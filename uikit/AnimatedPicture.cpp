/*
 * Splits a GIF into frames, or hands other image data to the picture loader, and shows the result
 * through an off-screen bitmap that painting copies to the window. Loading from a file or a
 * resource ends in Load, which frees the old picture, fills m_frames or m_hPicture and builds the
 * drawing surface. StartAnimation has to follow: it draws a still picture once, or starts a thread
 * that draws the frames in a loop. That thread and the window's thread share the memory DC under
 * m_lock. Stop waits for the thread to end and must come before frames or surface are freed.
 */
#include "uikit/AnimatedPicture.h"

#include <cstring>
#include <vector>

#include "win32/PictureLoader.h"

namespace {

// Size of the sub-block chain at pos (terminator included); 0 when it runs past the data.
DWORD SubBlocksSize(const BYTE* d, DWORD size, DWORD pos) {
  // The chain is a run of length-prefixed pieces closed by a zero length. For the bytes 02 AA BB
  // 00 total goes 1, 3, 4, and 4 is returned. Even an empty chain counts its terminator, which
  // leaves 0 free to mean failure.
  DWORD total = 0;
  for (;;) {
    if (pos + total >= size) return 0;
    BYTE n = d[pos + total];
    total += 1;
    if (n == 0) return total;
    total += n;
  }
}

enum BlockKind { kApplication, kComment, kControl, kPlainText, kImage, kTrailer, kUnknown };

// The first byte tells the blocks apart; for 0x21 the label after it decides. A lone 0x21 at the
// end of the data is kUnknown, so the label is not read past the end.
BlockKind KindAt(const BYTE* d, DWORD size, DWORD pos) {
  if (pos >= size) return kUnknown;
  if (d[pos] == 0x2C) return kImage;
  if (d[pos] == 0x3B) return kTrailer;
  if (d[pos] != 0x21 || pos + 1 >= size) return kUnknown;
  switch (d[pos + 1]) {
    case 0xFF: return kApplication;
    case 0xFE: return kComment;
    case 0xF9: return kControl;
    case 0x01: return kPlainText;
    default: return kUnknown;
  }
}

// Size of the whole block at pos; 0 stops the parse (unknown, or cut short).
DWORD BlockSize(const BYTE* d, DWORD size, DWORD pos) {
  // fixed is the part before the sub-block chain. For an image that is the 10-byte descriptor, the
  // optional local colour table and the one-byte LZW code size, hence 11 + table.
  DWORD fixed = 0, sub = 0;
  switch (KindAt(d, size, pos)) {
    case kApplication: fixed = 14; break;
    case kComment: fixed = 2; break;
    // A control extension has a fixed length, terminator included, so no chain is walked.
    case kControl: return pos + 8 <= size ? 8 : 0;
    case kPlainText: fixed = 15; break;
    case kTrailer: return 1;
    case kImage: {
      if (pos + 10 > size) return 0;
      BYTE packed = d[pos + 9];
      // The low three bits hold the table size as a power of two: 7 gives 1 << 8 = 256 colours of
      // 3 bytes, 768 bytes in all.
      DWORD table = (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
      fixed = 11 + table;
      break;
    }
    default: return 0;
  }
  if (pos + fixed > size) return 0;
  sub = SubBlocksSize(d, size, pos + fixed);
  return sub ? fixed + sub : 0;
}

// Byte offsets of one frame within the GIF data, with end just past its last byte. Offset 0 can
// mean "none" because the search starts after the 13-byte file head.
struct FrameSpan {
  DWORD start = 0, end = 0;
  DWORD control = 0;  // position of the graphic control extension, 0 without
  DWORD image = 0;    // position of the image descriptor, 0 for a plain-text step
};

// One step of frames from pos: false at the trailer, an unknown byte or a cut block.
bool NextFrame(const BYTE* d, DWORD size, DWORD& pos, FrameSpan& f) {
  // pos moves past what was consumed, so repeated calls walk the file. Comment and application
  // blocks before a frame stay outside its span. After a false return f may be half filled and
  // must not be used.
  f = FrameSpan();
  for (;;) {
    BlockKind kind = KindAt(d, size, pos);
    DWORD n = BlockSize(d, size, pos);
    if (n == 0 || kind == kTrailer || kind == kUnknown) return false;
    if (kind == kApplication || kind == kComment) {
      pos += n;
      continue;
    }
    if (kind == kPlainText) {
      f.start = pos;
      pos += n;
      f.end = pos;
      return true;
    }
    f.start = pos;
    // The span starts at the control extension rather than the image, so a copy of it carries the
    // frame's transparency settings along. A control extension with no image after it yields no
    // frame.
    if (kind == kControl) {
      f.control = pos;
      pos += n;
      // The frame runs on through the next image, whatever lies between.
      for (;;) {
        kind = KindAt(d, size, pos);
        n = BlockSize(d, size, pos);
        if (n == 0 || kind == kTrailer || kind == kUnknown) return false;
        if (kind == kImage) break;
        pos += n;
      }
    }
    f.image = pos;
    pos += n;
    f.end = pos;
    return true;
  }
}

// GIF stores words low byte first: 40 01 reads as 0x0140 = 320.
WORD Word(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  HBRUSH brush = ::CreateSolidBrush(color);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

// Scales the picture to cx by cy and blends it by its own alpha, so clear pixels keep what the
// surface already shows. Frames that change only part of the image depend on this. AlphaBlend
// expects 32-bit premultiplied pixels for AC_SRC_ALPHA.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y, int cx, int cy) {
  BITMAP bm{};
  if (!::GetObject(picture, sizeof(bm), &bm)) return;
  HDC src = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(src, picture);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::AlphaBlend(dc, x, y, cx, cy, src, 0, 0, bm.bmWidth, bm.bmHeight, blend);
  ::SelectObject(src, old);
  ::DeleteDC(src);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAnimatedPicture, CStatic)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAnimatedPicture::CAnimatedPicture()
    : m_rcPaint(0, 0, 0, 0),
      m_nWidth(0),
      m_nHeight(0),
      m_clrBackground(RGB(255, 255, 255)),
      m_nCurrentFrame(0),
      m_nDataSize(0),
      m_nGlobalColorTableSize(0),
      m_bIsGIF(FALSE),
      m_bRunning(0),
      m_bExit(0),
      m_bPrepared(FALSE),
      m_hMemDC(nullptr),
      m_hSaveDC(nullptr),
      m_hSaveBitmap(nullptr),
      m_hSaveOldBitmap(nullptr),
      m_hBitmap(nullptr),
      m_hOldBitmap(nullptr),
      m_hThread(nullptr),
      m_hPicture(nullptr) {
  // Manual reset: once set, the event stays set until Stop or StartAnimation resets it, so a wait
  // that begins after the signal still returns at once.
  m_hExitEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
  ::InitializeCriticalSection(&m_lock);
}

CAnimatedPicture::~CAnimatedPicture() {
  // Unload signals the event and may wait for a thread that uses the lock, so both must still
  // exist here.
  Unload();
  ::CloseHandle(m_hExitEvent);
  ::DeleteCriticalSection(&m_lock);
}

// A failure before Load is reached leaves the earlier picture in place; a failure inside Load
// leaves the control empty.
BOOL CAnimatedPicture::LoadFromFile(LPCSTR path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  HGLOBAL block = nullptr;
  BOOL ok = FALSE;
  try {
    ULONGLONG length = file.GetLength();
    // A picture for a status-bar pane: anything near this size is not one.
    if (length == 0 || length > 64u * 1024 * 1024) return FALSE;
    block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, (SIZE_T)length);
    if (!block) return FALSE;
    void* p = ::GlobalLock(block);
    UINT read = file.Read(p, (UINT)length);
    ::GlobalUnlock(block);
    // A short read counts as failure, so Load is not given a partly filled block.
    ok = read == (UINT)length && Load(block, (DWORD)length);
  } catch (CFileException* e) {
    e->Delete();
    ok = FALSE;
  }
  if (block) ::GlobalFree(block);
  return ok;
}

BOOL CAnimatedPicture::LoadFromResource(LPCSTR name, LPCSTR type) {
  HINSTANCE inst = AfxGetResourceHandle();
  HRSRC res = ::FindResource(inst, name, type);
  if (!res) return FALSE;
  HGLOBAL data = ::LoadResource(inst, res);
  DWORD size = ::SizeofResource(inst, res);
  if (!data || !size) return FALSE;
  // Load takes a global memory block, so the resource bytes are copied into one. It can be freed
  // right after, since Load works from it only during the call.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size);
  if (!block) return FALSE;
  memcpy(::GlobalLock(block), ::LockResource(data), size);
  ::GlobalUnlock(block);
  BOOL ok = Load(block, size);
  ::GlobalFree(block);
  return ok;
}

// The block stays the caller's. Unload comes first, so a failed load does not bring the old
// picture back.
BOOL CAnimatedPicture::Load(HGLOBAL block, DWORD size) {
  Unload();
  if (!block || size == 0) return FALSE;
  const BYTE* data = (const BYTE*)::GlobalLock(block);
  if (!data) return FALSE;
  m_nDataSize = size;
  BOOL ok;
  if (size >= 3 && memcmp(data, "GIF", 3) == 0) {
    m_bIsGIF = TRUE;
    ok = LoadGif(data, size);
  } else {
    SIZE px{0, 0};
    m_hPicture = LoadPictureBitmap(data, size, &px);
    ok = m_hPicture != nullptr;
    m_nWidth = px.cx;
    m_nHeight = px.cy;
  }
  ::GlobalUnlock(block);
  if (ok) ok = PrepareSurface();
  // Unload also clears what a half-finished load left behind: frames, DC or bitmap.
  if (!ok) Unload();
  return ok;
}

BOOL CAnimatedPicture::LoadGif(const BYTE* d, DWORD size) {
  // 13 bytes are the 6-byte signature and the 7-byte screen descriptor, the least that must be
  // there before sizes are read.
  if (size < 13) return FALSE;
  m_nWidth = Word(d + 6);
  m_nHeight = Word(d + 8);
  BYTE packed = d[10];
  m_nGlobalColorTableSize = (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
  // head ends where the first block starts. With a 256-colour global table it is 13 + 768 = 781.
  DWORD head = 13 + m_nGlobalColorTableSize;
  if (head > size || m_nWidth <= 0 || m_nHeight <= 0) return FALSE;

  std::vector<FrameSpan> spans;
  DWORD pos = head;
  FrameSpan f;
  while (NextFrame(d, size, pos, f)) spans.push_back(f);
  if (spans.empty()) return FALSE;
  // With a single step there is nothing to play, so the loader gets the whole file and the result
  // is kept as a still picture.
  if (spans.size() == 1) {
    m_hPicture = LoadPictureBitmap(d, size, nullptr);
    return m_hPicture != nullptr;
  }
  for (const FrameSpan& s : spans) {
    if (!s.image) continue;  // a plain-text step has no picture
    // A stand-alone GIF of this frame: the file's head, the frame, the trailer.
    std::vector<BYTE> one(d, d + head);
    // The copied head includes the global colour table, which a frame without a local table needs
    // to decode.
    one.insert(one.end(), d + s.start, d + s.end);
    one.push_back(0x3B);
    FrameInfo info;
    info.picture = LoadPictureBitmap(one.data(), (DWORD)one.size(), nullptr);
    if (!info.picture) continue;
    const BYTE* desc = d + s.image;
    info.left = Word(desc + 1);
    info.top = Word(desc + 3);
    info.width = Word(desc + 5);
    info.height = Word(desc + 7);
    if (s.control) {
      // Disposal sits in bits 2 to 4 of the packed byte: 0x09 gives (9 >> 2) & 7 = 2, clear to
      // background.
      info.disposal = (d[s.control + 3] >> 2) & 7;
      info.delay = Word(d + s.control + 4);
    }
    m_frames.Add(info);
  }
  if (m_frames.GetSize() == 0) return FALSE;
  if (m_frames.GetSize() == 1) {
    // Only one frame made a picture: it is shown still.
    m_hPicture = m_frames[0].picture;
    // Emptying the array does not delete the bitmap, whose handle now belongs to m_hPicture;
    // Unload deletes it once from there.
    m_frames.RemoveAll();
  }
  return TRUE;
}

BOOL CAnimatedPicture::PrepareSurface() {
  if (m_hWnd) SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER);
  HDC wdc = ::GetDC(m_hWnd);
  if (!wdc) return FALSE;
  m_hMemDC = ::CreateCompatibleDC(wdc);
  // The bitmap is made from the window DC because a new memory DC holds a monochrome one, and a
  // bitmap compatible with that would lose colour.
  m_hBitmap = ::CreateCompatibleBitmap(wdc, m_nWidth, m_nHeight);
  ::ReleaseDC(m_hWnd, wdc);
  if (!m_hMemDC || !m_hBitmap) return FALSE;
  m_hOldBitmap = (HBITMAP)::SelectObject(m_hMemDC, m_hBitmap);
  m_clrBackground = ::GetSysColor(COLOR_BTNFACE);
  RECT all{0, 0, m_nWidth, m_nHeight};
  ::FillRect(m_hMemDC, &all, (HBRUSH)(COLOR_MENU + 1));
  m_bPrepared = TRUE;
  return TRUE;
}

// Needs a successful Load. TRUE comes back only when a still picture was drawn; whether an
// animation runs is told by IsPlaying.
BOOL CAnimatedPicture::StartAnimation() {
  if (!m_bPrepared) return FALSE;
  if (m_bIsGIF && m_frames.GetSize() > 1) {
    if (m_hThread) return FALSE;
    m_bExit = 0;
    ::ResetEvent(m_hExitEvent);
    DWORD id = 0;
    // Created suspended so that m_hThread is stored before the thread runs its first line.
    m_hThread = ::CreateThread(nullptr, 0, FrameThread, this, CREATE_SUSPENDED, &id);
    if (m_hThread) ::ResumeThread(m_hThread);
    return FALSE;
  }
  if (!m_hPicture) return FALSE;
  ::EnterCriticalSection(&m_lock);
  DrawPicture(m_hMemDC, m_hPicture, 0, 0, m_nWidth, m_nHeight);
  ::LeaveCriticalSection(&m_lock);
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
  return TRUE;
}

DWORD WINAPI CAnimatedPicture::FrameThread(LPVOID self) {
  ((CAnimatedPicture*)self)->PlayFrames();
  return 0;
}

// Undoes a frame as its disposal asks before the next one is drawn. Values other than 2 and 3
// leave the frame standing for later ones to build on.
void CAnimatedPicture::ClearFrame(const FrameInfo& frame) {
  RECT r{frame.left, frame.top, frame.left + frame.width, frame.top + frame.height};
  if (frame.disposal == 2) {
    FillSolid(m_hMemDC, r, m_clrBackground);
  } else if (frame.disposal == 3 && m_hSaveDC) {
    ::BitBlt(m_hMemDC, r.left, r.top, frame.width, frame.height, m_hSaveDC, 0, 0, SRCCOPY);
    ::SelectObject(m_hSaveDC, m_hSaveOldBitmap);
    ::DeleteObject(m_hSaveBitmap);
    ::DeleteDC(m_hSaveDC);
    m_hSaveDC = nullptr;
    m_hSaveBitmap = m_hSaveOldBitmap = nullptr;
  }
}

// For disposal 3 the area under the frame must be copied before the frame is drawn over it.
// ClearFrame puts the copy back and frees it, which lets the next such frame take a new one.
void CAnimatedPicture::RenderFrame(const FrameInfo& frame) {
  if (frame.disposal == 3 && !m_hSaveDC) {
    m_hSaveDC = ::CreateCompatibleDC(m_hMemDC);
    m_hSaveBitmap = ::CreateCompatibleBitmap(m_hMemDC, frame.width, frame.height);
    m_hSaveOldBitmap = (HBITMAP)::SelectObject(m_hSaveDC, m_hSaveBitmap);
    ::BitBlt(m_hSaveDC, 0, 0, frame.width, frame.height, m_hMemDC, frame.left, frame.top, SRCCOPY);
  }
  DrawPicture(m_hMemDC, frame.picture, frame.left, frame.top, frame.width, frame.height);
}

void CAnimatedPicture::PlayFrames() {
  m_bRunning = 1;
  int count = (int)m_frames.GetSize();
  int i = 0;
  ::EnterCriticalSection(&m_lock);
  ClearFrame(m_frames[i]);
  ::LeaveCriticalSection(&m_lock);
  while (!m_bExit) {
    // The reference holds through the wait because m_frames changes only after Stop has ended this
    // thread. The lock is not held while waiting, so painting can go on.
    const FrameInfo& frame = m_frames[i];
    ::EnterCriticalSection(&m_lock);
    RenderFrame(frame);
    m_nCurrentFrame = i;
    ::LeaveCriticalSection(&m_lock);
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_bExit) break;
    // Delays under 5 hundredths play at 100 ms, as browsers of the time did; -1 waits for Stop.
    DWORD wait = (DWORD)frame.delay >= 5 ? (DWORD)frame.delay * 10u : 100u;
    ::WaitForSingleObject(m_hExitEvent, wait);
    if (m_bExit) break;
    ::EnterCriticalSection(&m_lock);
    ClearFrame(frame);
    // After the last frame the whole surface is wiped, so a new round does not start on the
    // remains of the old one.
    if (++i >= count) {
      i = 0;
      RECT all{0, 0, m_nWidth, m_nHeight};
      FillSolid(m_hMemDC, all, m_clrBackground);
    }
    ::LeaveCriticalSection(&m_lock);
  }
  m_bRunning = 0;
}

void CAnimatedPicture::Stop() {
  m_bRunning = 0;
  // The flag goes up before the event is signalled, so the woken thread finds it set and leaves
  // its loop.
  m_bExit = 1;
  ::SetEvent(m_hExitEvent);
  if (m_hThread) {
    // The thread leaves at its next look at the exit flag, after at most one frame's drawing. It
    // must be gone before the surface it draws on is freed, so there is no time limit here.
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  ::ResetEvent(m_hExitEvent);
  m_bExit = 0;
}

// Can be called at any stage of loading and repeatedly, as handles are tested before release and
// then cleared. Bitmaps are deselected before they are deleted, because GDI does not delete one
// still selected into a DC.
void CAnimatedPicture::Unload() {
  Stop();
  if (m_hPicture) ::DeleteObject(m_hPicture);
  m_hPicture = nullptr;
  for (INT_PTR i = 0; i < m_frames.GetSize(); ++i) ::DeleteObject(m_frames[i].picture);
  m_frames.RemoveAll();
  if (m_hSaveDC) {
    ::SelectObject(m_hSaveDC, m_hSaveOldBitmap);
    ::DeleteObject(m_hSaveBitmap);
    ::DeleteDC(m_hSaveDC);
  }
  if (m_hMemDC) {
    ::SelectObject(m_hMemDC, m_hOldBitmap);
    ::DeleteDC(m_hMemDC);
  }
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hSaveDC = m_hMemDC = nullptr;
  m_hSaveBitmap = m_hSaveOldBitmap = m_hBitmap = m_hOldBitmap = nullptr;
  m_rcPaint.SetRectEmpty();
  m_nWidth = m_nHeight = 0;
  m_nCurrentFrame = 0;
  m_nDataSize = m_nGlobalColorTableSize = 0;
  m_bIsGIF = m_bPrepared = FALSE;
  m_clrBackground = RGB(255, 255, 255);
}

// Works only after Load, which resets the colour. The fill also wipes a still picture, so call
// this before StartAnimation, which draws the picture over the new colour.
BOOL CAnimatedPicture::SetBkColor(COLORREF color) {
  if (!m_bPrepared) return FALSE;
  m_clrBackground = color;
  RECT all{0, 0, m_nWidth, m_nHeight};
  ::EnterCriticalSection(&m_lock);
  FillSolid(m_hMemDC, all, color);
  ::LeaveCriticalSection(&m_lock);
  return TRUE;
}

void CAnimatedPicture::OnPaint() {
  // Constructed before the early return so that the update region is validated even with nothing
  // to show; otherwise WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_bPrepared) return;
  ::EnterCriticalSection(&m_lock);
  if (m_rcPaint.Width() <= 0)
    ::BitBlt(dc.GetSafeHdc(), 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
  else
    ::BitBlt(dc.GetSafeHdc(), 0, 0, m_rcPaint.Width(), m_rcPaint.Height(), m_hMemDC, m_rcPaint.left, m_rcPaint.top,
             SRCCOPY);
  ::LeaveCriticalSection(&m_lock);
}

void CAnimatedPicture::OnDestroy() {
  // The thread invalidates this window, so it is ended while the window still exists. The picture
  // itself stays until Unload.
  Stop();
  Default();
}
