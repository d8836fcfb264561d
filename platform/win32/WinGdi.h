/*
 * Gives drawing code its constants, structures and function declarations. The usual path is to
 * obtain a device context, create an object, select it with SelectObject while keeping the
 * previous one, draw, select the previous one back and then delete the object. Structures with
 * file or record layouts are packed and most of those have their sizes checked at compile time,
 * while text metrics keep natural alignment. Unsuffixed names such as CreateFont are macros for
 * the A functions, so text is passed as narrow strings. The platform namespace at the end adds the
 * layer's own bitmap, icon and display-depth functions.
 */
#pragma once
// GDI as the system's code sees it: device contexts, pens, brushes, fonts, bitmaps, regions, text,
// and the drawing helpers of the window system that paint with them (FillRect, DrawText, DrawEdge).
#include "win32/WinDef.h"

// ---- Object types, stock objects ----
#define OBJ_PEN 1
// Numbering starts at 1, which leaves 0 free for GetObjectType to signal an invalid handle.
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
// Selecting this brush leaves the inside of a shape unpainted, so only the pen's outline appears.
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// RGB leaves the top byte zero, so this can't be confused with a real colour; white, for instance,
// is 0x00FFFFFF.
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// ---- DC attributes ----
#define TRANSPARENT 1
// The background mode decides whether the gaps in text cells, hatches and styled pens are filled
// with the background colour or left alone.
#define OPAQUE 2

// Each code less one is a four-bit truth table indexed by pen bit times two plus screen bit.
// R2_XORPEN is 7, so its table is 6, binary 0110: the result is 1 exactly where pen and screen
// differ.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

#define ALTERNATE 1
#define WINDING 2

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, so testing align & TA_RIGHT is also true for centred text. Mask with
// TA_CENTER and compare the result instead; TA_BASELINE holds the TA_BOTTOM bit in the same way.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
// The terms share no bits, so the sum equals their OR: 24 + 6 + 1 + 256 is 287, or 0x11F.
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)

#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
// This mode and the next are the ones whose extents the program chooses; the modes above have
// fixed scales. Isotropic keeps one unit equally long on both axes.
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

#define AD_COUNTERCLOCKWISE 1
#define AD_CLOCKWISE 2

#define GM_COMPATIBLE 1
#define GM_ADVANCED 2

// ---- Raster operations ----
#define SRCCOPY 0x00CC0020
// Bits 16 to 23 are the truth table for pattern 0xF0, source 0xCC and destination 0xAA. Here 0xCC
// | 0xAA gives 0xEE; SRCINVERT is 0xCC ^ 0xAA, which gives 0x66.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062
// This and CAPTUREBLT are flags to OR into an operation, not operations themselves, so strip them
// before comparing a code with SRCCOPY and the like.
#define NOMIRRORBITMAP 0x80000000
#define CAPTUREBLT 0x40000000
// Moves the background operation's table byte to the top: MAKEROP4(PATCOPY, SRCCOPY) is
// 0xCCF00021. The foreground operation needs a clear top byte, or its flags would mix into the
// background code.
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))

// ---- Pens ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen style packs four fields: PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x00010201. Extract
// each field with its mask before comparing, since the default cap, join and type are all zero and
// can't be found with a bit test.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// ---- Brushes ----
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

#define DIB_RGB_COLORS 0
// With this usage the colour table holds 16-bit indexes into the selected palette rather than
// RGBQUAD entries, so its size in bytes is half as large.
#define DIB_PAL_COLORS 1

// ---- Regions ----
#define ERROR 0
// An empty region is a success with a nonzero code, so testing a region function's result against
// zero separates failure from emptiness.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Fonts ----
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_LH_ANGLES (1 << 4)

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
// The family fills the high four bits and the pitch the low two, so FF_SWISS | VARIABLE_PITCH is
// 0x22.
#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

// The sense is the reverse of the name: in tmPitchAndFamily a set bit means variable pitch.
// FIXED_PITCH has the same value but belongs to LOGFONT, where it does mean fixed.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// ---- Text output ----
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_IGNORELANGUAGE 0x1000

#define DT_TOP 0x00000000
// Zero, like DT_TOP, so left alignment can be recognised only by the absence of DT_CENTER and
// DT_RIGHT.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
// Vertical centring and DT_BOTTOM take effect only together with DT_SINGLELINE.
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// With this flag bits 8 to 15 of the format carry the tab width, the same bits that DT_NOCLIP,
// DT_CALCRECT, DT_NOPREFIX and their neighbours use, so those flags can't be combined with it.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing and stores the extent in the rectangle passed to DrawText, which is
// why that parameter is not const.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- Device capabilities ----
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
// Used to turn point sizes into pixels: at 96 per inch, 9 points are 9 * 96 / 72 = 12 pixels.
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define RASTERCAPS 38
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118

#define DT_PLOTTER 0
// Shares its prefix and value with the DrawText flag DT_CENTER, but is meant for comparison with
// what GetDeviceCaps returns for TECHNOLOGY.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x0080
// A bit in the RASTERCAPS answer; drawing code tests it to decide whether to select and realize a
// palette.
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000

// ---- Bitmaps ----
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
// Three DWORD masks for red, green and blue follow the 40-byte header; for 5-6-5 pixels they are
// 0xF800, 0x07E0 and 0x001F.
#define BI_BITFIELDS 3L

#define CBM_INIT 0x04L

#define AC_SRC_OVER 0x00
// The source's colours must already be multiplied by its alpha: half-transparent full red is
// stored as alpha 0x80 with red 0x80, not 0xFF.
#define AC_SRC_ALPHA 0x01

#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002

#define PC_RESERVED 0x01
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

// The top byte tells how to read a colour: PALETTERGB(255, 0, 0) is 0x020000FF and asks for the
// nearest palette entry, while PALETTEINDEX(5) is 0x01000005 and names an entry directly.
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))

#pragma pack(push, 1)
struct LOGPEN {
  UINT lopnStyle;
  // A POINT although only x carries the width; the unused y is still needed to reach the checked
  // size of 16 bytes.
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct EXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  // First element of a trailing array of dash and gap lengths; elpNumEntries gives the real count,
  // so allocate for that many and don't rely on sizeof.
  DWORD elpStyleEntry[1];
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // Its meaning follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN, a
  // pointer for BS_DIBPATTERNPT. It is pointer-sized to fit them all, and solid brushes ignore it.
  ULONG_PTR lbHatch;
};
struct LOGFONTA {
  // The sign selects what is measured: a negative height is that of the characters, a positive one
  // that of the whole cell including internal leading. A 9-point font at 96 dpi is therefore
  // requested as -12.
  LONG lfHeight;
  LONG lfWidth;
  // Angles here and in lfOrientation are in tenths of a degree, counterclockwise, so 900 turns the
  // text upright.
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The limit includes the terminating null, leaving 31 characters for the name.
  CHAR lfFaceName[LF_FACESIZE];
};
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Rows of a device bitmap are padded to 16 bits, while DIB rows are padded to 32: a 1 bpp row 9
  // pixels wide takes 2 bytes here and 4 in a DIB.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Positive means the first row in memory is the bottom one; negative means top-down. Code that
  // computes sizes must take the absolute value.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // Zero stands for the full table at 8 bpp and below, so an 8 bpp image then has 256 colours.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// Packing matters here: natural alignment would put two bytes after bfType and make the header 16
// bytes, shifting every later field when read from a file.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
// Recognised by its leading size of 12 where the newer header has 40. Its colour table uses
// three-byte RGBTRIPLE entries, so 16 colours take 48 bytes rather than 64.
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
// Blue comes first, the reverse of COLORREF. Read as a little-endian DWORD this is 0x00RRGGBB, so
// casting between the two swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of varying length: an 8 bpp image needs 40 + 256 * 4 = 1064 bytes, far more
  // than the struct's own size.
  RGBQUAD bmiColors[1];
};
struct DIBSECTION {
  // Comes first so that the start of a DIBSECTION can also be read as a plain BITMAP.
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
// Red first, matching COLORREF's byte order and not RGBQUAD's, so copying entries into a DIB
// colour table must go field by field.
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  // Allocate for palNumEntries entries: 256 of them need 4 + 256 * 4 = 1028 bytes.
  PALETTEENTRY palPalEntry[1];
};
struct TRIVERTEX {
  LONG x;
  LONG y;
  // Channels are 16 bits wide with the usual 8-bit value in the high byte, so full intensity is
  // written 0xFF00.
  USHORT Red;
  USHORT Green;
  USHORT Blue;
  USHORT Alpha;
};
struct GRADIENT_RECT {
  // Both fields are indexes into the TRIVERTEX array given to GradientFill, not coordinates.
  ULONG UpperLeft;
  ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
};
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  // Scales the whole source; 255 leaves it unchanged, so per-pixel alpha alone then decides the
  // blend.
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
#define RDH_RECTANGLES 1
struct RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
};
struct RGNDATA {
  RGNDATAHEADER rdh;
  // The rectangles start here, 16 bytes each. Three of them need 32 + 48 = 80 bytes in total;
  // compute this from the header's size, since sizeof(RGNDATA) already counts one byte of the
  // buffer.
  char Buffer[1];
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(LOGPEN) == 16);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(PALETTEENTRY) == 4);
static_assert(sizeof(TRIVERTEX) == 16);
static_assert(sizeof(RGNDATAHEADER) == 32);

// In memory only: natural alignment, as Windows lays it out.
struct TEXTMETRICA {
  // Equals ascent plus descent and already contains the internal leading. Subtracting
  // tmInternalLeading gives the character height that a negative lfHeight asks for.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
// Eleven LONGs and nine BYTEs make 53 bytes, padded to 56; moving the struct inside the packed
// block would break this check.
static_assert(sizeof(TEXTMETRICA) == 56);

struct XFORM {
  // Maps x to x * eM11 + y * eM21 + eDx and y to x * eM12 + y * eM22 + eDy. Scaling and moving
  // alone leave eM12 and eM21 zero, the form ExtCreateRegion accepts.
  float eM11, eM12, eM21, eM22, eDx, eDy;
};

typedef LOGFONTA LOGFONT;
typedef LOGFONTA* LPLOGFONTA;
typedef LOGFONTA* LPLOGFONT;
typedef LOGFONTA* PLOGFONT;
typedef TEXTMETRICA TEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRIC;
typedef TEXTMETRICA* LPTEXTMETRICA;
typedef LOGPEN* LPLOGPEN;
typedef LOGBRUSH* LPLOGBRUSH;
typedef BITMAP* LPBITMAP;
typedef BITMAP* PBITMAP;
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;
typedef BITMAPFILEHEADER* LPBITMAPFILEHEADER;
typedef LOGPALETTE* LPLOGPALETTE;
typedef PALETTEENTRY* LPPALETTEENTRY;
typedef TRIVERTEX* PTRIVERTEX;
typedef RGNDATA* LPRGNDATA;

struct DOCINFOA {
  // The caller sets this to the structure's size before passing it to StartDoc.
  int cbSize;
  LPCSTR lpszDocName;
  LPCSTR lpszOutput;
  LPCSTR lpszDatatype;
  DWORD fwType;
};
typedef DOCINFOA DOCINFO;
typedef DOCINFOA* LPDOCINFO;
// The callback returns nonzero to go on printing and zero to cancel the job.
typedef int(CALLBACK* ABORTPROC)(HDC, int);
#define SP_ERROR (-1)

// Sub-window drawing modes of EnumFontFamilies.
struct NEWTEXTMETRICA : TEXTMETRICA {
  // These fields follow the inherited metrics, so a pointer to this struct can be passed wherever
  // TEXTMETRICA is expected.
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
typedef NEWTEXTMETRICA NEWTEXTMETRIC;
struct ENUMLOGFONTA {
  // Kept first so that the LOGFONTA pointer an enumeration callback receives can be cast to the
  // larger struct when the enumerator supplied one.
  LOGFONTA elfLogFont;
  BYTE elfFullName[LF_FULLFACESIZE];
  BYTE elfStyle[LF_FACESIZE];
};
typedef ENUMLOGFONTA ENUMLOGFONT;
// Enumeration continues while the callback returns nonzero, and the last value returned becomes
// the result of the enumerating call.
typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM);
typedef FONTENUMPROCA FONTENUMPROC;

// ---- Device contexts ----
HDC CreateCompatibleDC(HDC hdc);
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
// These macros replace the bare word everywhere, class members included. A method called GetObject
// or DrawText therefore needs this header in both its declaring and its calling files, or the
// names will not match at link time.
#define CreateDC CreateDCA
#define CreateIC CreateICA
BOOL DeleteDC(HDC hdc);
int SaveDC(HDC hdc);
// A positive number is a level returned by SaveDC; a negative one counts back from the current
// state, so -1 undoes the latest save. Levels above the restored one are discarded.
BOOL RestoreDC(HDC hdc, int nSavedDC);
int GetDeviceCaps(HDC hdc, int index);
BOOL GdiFlush();
HWND WindowFromDC(HDC hdc);

// Returns the object it displaced, which the caller keeps and selects back before deleting its
// own. For a region the result is a complexity code such as SIMPLEREGION, not a handle.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
HGDIOBJ GetStockObject(int i);
BOOL DeleteObject(HGDIOBJ h);
// The kind of object decides what is written to pv: a LOGFONTA for a font, a BITMAP for a bitmap,
// or a DIBSECTION when the bitmap is one and c is large enough.
int GetObjectA(HANDLE h, int c, LPVOID pv);
#define GetObject GetObjectA
DWORD GetObjectType(HGDIOBJ h);
BOOL UnrealizeObject(HGDIOBJ h);

COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
UINT SetTextAlign(HDC hdc, UINT align);
UINT GetTextAlign(HDC hdc);
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
int SetTextCharacterExtra(HDC hdc, int extra);
int GetTextCharacterExtra(HDC hdc);
int SetArcDirection(HDC hdc, int dir);
int GetArcDirection(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
COLORREF GetDCBrushColor(HDC hdc);
COLORREF GetDCPenColor(HDC hdc);
int SetGraphicsMode(HDC hdc, int mode);
COLORREF GetNearestColor(HDC hdc, COLORREF color);

// ---- Coordinates ----
int SetMapMode(HDC hdc, int mode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT pt);
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC hdc, LPPOINT pt);
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetViewportExtEx(HDC hdc, LPSIZE sz);
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
BOOL GetWindowExtEx(HDC hdc, LPSIZE sz);
BOOL ScaleViewportExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old);
BOOL ScaleWindowExtEx(HDC hdc, int xn, int xd, int yn, int yd, LPSIZE old);
// Converts the points in place. Device x is (x - window origin) * viewport extent / window extent
// + viewport origin: with equal extents, window origin 10 and viewport origin 100, x = 30 becomes
// 120.
BOOL LPtoDP(HDC hdc, LPPOINT pts, int c);
BOOL DPtoLP(HDC hdc, LPPOINT pts, int c);
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC hdc, LPPOINT pt);
BOOL GetDCOrgEx(HDC hdc, LPPOINT pt);
// Multiplies at 64-bit width before dividing and rounds to nearest, so the product may exceed an
// int. MulDiv(10, 96, 72) is 13, from 13.33.
int MulDiv(int number, int numerator, int denominator);

// ---- Pens and brushes ----
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* lb, DWORD styleCount, const DWORD* styles);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP hbm);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage);

// ---- Lines and shapes ----
BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// Leaves the end pixel undrawn and makes it the current position, so chained calls don't paint a
// joint twice, which matters under R2_XORPEN.
BOOL LineTo(HDC hdc, int x, int y);
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pt);
BOOL Polyline(HDC hdc, const POINT* pts, int c);
BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD c);
BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD c);
BOOL Polygon(HDC hdc, const POINT* pts, int c);
// The points of all the polygons lie end to end in pts, and counts tells how many belong to each;
// {3, 4} uses seven points.
BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int c);
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);
BOOL FloodFill(HDC hdc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type);
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1
// The mesh is untyped because mode selects its element: GRADIENT_RECT for the two rectangle modes,
// GRADIENT_TRIANGLE for the triangle mode. nMesh counts elements, not bytes.
BOOL GradientFill(HDC hdc, TRIVERTEX* verts, ULONG nVerts, void* mesh, ULONG nMesh, ULONG mode);

// ---- Blits ----
BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                DWORD rop);
// There is no source here, so only operations that ignore it make sense, such as PATCOPY,
// PATINVERT, DSTINVERT, BLACKNESS and WHITENESS.
BOOL PatBlt(HDC hdc, int x, int y, int cx, int cy, DWORD rop);
// Takes a code built with MAKEROP4: the foreground operation applies where the monochrome mask is
// 1 and the background one where it is 0.
BOOL MaskBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, HBITMAP mask, int xm,
             int ym, DWORD rop);
BOOL TransparentBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                    UINT transparent);
BOOL AlphaBlend(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, int cx1, int cy1,
                BLENDFUNCTION fn);

// ---- Regions and clipping ----
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
HRGN CreatePolygonRgn(const POINT* pts, int c, int mode);
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int c, int mode);
// Overwrites dst, which must already be a valid region; create one with CreateRectRgn(0, 0, 0, 0)
// if needed. It may also be one of the sources.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
BOOL EqualRgn(HRGN a, HRGN b);
int OffsetRgn(HRGN rgn, int dx, int dy);
int GetRgnBox(HRGN rgn, LPRECT rc);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* rc);
// Usually called twice: first with null data to learn the size in bytes, then with a buffer of
// that size.
DWORD GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data);
// A region of the rectangles in `data` (as GetRegionData gives them, or any others); a transform
// may scale and move them, not turn them.
HRGN ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data);
BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH br);
BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH br, int w, int h);
BOOL InvertRgn(HDC hdc, HRGN rgn);
BOOL PaintRgn(HDC hdc, HRGN rgn);
// Works on a copy of the region, so the caller still owns and deletes its handle. A null region
// removes the clipping.
int SelectClipRgn(HDC hdc, HRGN rgn);
int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC hdc, int dx, int dy);
int GetClipBox(HDC hdc, LPRECT rc);
// Copies into an existing region and returns 1 for a clip region, 0 when there is none and -1 on
// failure, so zero here is not an error.
int GetClipRgn(HDC hdc, HRGN rgn);
BOOL PtVisible(HDC hdc, int x, int y);
BOOL RectVisible(HDC hdc, const RECT* rc);

// ---- Fonts and text ----
HFONT CreateFontIndirectA(const LOGFONTA* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR s, int c);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT c,
                 const INT* dx);
#define TextOut TextOutA
#define ExtTextOut ExtTextOutA
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR s, int c, LPSIZE sz);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR s, int c, LPSIZE sz);
// Reports through fit how many characters stay within maxExtent, and through dx the running width
// after each, while sz covers the whole string.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR s, int c, int maxExtent, LPINT fit, LPINT dx,
                           LPSIZE sz);
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define GetTextExtentPoint GetTextExtentPointA
#define GetTextExtentExPoint GetTextExtentExPointA
BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA tm);
#define GetTextMetrics GetTextMetricsA
BOOL GetCharWidthA(HDC hdc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, LPINT widths);
#define GetCharWidth GetCharWidthA
#define GetCharWidth32 GetCharWidth32A
int GetTextFaceA(HDC hdc, int c, LPSTR face);
#define GetTextFace GetTextFaceA
int EnumFontFamiliesA(HDC hdc, LPCSTR family, FONTENUMPROCA proc, LPARAM lp);
int EnumFontFamiliesExA(HDC hdc, LOGFONTA* lf, FONTENUMPROCA proc, LPARAM lp, DWORD flags);
#define EnumFontFamilies EnumFontFamiliesA
#define EnumFontFamiliesEx EnumFontFamiliesExA
// Returns the height of the text. A count of -1 means the string ends at its null.
int DrawTextA(HDC hdc, LPCSTR s, int c, LPRECT rc, UINT format);
#define DrawText DrawTextA
// Packs the extent into the result, width in the low word and height in the high word; origin is
// where tab positions are counted from, which lets one line be drawn in several calls.
LONG TabbedTextOutA(HDC hdc, int x, int y, LPCSTR s, int c, int nTabs, const INT* tabs, int origin);
DWORD GetTabbedTextExtentA(HDC hdc, LPCSTR s, int c, int nTabs, const INT* tabs);
#define TabbedTextOut TabbedTextOutA
#define GetTabbedTextExtent GetTabbedTextExtentA

// ---- Bitmaps ----
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bitCount, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
HBITMAP CreateDiscardableBitmap(HDC hdc, int cx, int cy);
// Stores the address of the pixel memory in *bits. That memory belongs to the bitmap and goes away
// with DeleteObject, so the pointer must not be freed or kept longer.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Copies the pixels only when init is CBM_INIT; otherwise the new bitmap's contents are undefined.
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* bmih, DWORD init, const void* bits,
                       const BITMAPINFO* bmi, UINT usage);
// With null bits it fills in the header instead of copying rows, which lets a caller learn the
// format and size its buffer first.
int GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO bmi,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi,
              UINT usage);
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* bmi,
                      UINT usage);
int StretchDIBits(HDC hdc, int xDest, int yDest, int destW, int destH, int xSrc, int ySrc, int srcW,
                  int srcH, const void* bits, const BITMAPINFO* bmi, UINT usage, DWORD rop);
LONG GetBitmapBits(HBITMAP hbm, LONG cb, LPVOID bits);
LONG SetBitmapBits(HBITMAP hbm, DWORD cb, const void* bits);
BOOL GetBitmapDimensionEx(HBITMAP hbm, LPSIZE sz);
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);

// ---- Palettes ----
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL background);
// Maps the palette chosen by SelectPalette onto the device, so it has to come after that call; the
// result counts the entries that changed.
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, LPPALETTEENTRY entries);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
HPALETTE CreateHalftonePalette(HDC hdc);

// ---- Printing ----
int StartDocA(HDC hdc, const DOCINFOA* di);
#define StartDoc StartDocA
int EndDoc(HDC hdc);
// Pages are bracketed by StartPage and EndPage, inside a StartDoc and EndDoc pair; these calls
// signal failure with zero or a negative value.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// ---- Painting helpers of the window system ----
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
// An edge pairs one outer with one inner border: sunken outside and raised inside, 2 | 4 = 6,
// looks like a groove, and EDGE_BUMP, 1 | 8 = 9, like a ridge.
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
// Asks DrawEdge to shrink the caller's rectangle to the area inside the edge, so that rectangle
// must be writable and must not be reused as the outer bounds.
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFC_POPUPMENU 5
// The low bits mean different things for each DFC_ type: 1 is minimise for a caption, a tick for a
// menu and a down arrow for a scroll bar. The bits from DFCS_INACTIVE upwards are shared by the
// types.
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_MENUARROW 0x0000
#define DFCS_MENUCHECK 0x0001
#define DFCS_MENUBULLET 0x0002
#define DFCS_MENUARROWRIGHT 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_SCROLLSIZEGRIPRIGHT 0x0010
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// The right and bottom edges are excluded, so a rectangle from 0 to 10 fills ten pixels, 0 to 9.
int FillRect(HDC hdc, const RECT* rc, HBRUSH br);
int FrameRect(HDC hdc, const RECT* rc, HBRUSH br);
BOOL InvertRect(HDC hdc, const RECT* rc);
// Drawn by XOR, so a second call with the same rectangle erases the first; unpaired calls leave
// traces.
BOOL DrawFocusRect(HDC hdc, const RECT* rc);
BOOL DrawEdge(HDC hdc, LPRECT rc, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC hdc, LPRECT rc, UINT type, UINT state);
// The system colours (the window manager keeps them).
DWORD GetSysColor(int index);

#define DST_COMPLEX 0x0000
#define DST_TEXT 0x0001
#define DST_PREFIXTEXT 0x0002
#define DST_ICON 0x0003
#define DST_BITMAP 0x0004
// The DST_ kind is a number in the low four bits and the DSS_ values are flags above it: a
// disabled bitmap is 0x0004 | 0x0020 = 0x0024. Mask out the kind before comparing it.
#define DSS_NORMAL 0x0000
#define DSS_UNION 0x0010
#define DSS_DISABLED 0x0020
#define DSS_MONO 0x0080
#define DSS_HIDEPREFIX 0x0200
#define DSS_PREFIXONLY 0x0400
#define DSS_RIGHT 0x8000
// Draws the image for DST_COMPLEX; lData and wData arrive as they were given to DrawState.
typedef BOOL(CALLBACK* DRAWSTATEPROC)(HDC hdc, LPARAM lData, WPARAM wData, int cx, int cy);
BOOL DrawStateA(HDC hdc, HBRUSH fore, DRAWSTATEPROC proc, LPARAM lData, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags);
#define DrawState DrawStateA

// ---- Images of the window system ----
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
// Makes the name a file path; without it the name is looked up as a resource of the module.
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_LOADMAP3DCOLORS 0x00001000
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  // GetIconInfo hands out new bitmaps here and in hbmColor, and the caller must delete both. A
  // monochrome icon has no colour bitmap, and its mask is then twice as high, with the AND half
  // above the XOR half.
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};
typedef ICONINFO* PICONINFO;

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// The OR of mask and image, 1 | 2; drawing with only one of them omits the transparency or the
// picture.
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

#define OBM_CHECK 32760

// The result is an untyped handle, so cast it according to type: HBITMAP, HICON or HCURSOR.
HANDLE LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);
#define LoadImage LoadImageA
HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name);
#define LoadBitmap LoadBitmapA
HICON CreateIconIndirect(PICONINFO info);
BOOL GetIconInfo(HICON icon, PICONINFO info);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

namespace platform {
// .bmp files: read any of the formats Windows reads (1-32 bpp, RLE, core headers), write the
// bitmap's own format (DIB sections) or 24 bpp (1 bpp for monochrome bitmaps). Paths are Windows
// paths, GBK.
HBITMAP LoadBmpFile(const char* path, bool dibSection);
bool SaveBmpFile(HBITMAP bitmap, const char* path);
// Bitmaps from the bytes of a .bmp file or of a packed DIB (header, colours, bits).
HBITMAP BitmapFromBmpBytes(const void* data, size_t size, bool dibSection);
HBITMAP BitmapFromPackedDib(const void* data, size_t size, bool dibSection);
// Where bitmap resources come from: the resource tables register a lookup that gives the bytes of
// a packed DIB (header, colours, bits) for a module and a name or MAKEINTRESOURCE id.
typedef bool (*BitmapResourceLookup)(HINSTANCE module, LPCSTR name, const void** data, size_t* size);
// The callback has no context argument, so it must reach its tables through static or global
// state. Its name argument may be a small integer id instead of a string, so it has to tell the
// two apart before reading characters.
void SetBitmapResourceLookup(BitmapResourceLookup lookup);
// An icon from 0xAARRGGBB pixels (alpha 0 = transparent), for the layer's system icons and cursors.
HICON IconFromArgb(int width, int height, const uint32_t* argb, bool isIcon = true, int hotX = 0, int hotY = 0);
// Draws an icon size x size at (x, y); an icon without a picture (a program or stock icon loaded by
// id) gets the layer's own window glyph instead, so the place never stays empty.
void DrawIconOrGlyph(HDC dc, int x, int y, HICON icon, int size);
// What window DCs report as the display's depth (32 by default); 8 turns on the palette answers
// of GetDeviceCaps so the palette branches of drawing code can be tested. Drawing stays 32-bit.
void SetDisplayBitsPerPixel(int bpp);
}  // namespace platform
