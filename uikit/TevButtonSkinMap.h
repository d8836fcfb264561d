#pragma once
// The plain push buttons of a dialog, page or sheet, wrapped in gradient buttons at initialisation
// and released at destruction, without the container declaring them.
#include "mfc/Afx.h"

class CTevShadeButton;

class CTevButtonSkinMap {
public:
  CTevButtonSkinMap();
  // Buttons still mapped are not released here: the containers unskin in OnDestroy.
  virtual ~CTevButtonSkinMap();

  // Wraps every direct plain push button child of the container (embedded dialogs are skipped).
  void SkinChildren(HWND hContainer);
  // 1 when the window was wrapped; 0 for a window already owned by an object, already mapped, or
  // not a plain push button.
  BOOL SkinChild(HWND hWnd, LPCSTR lpszClass = nullptr);
  BOOL UnskinChild(HWND hWnd);
  void UnskinChildren(HWND hContainer);

  int GetCount() const { return (int)m_map.GetCount(); }
  CTevShadeButton* Lookup(HWND hWnd) const;

private:
  CMapPtrToPtr m_map;  // window handle -> owned CTevShadeButton
};

// Binds a dialog item to a control member once; a CTevShadeButton member is attached through its
// own subclass routine so that declared and automatic buttons look alike.
void DDX_TevControl(CDataExchange* pDX, int nIDC, CWnd& rControl);
