#pragma once
// The program's message box: the Windows box's arguments plus a help id and a "do not ask again"
// check box whose answer is remembered per topic in "again.ini"; and a box that counts down and
// closes itself.
#include "mfc/Afx.h"

#define TMB_CHECK_ASK 0x01000000u     // check box "下次不再询问!"
#define TMB_CHECK_NOTIFY 0x02000000u  // check box "下次不再提示!"
#define TMB_CHECK_MASK 0x0F000000u
#define IDC_TMB_ICON 1000
#define IDC_TMB_TEXT 1001
#define IDC_TMB_HELP 300
#define IDC_TMB_CHECK 5555

// One control of a box under construction.
struct TevDialogItem {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  WORD id;
  DWORD classAtom;     // 0x0080 button, 0x0082 static
  char text[1024];
  RECT pixels;         // where it goes, in pixels
};

// Builds the box's template from items laid out in pixels.
class CTevDialogTemplateBox {
public:
  explicit CTevDialogTemplateBox(BOOL modeless = FALSE) : m_bModeless(modeless) {}
  ~CTevDialogTemplateBox();
  // FALSE when the box already holds 20 items.
  BOOL AddItem(DWORD style, const RECT& pixels, WORD id, DWORD classAtom, LPCSTR text);
  int GetCount() const { return m_nCount; }
  const TevDialogItem* GetItem(int i) const { return i >= 0 && i < m_nCount ? m_items[i] : nullptr; }
  // The template in dialog units converted with the dialog base units.
  void Build(platform::DialogTemplate& templ, std::vector<platform::DialogItem>& items, DWORD style, LPCSTR caption,
             SIZE pixels) const;
  BOOL m_bModeless;

private:
  TevDialogItem* m_items[20] = {};
  int m_nCount = 0;
};

// Returns the id of the button that ended the box, plus the check box's bit when it was ticked;
// a box suppressed through "again.ini" returns the answer remembered with the tick.
int TevMessageBox(HWND owner, LPCSTR text, LPCSTR caption, DWORD style, UINT helpId = 0, BOOL modeless = FALSE,
                  LPCSTR topic = nullptr);

int TevTimedMessageBox(UINT style, LPCSTR text, LPCSTR caption, int timeoutMs, int timeoutCommand,
                       LPCSTR countdownFormat, HWND owner, int* answered);
