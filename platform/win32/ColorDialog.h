#pragma once
// The colour dialog of the common dialogs: 48 basic colours, 16 custom colours the caller keeps,
// and with CC_FULLOPEN the red, green and blue of the colour being defined.
#include "win32/WinDef.h"
#include "win32/WinUser.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100

typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA CHOOSECOLOR;
typedef CHOOSECOLORA* LPCHOOSECOLOR;

BOOL ChooseColorA(LPCHOOSECOLOR cc);
#define ChooseColor ChooseColorA

// The dialog's control ids: basic colour i is kColorBasicFirst + i, custom colour i
// kColorCustomFirst + i.
enum : int {
  kColorBasicFirst = 0x02D0,
  kColorCustomFirst = 0x0300,
  kColorRed = 0x02C2,
  kColorGreen = 0x02C3,
  kColorBlue = 0x02C4,
  kColorAddCustom = 0x02C8,
  kColorDefine = 0x02CF,
  kColorSample = 0x02C5,
};
