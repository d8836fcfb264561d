#pragma once
// The dialog manager: dialogs built from templates of the program's resources, their modal loop,
// keyboard navigation and item helpers; and the resource tables that templates and menus come from.
#include "win32/WinDef.h"
#include "win32/WinUser.h"

namespace platform {

// One control of a dialog template, placed in dialog units.
struct DialogItem {
  const char* className;  // "Button", "Edit", "Static", ... or a class the program registers
  int id;
  short x, y, cx, cy;
  DWORD style;            // WS_CHILD | WS_VISIBLE are added
  const char* text;       // GBK; may be null
  DWORD exStyle = 0;
};

// A dialog template. The font gives the dialog units; "MS Shell Dlg" 8 when none is named.
struct DialogTemplate {
  UINT id;
  DWORD style;
  short x, y, cx, cy;
  const char* caption;
  const DialogItem* items;
  int itemCount;
  const char* fontFace = nullptr;
  WORD pointSize = 0;
  DWORD exStyle = 0;
  const char* className = nullptr;
  UINT menuId = 0;
};

// Templates are found by id (MAKEINTRESOURCE) or by a name "#<id>". A later registration of an
// id replaces the earlier one; the tables must outlive their use.
void RegisterDialogTemplates(const DialogTemplate* templates, size_t count);
template <size_t N>
void RegisterDialogTemplates(const DialogTemplate (&t)[N]) { RegisterDialogTemplates(t, N); }
const DialogTemplate* FindDialogTemplate(LPCSTR name);
UINT ResourceId(LPCSTR name);  // 0 for a name that is no id

// A menu resource: a flat list where MF_POPUP opens a sub-menu and MF_END closes the current one.
struct MenuEntry {
  UINT flags;
  UINT id;
  const char* text;
};
// Short flags for menu tables: `using namespace platform::menu_flags;` beside a table.
namespace menu_flags {
constexpr UINT S = MF_SEPARATOR, P = MF_POPUP, E = MF_END, T = MF_STRING;
}
void RegisterMenu(UINT id, const MenuEntry* entries, size_t count);
template <size_t N>
void RegisterMenu(UINT id, const MenuEntry (&e)[N]) { RegisterMenu(id, e, N); }

// The standard control classes; CreateWindowEx finds them once this has run. Idempotent.
void RegisterControlClasses();

}  // namespace platform

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif

HWND CreateDialogParam(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM init);
inline HWND CreateDialog(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return CreateDialogParam(inst, templateName, parent, proc, 0);
}
HWND CreateDialogIndirectParam(HINSTANCE inst, const platform::DialogTemplate* templ, HWND parent, DLGPROC proc,
                               LPARAM init);
INT_PTR DialogBoxParam(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM init);
inline INT_PTR DialogBox(HINSTANCE inst, LPCSTR templateName, HWND parent, DLGPROC proc) {
  return DialogBoxParam(inst, templateName, parent, proc, 0);
}
INT_PTR DialogBoxIndirectParam(HINSTANCE inst, const platform::DialogTemplate* templ, HWND parent, DLGPROC proc,
                               LPARAM init);
BOOL EndDialog(HWND dlg, INT_PTR result);
LRESULT DefDlgProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dlg, LPMSG msg);
BOOL MapDialogRect(HWND dlg, LPRECT rect);
LONG GetDialogBaseUnits();
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
BOOL SetDlgItemText(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemText(HWND dlg, int id, LPSTR text, int maxCount);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dlg, int id, UINT check);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first, int last, int check);
HMENU LoadMenu(HINSTANCE inst, LPCSTR name);

#define CreateDialogParamA CreateDialogParam
#define DialogBoxParamA DialogBoxParam
#define DefDlgProcA DefDlgProc
#define IsDialogMessageA IsDialogMessage
#define SetDlgItemTextA SetDlgItemText
#define GetDlgItemTextA GetDlgItemText
#define SendDlgItemMessageA SendDlgItemMessage
#define LoadMenuA LoadMenu
