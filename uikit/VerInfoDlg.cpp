/*
 * Finds version stamps inside module files and shows them in a dialog that serves as either the
 * about list or the splash picture, depending on its template id. A stamp is three zero-terminated
 * strings in a row: marker, description, version. ForEachStamped walks the files of a pattern,
 * FindVersionStamp loads each one whole, and ReadVersionStamp searches the bytes. ListAboutLines
 * turns the results into tab-separated lines, which BuildVersionRows splits into the two columns
 * that OnInitDialog puts in the list.
 */
#include "uikit/VerInfoDlg.h"

#include <cstring>

#include "foundation/BitmapFile.h"
#include "foundation/ProgramPaths.h"
#include "mfc/ListCtrl.h"
#include "uikit/GbkText.h"

const char g_szVersionMarker[52] = "QvCorvanex module version stamp 7C1E-5A93-D04B-2F68";
static_assert(sizeof(g_szVersionMarker) == 52, "the marker is 51 characters and its zero");

// The program's own stamp, as its file carries it: the marker, the description, the version.
const char g_szProgramStamp[] = "QvCorvanex module version stamp 7C1E-5A93-D04B-2F68\0QvCorvanex证券分析系统\0V: 7.07.11.59";
// sizeof counts the embedded zeros and the final one; strlen would stop after the marker and lose
// the description and version.
const unsigned g_nProgramStampSize = sizeof(g_szProgramStamp);

namespace {

// Copies at most size - 1 bytes of text, never parting a GBK lead byte from its trail byte.
void CopyWhole(char* field, size_t size, const char* text, const char* end) {
  // The search for the zero stops at end, so a string cut off by the end of the data is still
  // copied without reading beyond it. size must be at least 1 to leave room for the terminator.
  int len = (int)strnlen(text, (size_t)(end - text));
  int n = GbkWholeLength(text, len, (int)size - 1);
  memcpy(field, text, n);
  field[n] = 0;
}

// Keeps the trailing backslash so a file name can be appended directly: "C:\App\*.dll" gives
// "C:\App\". Without a backslash the result is empty, and names then resolve against the current
// directory.
CString FolderOf(LPCSTR pattern) {
  CString folder = pattern;
  int slash = folder.ReverseFind('\\');
  return slash >= 0 ? folder.Left(slash + 1) : CString();
}

}  // namespace

// Searches by length, not as a string, because module data is full of zero bytes. Returns the
// first match, or null for empty input or a text longer than the data.
const char* FindBytes(const char* data, unsigned size, const char* text) {
  if (data == nullptr || size == 0 || text == nullptr) return nullptr;
  size_t n = strlen(text);
  if (n == 0 || n > size) return nullptr;
  for (unsigned i = 0; i + n <= size; ++i)
    if (data[i] == text[0] && memcmp(data + i, text, n) == 0) return data + i;
  return nullptr;
}

// The stamp is both input and output: the caller fills in marker, which is the search key, and
// should zero the other fields, since an empty or missing string leaves its field untouched. TRUE
// means only that the marker was found.
BOOL ReadVersionStamp(const char* data, unsigned size, ModuleVersionStamp* stamp) {
  if (stamp == nullptr || data == nullptr) return FALSE;
  stamp->marker[sizeof(stamp->marker) - 1] = 0;
  const char* at = FindBytes(data, size, stamp->marker);
  if (!at) return FALSE;
  const char* end = data + size;
  const char* p = at + strlen(stamp->marker) + 1;
  if (p < end && *p) CopyWhole(stamp->description, sizeof(stamp->description), p, end);
  while (p < end && *p) ++p;  // past the whole description, however long
  // Steps over the description's zero. With an empty description p already stands on that zero, so
  // the version is still found.
  ++p;
  if (p < end && *p) CopyWhole(stamp->version, sizeof(stamp->version), p, end);
  return TRUE;
}

BOOL FindVersionStamp(LPCSTR path, ModuleVersionStamp* stamp) {
  if (stamp == nullptr) return FALSE;
  HANDLE file = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD size = ::GetFileSize(file, nullptr);
  BOOL found = FALSE;
  if (size != 0 && size != INVALID_FILE_SIZE) {
    // The extra zeroed byte leaves a terminator behind the file's contents.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 1);
    char* data = block ? (char*)::GlobalLock(block) : nullptr;
    DWORD read = 0;
    // A short read counts as no stamp, so a partly loaded file is not searched.
    if (data && ::ReadFile(file, data, size, &read, nullptr) && read == size) found = ReadVersionStamp(data, size, stamp);
    if (data) ::GlobalUnlock(block);
    if (block) ::GlobalFree(block);
  }
  ::CloseHandle(file);
  return found;
}

namespace {

// Calls each with the bare file name and the stamp of every matching file that has one. TRUE means
// the pattern matched something, even if no file was stamped.
template <typename Each>
BOOL ForEachStamped(LPCSTR pattern, Each each) {
  WIN32_FIND_DATA fd;
  HANDLE find = ::FindFirstFile(pattern, &fd);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  CString folder = FolderOf(pattern);
  do {
    // In a do loop, continue goes on to the FindNextFile condition, so skipping a directory still
    // advances the search.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // A fresh zeroed stamp per file keeps one module's description or version from showing up
    // under the next.
    ModuleVersionStamp stamp{};
    memcpy(stamp.marker, g_szVersionMarker, sizeof(g_szVersionMarker));
    if (FindVersionStamp(folder + fd.cFileName, &stamp)) each(fd.cFileName, stamp);
  } while (::FindNextFile(find, &fd));
  ::FindClose(find);
  return TRUE;
}

}  // namespace

// Appends to lines without clearing them, which lets ListAboutLines gather exe and dll files in
// two calls. Mode 1 gives "description(file)", a tab and the version; other modes give the version
// alone.
BOOL ListModuleVersions(LPCSTR pattern, CStringArray* lines, int mode) {
  return ForEachStamped(pattern, [&](LPCSTR name, const ModuleVersionStamp& stamp) {
    CString line;
    if (mode == 1) line.Format("%s(%s)\t%s", stamp.description, name, stamp.version);
    else line = stamp.version;
    lines->Add(line);
  });
}

BOOL CollectModuleVersions(LPCSTR pattern, CPtrArray* records) {
  return ForEachStamped(pattern, [&](LPCSTR name, const ModuleVersionStamp& stamp) {
    // Ownership passes to the caller through the array, which holds plain pointers; each record
    // must be deleted there.
    ModuleVersionRecord* record = new ModuleVersionRecord;
    record->name.Format("%s", name);
    memcpy(record->version, stamp.version, sizeof(record->version));
    records->Add(record);
  });
}

void ListAboutLines(LPCSTR modulePath, CStringArray& lines) {
  lines.RemoveAll();
  const CString folder = FolderOf(modulePath);
  ListModuleVersions(folder + "*.exe", &lines, 1);
  ListModuleVersions(folder + "*.dll", &lines, 1);
  // Where the program's own file is not in its folder to be read (the layer runs it from
  // elsewhere), its stamp comes from the running program itself, first as its exe would be.
  const CString path = modulePath;
  const CString name = path.Mid(path.ReverseFind('\\') + 1);
  // Looks for the file name in its brackets, as mode 1 writes it, so the program is not listed
  // twice.
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (lines[i].Find("(" + name + ")") >= 0) return;
  ModuleVersionStamp stamp{};
  memcpy(stamp.marker, g_szVersionMarker, sizeof(g_szVersionMarker));
  if (name.IsEmpty() || !ReadVersionStamp(g_szProgramStamp, g_nProgramStampSize, &stamp)) return;
  CString line;
  line.Format("%s(%s)\t%s", stamp.description, (LPCSTR)name, stamp.version);
  lines.InsertAt(0, line);
}

void BuildVersionRows(const CStringArray& lines, CStringArray& names, CStringArray& versions) {
  names.RemoveAll();
  versions.RemoveAll();
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    int tab = line.Find('\t');
    CString name;
    name.Format("%i、%s", (int)i + 1, (LPCSTR)(tab >= 0 ? line.Left(tab) : line));
    names.Add(name);
    // The token starts at the tab, so "\tV1.2.3" shows ".2.3".
    versions.Add(tab >= 0 ? line.Mid(tab).Mid(3) : CString());
  }
}

// ---- the dialog

IMPLEMENT_DYNAMIC(CVerInfoDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CVerInfoDlg, CTevBaseDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CVerInfoDlg::CVerInfoDlg(UINT templateId, CWnd* pParent) : CTevBaseDialog(templateId, pParent), m_nTemplateId(templateId) {}

CVerInfoDlg::~CVerInfoDlg() = default;

BOOL CVerInfoDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (m_nTemplateId == IDD_VERINFO_SPLASH) {
    HBITMAP bitmap = nullptr;
    // If the picture can't be loaded, the window keeps its template size and OnPaint leaves the
    // drawing to the base class.
    if (!LoadBmpFile(bitmap, GetSpecialPath(SF_SETTING) + "Splash.bmp") || bitmap == nullptr) return FALSE;
    m_picture.Attach(bitmap);
    BITMAP bm{};
    m_picture.GetBitmap(&bm);
    MoveWindow(0, 0, bm.bmWidth, bm.bmHeight);
    CenterWindow();
    return TRUE;
  }
  for (UINT id : {26108u, 26112u, 26109u}) {
    CString text;
    // A missing string resource leaves the template's text in place.
    if (text.LoadString(id)) SetDlgItemText(id, text);
  }
  char module[MAX_PATH] = {};
  ::GetModuleFileName(nullptr, module, MAX_PATH);
  CStringArray lines;
  ListAboutLines(module, lines);
  BuildVersionRows(lines, m_names, m_versions);
  if (HWND listWnd = ::GetDlgItem(m_hWnd, 26107)) {
    CListCtrl list;
    list.Attach(listWnd);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "程序名称", LVCFMT_LEFT, 200);
    list.InsertColumn(1, "版本号", LVCFMT_LEFT, 80);
    for (int i = 0; i < m_names.GetSize(); ++i) {
      list.InsertItem(i, m_names[i]);
      if (i < m_versions.GetSize()) list.SetItemText(i, 1, m_versions[i]);
    }
    // A name wider than the column (the program's own, with its file) widens it: nothing is cut.
    const int given = list.GetColumnWidth(0);
    // Autosizing can also shrink the column, so the given width is put back when the result is
    // narrower: 150 returns to 200, while 260 stays.
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    if (list.GetColumnWidth(0) < given) list.SetColumnWidth(0, given);
    // The list belongs to the dialog; without detaching, the local wrapper's destructor would
    // destroy the control.
    list.Detach();
  }
  // The font is a member because controls don't copy a font set on them; it has to outlive their
  // use of it.
  m_linkFont.CreateFont(-9, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, CLIP_CHARACTER_PRECIS, 0, 0, "宋体");
  for (UINT id : {26110u, 26111u}) {
    if (CWnd* item = GetDlgItem(id)) item->SetFont(&m_linkFont, TRUE);
    CString text;
    if (text.LoadString(id)) SetDlgItemText(id, text);
  }
  CenterWindow();
  return TRUE;
}

void CVerInfoDlg::OnPaint() {
  // The base class must get the message before a CPaintDC exists here, since constructing one
  // validates the update region.
  if (m_nTemplateId != IDD_VERINFO_SPLASH || m_picture.GetSafeHandle() == nullptr) {
    CTevBaseDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&m_picture);
  BITMAP bm{};
  m_picture.GetBitmap(&bm);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
  // Takes the picture out of the memory DC, as a bitmap still selected into a DC can't be deleted.
  memory.SelectObject(old);
}

HBRUSH CVerInfoDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CTevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Set after the base call so that this blue wins over a text colour chosen there; the base's
  // brush is kept.
  if (nCtlColor == CTLCOLOR_STATIC) pDC->SetTextColor(RGB(0, 0, 255));
  return brush;
}

void CVerInfoDlg::OnLButtonDown(UINT, CPoint) {
  // Default handling runs first, while the window is certain to exist, because OnCancel may close
  // the dialog.
  Default();
  if (m_nTemplateId == IDD_VERINFO_SPLASH) OnCancel();
}

BOOL CVerInfoDlg::PreTranslateMessage(MSG* pMsg) {
  // Catching the right button before dispatch makes it work over child controls too; TRUE stops
  // the message from being delivered after the cancel.
  if (m_nTemplateId == IDD_VERINFO_SPLASH && pMsg->message == WM_RBUTTONDOWN) {
    OnCancel();
    return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}
