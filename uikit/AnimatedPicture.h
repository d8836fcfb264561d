#pragma once
// A static control showing a picture: a still image the layer's picture loader reads, or an
// animated GIF whose frames it splits itself and plays on a worker thread. The picture is drawn
// into an off-screen bitmap; painting only copies that bitmap to the window.
#include "mfc/Afx.h"

class CAnimatedPicture : public CStatic {
public:
  struct FrameInfo {
    HBITMAP picture = nullptr;
    int width = 0, height = 0, left = 0, top = 0;
    int delay = -1;     // hundredths of a second; -1 without a graphic control extension
    int disposal = 0;   // 2 clears to the background, 3 restores what was under the frame
  };

  CAnimatedPicture();
  ~CAnimatedPicture() override;

  BOOL LoadFromFile(LPCSTR path);
  BOOL LoadFromResource(LPCSTR name, LPCSTR type);
  BOOL Load(HGLOBAL block, DWORD size);
  BOOL StartAnimation();
  void Stop();
  void Unload();
  BOOL SetBkColor(COLORREF color);
  SIZE GetSize() const { return SIZE{m_nWidth, m_nHeight}; }
  BOOL IsGIF() const { return m_bIsGIF; }
  int GetFrameCount() const { return m_frames.GetSize() > 1 ? (int)m_frames.GetSize() : 0; }
  const FrameInfo& GetFrame(int i) const { return m_frames[i]; }
  BOOL IsPrepared() const { return m_bPrepared; }
  BOOL IsPlaying() const { return m_hThread != nullptr; }

  CRect m_rcPaint;  // the part of the picture shown; empty shows all of it

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnDestroy();

  BOOL LoadGif(const BYTE* data, DWORD size);
  BOOL PrepareSurface();
  void ClearFrame(const FrameInfo& frame);
  void RenderFrame(const FrameInfo& frame);
  static DWORD WINAPI FrameThread(LPVOID self);
  void PlayFrames();

  int m_nWidth, m_nHeight;
  COLORREF m_clrBackground;
  int m_nCurrentFrame;
  DWORD m_nDataSize;
  DWORD m_nGlobalColorTableSize;
  BOOL m_bIsGIF;
  volatile LONG m_bRunning;
  volatile LONG m_bExit;
  BOOL m_bPrepared;
  HDC m_hMemDC, m_hSaveDC;
  HBITMAP m_hSaveBitmap, m_hSaveOldBitmap, m_hBitmap, m_hOldBitmap;
  HANDLE m_hThread;
  HANDLE m_hExitEvent;
  HBITMAP m_hPicture;  // the still picture
  CArray<FrameInfo, const FrameInfo&> m_frames;
  CRITICAL_SECTION m_lock;  // the frame thread and painting share the off-screen DC
};
