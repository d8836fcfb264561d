#pragma once
// Cuts a rectangle out of a frozen picture of the whole screen, titles it and saves it to the
// clipboard and a ".bmp" file. A rubber band marks the selection, a tip box says what to do next
// and moves away from the mouse, and an information box shows the selection while dragging.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevButton.h"

// The picture saved: the selection under a white title band and over a white source band (with
// texts), or the live screen under the rectangle (without). Null for an empty rectangle.
HBITMAP ComposeCapture(HBITMAP snapshot, CRect rect, const CString& title, const CString& source, BOOL withTexts);
// Writes the bitmap as a ".bmp" file in the display's depth; false when the file could not be
// written whole.
BOOL SaveCaptureBitmap(HBITMAP bitmap, LPCSTR path);
// The tip box's text for the dialog's state.
CString CaptureTipText(BOOL dragging, BOOL hasSelection);

// The rubber band: a solid XOR frame with handles inside, moved and sized by the mouse.
class CCaptureTracker {
public:
  enum { hitNothing = -1, hitTopLeft = 0, hitTopRight, hitBottomRight, hitBottomLeft, hitTop, hitRight, hitBottom,
         hitLeft, hitMiddle };
  CCaptureTracker();
  virtual ~CCaptureTracker() = default;
  int HitTest(CPoint point) const;
  void Draw(CDC* dc) const;
  BOOL SetCursor(CWnd* wnd, UINT nHitTest) const;
  // Runs the mouse until the button comes up; true when the rectangle changed.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = TRUE);
  void GetTrueRect(LPRECT rect) const;
  virtual void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) {}

  CRect m_rect;
  int m_nHandleSize;

private:
  CRect HandleRect(int handle) const;
};

// The capture dialog's tip box: it jumps to the other upper corner of the screen when the mouse
// comes over it, so it never hides what is being cut.
class CCaptureTipEdit : public CTevEdit {
public:
  int m_bLeftSide = 1;
  int m_nScreenWidth = 0;

protected:
  DECLARE_MESSAGE_MAP()
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnSetFocus(CWnd* pOldWnd);
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
};

class CCatchScreenDlg : public CTevBaseDialog {
public:
  explicit CCatchScreenDlg(CWnd* parent = nullptr);
  ~CCatchScreenDlg() override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  // Where the saved picture goes: the save-file dialog.
  virtual BOOL ChooseSavePath(CString& path);

  BOOL HasSelection() const { return m_bHasSelection; }
  const CRect& Selection() const { return m_tracker.m_rect; }
  HBITMAP Snapshot() const { return (HBITMAP)m_snapshot.GetSafeHandle(); }
  // Composes, asks for a file and writes it; TRUE only when the file was written whole.
  BOOL SaveSelection();

  class CTracker : public CCaptureTracker {
  public:
    CCatchScreenDlg* m_pDlg = nullptr;
    void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override;
  };

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnPaint();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnSave();
  void UpdateTip();
  void InvalidateScreen();
  void DrawInfoBox(CDC* dc, const CRect& rect, CPoint cursor);
  void HideDetails();

  CCaptureTipEdit m_tip;
  int m_nScreenWidth, m_nScreenHeight;
  BOOL m_bButtonDown, m_bDragging, m_bHasSelection;
  CPoint m_start;
  CTracker m_tracker;
  CBitmap m_snapshot;
  HCURSOR m_hCursor;
  CString m_strTitle, m_strSource;
};
