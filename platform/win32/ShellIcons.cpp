// The system image lists (small and large icons of the shell's items, drawn by the layer) and
// SHGetFileInfo.
#include <cstring>
#include <mutex>

#include "win32/ErrorApi.h"
#include "win32/FileApi.h"
#include "win32/Mbstring.h"
#include "win32/Paths.h"
#include "win32/ShellItems.h"
#include "win32/WinGdi.h"
#include "win32/WinUser.h"

namespace platform::shell {

namespace {

// The values double as positions in kPictures and in both image lists, so a new icon needs its
// picture at the same place in kPictures. kIconCount must stay last because it sizes that array
// and the lists.
enum Icon { kIconFile, kIconProgram, kIconFolder, kIconFolderOpen, kIconDrive, kIconComputer, kIconDocuments, kIconDesktop, kIconCount };

// 16 x 16 pictures, one letter a pixel; '.' is transparent.
using Picture = const char* const[16];

Picture kFile = {
    "................", "..kkkkkkkk......", "..kwwwwwwkk.....", "..kwwwwwwkwk....", "..kwwwwwwkkkk...",
    "..kwwwwwwwwwk...", "..kwGGGGGGwwk...", "..kwwwwwwwwwk...", "..kwGGGGGGwwk...", "..kwwwwwwwwwk...",
    "..kwGGGGGGwwk...", "..kwwwwwwwwwk...", "..kwGGGGwwwwk...", "..kwwwwwwwwwk...", "..kkkkkkkkkkk...",
    "................"};
Picture kProgram = {
    "................", "................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbwbk.", ".kwwwwwwwwwwwwk.",
    ".kwggggwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwggggggwwwwwk.", ".kwwwwwwwwwwwwk.", ".kwggggwwwwwwwk.",
    ".kwwwwwwwwwwwwk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................", "................",
    "................"};
Picture kFolder = {
    "................", "................", ".ooooo..........", "oyyyyyo.........", "oyyyyyyoooooooo.",
    "oYYYYYYYYYYYYYo.", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG",
    "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oYYYYYYYYYYYYYoG", "oooooooooooooooG", ".GGGGGGGGGGGGGGG",
    "................"};
Picture kFolderOpen = {
    "................", "................", ".ooooo..........", "oYYYYYo.........", "oYYYYYYoooooooo.",
    "oYYwwwwwwwwwwYo.", "oYYooooooooooooo", "oYoyyyyyyyyyyyo.", "oYoyyyyyyyyyyo..", "ooyyyyyyyyyyyo..",
    "oyyyyyyyyyyyo...", "oyyyyyyyyyyo....", "oooooooooooo....", "................", "................",
    "................"};
Picture kDrive = {
    "................", "................", "................", "................", "................",
    "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kggggggggggggk.", ".kggggggggnnggk.",
    ".kggggggggggggk.", ".kGGGGGGGGGGGGk.", ".kkkkkkkkkkkkkk.", "................", "................",
    "................"};
Picture kComputer = {
    "................", "..kkkkkkkkkkkk..", "..kggggggggggk..", "..kgccccccccgk..", "..kgcwwcccccgk..",
    "..kgccccccccgk..", "..kgccccccccgk..", "..kgccccccccgk..", "..kgccccccccgk..", "..kggggggggggk..",
    "..kkkkkkkkkkkk..", "......kGGk......", "....kkkkkkkk....", "...kggggggggk...", "...kkkkkkkkkk...",
    "................"};
Picture kDocuments = {
    "................", "....kkkkkkkk....", ".ooookwwwwwwk...", "oyyyykwGGGGwk...", "oyyyykwwwwwwoo..",
    "oYYYYYYYYYYYYYo.", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG",
    "oyyyyyyyyyyyyyoG", "oyyyyyyyyyyyyyoG", "oYYYYYYYYYYYYYoG", "oooooooooooooooG", ".GGGGGGGGGGGGGGG",
    "................"};
Picture kDesktop = {
    "................", "................", ".kkkkkkkkkkkkkk.", ".kcccccccccccck.", ".kcwwccccccccck.",
    ".kcwwccccccccck.", ".kcccccccccccck.", ".kcwwccccccccck.", ".kcwwccccccccck.", ".kcccccccccccck.",
    ".kcccccccccccck.", ".knnnnnnnnnnnnk.", ".kkkkkkkkkkkkkk.", "................", "................",
    "................"};

// Must follow the order of Icon: MakeLists adds the pictures in this order, and IconOf's result is
// used directly as the image index.
const char* const* const kPictures[kIconCount] = {kFile, kProgram, kFolder, kFolderOpen, kDrive, kComputer, kDocuments, kDesktop};

// Marks transparent pixels. No colour in ColourOf may equal it, or pixels of that colour would
// vanish from the icons.
constexpr COLORREF kKey = RGB(255, 0, 255);

// Any letter without a colour of its own, '.' included, becomes the key colour and so ends up
// transparent.
COLORREF ColourOf(char c) {
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(192, 192, 192);
    case 'G': return RGB(128, 128, 128);
    case 'y': return RGB(255, 224, 138);
    case 'Y': return RGB(230, 184, 80);
    case 'o': return RGB(156, 107, 30);
    case 'b': return RGB(32, 96, 192);
    case 'c': return RGB(58, 142, 230);
    case 'n': return RGB(64, 160, 64);
    default: return kKey;
  }
}

// One picture at `scale` pixels a letter, transparent where the key colour is.
HBITMAP Draw(const char* const* rows, int scale) {
  const int size = 16 * scale;
  std::vector<uint32_t> bits((size_t)size * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const char* row = rows[y / scale];
      // A row shorter than 16 letters is filled up with transparent pixels instead of being read
      // past its end. At scale 2, the pixels x = 4 and x = 5 both take letter 2.
      char c = (int)std::strlen(row) > x / scale ? row[x / scale] : '.';
      COLORREF rgb = ColourOf(c);
      // A COLORREF holds red in its lowest byte, while a 32-bit bitmap pixel holds blue there, so
      // the parts are put together again. 'y', RGB(255, 224, 138), becomes 0x00FFE08A.
      bits[(size_t)y * size + x] = (uint32_t)GetRValue(rgb) << 16 | (uint32_t)GetGValue(rgb) << 8 | GetBValue(rgb);
    }
  return CreateBitmap(size, size, 1, 32, bits.data());
}

HIMAGELIST g_lists[2];  // large, small

// Index 0 is drawn at scale 2 for 32 x 32 icons and index 1 at scale 1 for 16 x 16. Both lists
// receive the pictures in the same order, so one icon index serves either size.
void MakeLists() {
  for (int small = 0; small < 2; ++small) {
    const int scale = small ? 1 : 2;
    HIMAGELIST list = ImageList_Create(16 * scale, 16 * scale, ILC_COLOR32 | ILC_MASK, kIconCount, 0);
    for (const char* const* picture : kPictures) {
      HBITMAP bm = Draw(picture, scale);
      ImageList_AddMasked(list, bm, kKey);
      // The image list keeps its own copy of the pixels, so the bitmap is released after each
      // picture.
      DeleteObject(bm);
    }
    g_lists[small] = list;
  }
}

// The lists are built on the first request, once even when several threads ask together. They are
// shared by all callers and stay alive, since SHGetFileInfoA hands out the list itself and not a
// copy.
HIMAGELIST SystemList(bool small) {
  static std::once_flag made;
  std::call_once(made, MakeLists);
  return g_lists[small ? 1 : 0];
}

// Text after the last dot, without the dot: "a.tar.gz" gives "gz". A name whose only dot comes
// first, such as ".profile", has no extension.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// The open state matters for plain folders alone. For files the icon follows from the extension,
// without a look at the contents.
int IconOf(const Location& at, bool open) {
  switch (at.place) {
    case Place::Desktop: return kIconDesktop;
    case Place::Computer: return kIconComputer;
    case Place::Documents: return kIconDocuments;
    case Place::Drive: return kIconDrive;
    case Place::Folder: return open ? kIconFolderOpen : kIconFolder;
    case Place::File: break;
  }
  std::string ext = Extension(at.name);
  for (const char* program : {"exe", "com", "bat"})
    if (EqualsNoAsciiCase(ext, program)) return kIconProgram;
  return kIconFile;
}

std::string TypeNameOf(const Location& at) {
  switch (at.place) {
    case Place::Drive: return "本地磁盘";
    case Place::Folder: return "文件夹";
    case Place::File: break;
    default: return "系统文件夹";
  }
  std::string ext = Extension(at.name);
  if (EqualsNoAsciiCase(ext, "exe")) return "应用程序";
  if (EqualsNoAsciiCase(ext, "lnk")) return "快捷方式";
  // A missing or very long extension gets the plain word for a file instead of a type name built
  // from it.
  if (ext.empty() || ext.size() > 60) return "文件";
  // Only ASCII letters are raised, so "txt" and "TXT" give the same type name and other bytes of
  // the extension stay as they are.
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return ext + " 文件";
}

// Accepts "c:", "c:\" and "c:/", but not "c:\x". Clearing bit 0x20 turns a lower-case ASCII letter
// into its capital, and the range test then rejects whatever is not a letter.
bool IsDriveRoot(const std::string& path) {
  char letter = (char)(path.empty() ? 0 : path[0] & ~0x20);
  return letter >= 'A' && letter <= 'Z' && path.size() >= 2 && path[1] == ':' &&
         (path.size() == 2 || (path.size() == 3 && (path[2] == '\\' || path[2] == '/')));
}

// Copies text into a fixed field, cut at a character boundary.
void CopyField(char* field, size_t size, const std::string& text) {
  // One byte is kept for the terminating zero: a text of 100 bytes in an 80-byte field keeps at
  // most 79, or fewer where a two-byte character would be split.
  size_t keep = TruncateGbk(text.c_str(), text.size() < size ? text.size() : size - 1);
  std::memcpy(field, text.data(), keep);
  field[keep] = 0;
}

}  // namespace

}  // namespace platform::shell

using namespace platform::shell;

// Works in two stages: first the input is turned into a Location, from an identifier, a drive
// root, given attributes or a path on disk; then the fields picked by uFlags are filled from it.
// Fields that were not asked for are left untouched, so the caller must set psfi up itself.
// Returns 0 on failure.
DWORD_PTR SHGetFileInfoA(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT, UINT uFlags) {
  if (!pszPath) return 0;
  Location at;
  bool otherDrive = false;
  if (uFlags & SHGFI_PIDL) {
    // With SHGFI_PIDL the pointer is an item identifier list and not text, so it must not be read
    // as a string.
    if (!Follow(DesktopLocation(), reinterpret_cast<LPCITEMIDLIST>(pszPath), at)) return 0;
  } else {
    const std::string path = pszPath;
    // Z: is left out here, so its root takes one of the branches below like any other path.
    if (IsDriveRoot(path) && (path[0] & ~0x20) != 'Z') {
      // The system drive's root of a Windows program: answered as a drive, for the icons only.
      at.place = Place::Drive;
      at.path = path.substr(0, 2) + "\\";
      otherDrive = true;
    } else if (uFlags & SHGFI_USEFILEATTRIBUTES) {
      // The caller's attributes alone decide between folder and file, so a path that does not
      // exist still gets an icon and a type name.
      at.place = dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Place::Folder : Place::File;
      at.path = path;
      at.name = path.substr(platform::FileNameOffset(path));
      at.attributes = dwFileAttributes;
    } else {
      std::string items;
      HRESULT hr = ParseFromDesktop(path, items);
      if (FAILED(hr)) {
        // The low 16 bits of the result code carry the Win32 error: 0x80070002 becomes 2, file not
        // found.
        SetLastError((DWORD)hr & 0xFFFF);
        return 0;
      }
      // ParseFromDesktop leaves out the terminator. An identifier list ends with an item of size
      // zero, which is two zero bytes, and Follow needs it to know where to stop.
      items.append(2, '\0');
      if (!Follow(DesktopLocation(), reinterpret_cast<LPCITEMIDLIST>(items.data()), at)) return 0;
    }
  }
  // This drive was never looked up, so a request that also wants a name, type or attributes fails
  // as a whole.
  if (otherDrive && (uFlags & (SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_ATTRIBUTES))) return 0;
  HIMAGELIST list = SystemList(uFlags & SHGFI_SMALLICON);
  const int index = IconOf(at, uFlags & SHGFI_OPENICON);
  if (psfi) {
    if (uFlags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) psfi->iIcon = index;
    // ImageList_GetIcon makes a new icon on each call; the caller owns it and must destroy it.
    if (uFlags & SHGFI_ICON) psfi->hIcon = ImageList_GetIcon(list, index, ILD_NORMAL);
    if (uFlags & SHGFI_DISPLAYNAME) CopyField(psfi->szDisplayName, sizeof psfi->szDisplayName, NormalName(at));
    if (uFlags & SHGFI_TYPENAME) CopyField(psfi->szTypeName, sizeof psfi->szTypeName, TypeNameOf(at));
    // Asks for every attribute bit except SFGAO_VALIDATE, which is a request to check the item and
    // not a property of it.
    if (uFlags & SHGFI_ATTRIBUTES) psfi->dwAttributes = AttributesOf(at, ~(SFGAOF)SFGAO_VALIDATE);
  }
  // The list goes back only with SHGFI_SYSICONINDEX, where iIcon is an index into it. It is the
  // shared one, so the caller must not destroy it.
  return uFlags & SHGFI_SYSICONINDEX ? (DWORD_PTR)list : 1;
}
