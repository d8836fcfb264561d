/*
 * Declares the image-list interface: an opaque handle, the flag values its calls take and the
 * functions that work on a handle. Shorthand macros expand to those functions with fixed
 * arguments, so they have no address and no code of their own. A list starts at ImageList_Create,
 * ImageList_Duplicate or ImageList_LoadImageA, and its handle ends at ImageList_Destroy.
 */
#pragma once
// Image lists: rows of same-sized images with optional masks, drawn transparent, blended or as
// their mask.
#include "win32/WinGdi.h"

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

// Both values have bits set above the 24 colour bits of a COLORREF, so neither can be mistaken for
// an RGB colour.
#define CLR_NONE 0xFFFFFFFFL
#define CLR_DEFAULT 0xFF000000L

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
// The colour formats are values of one field, not separate bits: ILC_COLOR24 (0x18) contains the
// bits of both ILC_COLOR8 and ILC_COLOR16. Mask with 0xFE and compare for equality.
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
#define ILD_OVERLAYMASK 0x00000F00
// Overlay 1 becomes 0x100. Only 1 to 15 fit in ILD_OVERLAYMASK; 16 would give 0x1000, outside it.
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

struct IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT count);
int ImageList_Add(HIMAGELIST himl, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP image, COLORREF mask);
BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP image, HBITMAP mask);
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON icon);
// Index -1 means append here, while for ImageList_Remove it means every image.
#define ImageList_AddIcon(himl, icon) ImageList_ReplaceIcon(himl, -1, icon)
BOOL ImageList_Remove(HIMAGELIST himl, int i);
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdc, int x, int y, UINT style);
BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg,
                      UINT style);
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF bk);
COLORREF ImageList_GetBkColor(HIMAGELIST himl);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
#define ImageList_ExtractIcon(hi, himl, i) ImageList_GetIcon(himl, i, 0)
BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info);
BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int image, int overlay);
HIMAGELIST ImageList_Duplicate(HIMAGELIST himl);
HIMAGELIST ImageList_LoadImageA(HINSTANCE inst, LPCSTR name, int cx, int grow, COLORREF mask, UINT type, UINT flags);
#define ImageList_LoadImage ImageList_LoadImageA
#define ImageList_LoadBitmap(hi, name, cx, grow, mask) ImageList_LoadImage(hi, name, cx, grow, mask, IMAGE_BITMAP, 0)
