#pragma once
// What the painters and controls ask of the framework's bars. The bar classes are tested by their
// run-time class names, so these queries work on any control bar of the class library as well.
#include "mfc/Afx.h"

// True when the object's run-time class, or one of its bases, has the name.
bool IsUiKindOf(const CObject* pObj, LPCSTR lpszClassName);

namespace UiBar {
enum : UINT { kDockTop = 0xE81B, kDockLeft = 0xE81C, kDockRight = 0xE81D, kDockBottom = 0xE81E, kDockFloat = 0xE81F };

// A dock bar's array holds bars and, between rows, null or small row marks: true for a bar.
inline bool IsBarEntry(const void* p) { return p != nullptr && (UINT_PTR)p >= 0x10000; }

bool IsFloating(const CControlBar* pBar);
bool IsDockedAtFrame(const CControlBar* pBar);
bool IsDockedHorizontally(const CControlBar* pBar);
bool IsDockedVertically(const CControlBar* pBar);
// A tool bar that is neither the menu bar nor a panel bar.
bool IsPlainToolBar(const CObject* pBar);
// The window and the active window share a visible, enabled top-level window (hover is shown only
// then).
bool SharesActiveAncestor(HWND hWnd);
// A mini frame (the class library's small frames, floating bars' frames among them).
bool IsMiniFrame(const CObject* pWnd);
// True when the frame of the window, or a parent frame that is not a mini frame, is modal.
bool IsFrameInModalState(CWnd* pWnd);
}  // namespace UiBar
