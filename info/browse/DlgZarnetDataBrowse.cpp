/*
 * Shows information titles in a list above a page view, requests the text or attachment of the
 * chosen title and shows or saves the answer. ShowInfoList copies the caller's records into
 * m_titles and builds m_rows, which point into those copies; selecting a row leads through
 * OnRowChanged to OnOpenItem, which sends a request, and OnCommData matches the answer by
 * requester id and serial. The class serves both as the single browser window in g_pBrowser and as
 * forms inside pages, and DispatchToInfoBrowser routes list answers between them. News from an
 * address is fetched on a worker thread, which shares nothing with the window but a NewsFetch
 * record.
 */
#include "info/browse/DlgZarnetDataBrowse.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/CodeInfo.h"
#include "foundation/DateText.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RecordSort.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "info/browse/DlgAutoInfoPrompt.h"
#include "info/browse/DlgInfoSearch.h"
#include "info/browse/InfoPageView.h"
#include "info/browse/InfoTitles.h"
#include "market/Packets.h"
#include "market/Records.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewInfo.h"
#include "foundation/FileRoutines.h"
#include "foundation/TextCodec.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Resources.h"
#include "win32/WinInet.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr UINT kListTimer = 1025;
constexpr UINT kNewsFetched = WM_USER + 11;
// A news answer larger than this is not taken.
constexpr DWORD kMaxNewsBytes = 16u << 20;
// Pixels kept to the right of the caption for the four tool buttons, 28 for each.
constexpr int kToolBand = 112;
constexpr LPCSTR kPlacementSection = "信息地雷";
// Compared as it stands, "%s" included, with the source name in a list and in an answer's link.
constexpr LPCSTR kSpecialList = "%s特色资讯路径";
// What a page's form shows until a list comes: no station sends this page a tree of its own.
constexpr LPCSTR kEmptyFormText =
    "信息树浏览\n\n"
    "信息站没有为本页发来信息树(它在登录时不发配置)，所以这里没有栏目，也没有内容。\n"
    "信息站的资讯栏目请从“资讯”菜单打开，它们显示在资讯浏览窗口中。";

const DialogItem kBrowserItems[] = {
    {"SysListView32", IDC_INFO_TITLE_LIST, 0, 0, 333, 60, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_INFO_CAPTION, 0, 60, 260, 12, SS_LEFT | SS_CENTERIMAGE, ""},
    {WC_BUTTON, ID_BROWSE_ADD_FAVORITE, 260, 60, 18, 12, BS_PUSHBUTTON, "藏"},
    {WC_BUTTON, ID_BROWSE_SAVE_AS, 278, 60, 18, 12, BS_PUSHBUTTON, "存"},
    {WC_BUTTON, ID_BROWSE_CLEAR, 296, 60, 18, 12, BS_PUSHBUTTON, "删"},
    {WC_BUTTON, ID_BROWSE_SEARCH, 314, 60, 18, 12, BS_PUSHBUTTON, "查"},
};
// The position is the index Tool takes: 0 adds a favourite, 1 saves, 2 deletes, 3 searches.
constexpr UINT kToolIds[4] = {ID_BROWSE_ADD_FAVORITE, ID_BROWSE_SAVE_AS, ID_BROWSE_CLEAR, ID_BROWSE_SEARCH};
constexpr LPCSTR kToolTips[4] = {"加入收藏夹", "另存为", "清空数据", "查找"};

// Both templates are registered together, so looking for one of them is enough. An id other than
// the form's falls back to the window's template.
UINT RegisterBrowserTemplate(UINT templateId) {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_BROWSER))) {
    static const DialogTemplate templates[] = {
        {IDD_INFO_BROWSER, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_SETFONT,
         0, 0, 333, 352, "资讯浏览", kBrowserItems, (int)std::size(kBrowserItems), "宋体", 9},
        {IDD_INFO_BROWSER_FORM, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | DS_SETFONT, 0, 0, 333, 352, "",
         kBrowserItems, (int)std::size(kBrowserItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return templateId == IDD_INFO_BROWSER_FORM ? IDD_INFO_BROWSER_FORM : IDD_INFO_BROWSER;
}

CTevBaseDialog* g_pBrowser = nullptr;
// Position to select in the next list of titles, or -1. It serves once: ShowInfoList resets it
// after copying the titles.
int g_nPreselect = -1;
int g_nPageFile = 0;

// A fixed-size record field may be full and lack its ending zero, so the search for the end stops
// at the field's size.
CString Bounded(const char* text, size_t size) { return CString(text, (int)strnlen(text, size)); }

// Packs the local date as yyyymmdd, the form of a record's nDate, so that a plain integer
// comparison tells older days from today.
int Today() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

// The server name of read-mark folders: the information server in use.
CString ReadMarkServer(const CString& given) { return given.IsEmpty() ? GetCurrentInfoServer() : given; }

void LogFault(int line, LPCSTR text) {
  CString entry;
  entry.Format("模块：%s  文件：%s 行：%d \r\n\t\t\t描述：%s", "Corvanex", ".\\DlgZarnetDataBrowse", line, text);
  WriteRunLog(entry);
}

}  // namespace

// ---- read marks and folders

CString GetInfoTempFolder(int number, const CString& name) {
  // Number 3 and name "Main" give "Temp\Main\3\" under the program folder, created on the way. A
  // number below 1 or a name that could lead out of Temp gives an empty string, which callers must
  // test before adding a file name to it.
  if (number <= 0 || name.IsEmpty() || !IsSafeRelativeName(name)) return CString();
  CString folder;
  folder.Format("%sTemp\\%s\\%d\\", (LPCSTR)GetProgramDir(), (LPCSTR)name, number);
  CreatePathFolders(folder, TRUE);
  return folder;
}

int LoadReadMarks(CMapStringToPtr& map, int service, const CString& server) {
  // Emptied first, so a missing folder or file leaves no marks of another service behind. In the
  // filled map the text of the key is what counts; the value is just the service number.
  map.RemoveAll();
  const CString folder = GetInfoTempFolder(service, ReadMarkServer(server));
  if (folder.IsEmpty()) return 0;
  CFile file;
  CString path;
  path.Format("%s%d.dat", (LPCSTR)folder, service);
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  CString text;
  // At most 16 MB are read, and the string is then cut to the bytes really received.
  const ULONGLONG length = std::min<ULONGLONG>(file.GetLength(), 16 * 1024 * 1024);
  if (length > 0) {
    const UINT got = file.Read(text.GetBuffer((int)length), (UINT)length);
    text.ReleaseBuffer((int)got);
  }
  CStringArray lines;
  SplitStringByText(text, "\r\n", lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i)
    if (!lines[i].IsEmpty()) map.SetAt(lines[i], (void*)(INT_PTR)service);
  return (int)map.GetCount();
}

// Gives 1 when the key is marked, now or from before, 0 for an empty key or a file that will not
// open, and -1 when there is no folder. The file is read first so that a key is not appended
// twice.
int MarkItemRead(const CString& key, int service, const CString& server) {
  if (key.IsEmpty()) return 0;
  const CString folder = GetInfoTempFolder(service, ReadMarkServer(server));
  if (folder.IsEmpty()) return -1;
  CMapStringToPtr known;
  void* value = nullptr;
  if (LoadReadMarks(known, service, server) > 0 && known.Lookup(key, value)) return 1;
  CString path;
  path.Format("%s%d.dat", (LPCSTR)folder, service);
  CFile file;
  // The two flags belong together: modeCreate makes a missing file, modeNoTruncate keeps the marks
  // of an existing one, and the new line goes to the end.
  if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite | CFile::typeBinary)) return 0;
  file.SeekToEnd();
  const CString line = key + "\r\n";
  file.Write((LPCSTR)line, (UINT)line.GetLength());
  return 1;
}

CString GetFavoritesFile() { return GetFavoritesFolder(nullptr) + "最近收藏.fav"; }

int& InfoBrowserPreselect() { return g_nPreselect; }

namespace {
// The browser forms the information tree pages embed (each polls for its own list).
std::vector<CDlgZarnetDataBrowse*>& PageForms() {
  static std::vector<CDlgZarnetDataBrowse*> forms;
  return forms;
}
}  // namespace

CDlgZarnetDataBrowse* GetInfoBrowser() { return static_cast<CDlgZarnetDataBrowse*>(g_pBrowser); }

CDlgZarnetDataBrowse* ShowInfoBrowserDialog(CWnd* parent, const InfoListSource& list) {
  // The constructor puts the new object into g_pBrowser itself and takes it out if the window
  // cannot be made; hence the result of new is not kept and the slot is tested below.
  if (!g_pBrowser) new CDlgZarnetDataBrowse(parent, &g_pBrowser, list.select);
  auto* browser = GetInfoBrowser();
  if (!browser || !::IsWindow(browser->m_hWnd)) return nullptr;
  browser->ShowInfoList(list);
  if (browser->IsIconic()) browser->ShowWindow(SW_SHOWNORMAL);
  else if (!browser->IsWindowVisible()) browser->ShowWindow(SW_SHOW);
  return browser;
}

CWnd* ShowInfoBrowser(CWnd* parent, const InfoListSource& list, BOOL ownView) {
  // The page frame's own information view shows lists in its list mode; the browser window
  // serves every other caller.
  (void)ownView;
  return ShowInfoBrowserDialog(parent, list);
}

// ---- the window

IMPLEMENT_DYNAMIC(CDlgZarnetDataBrowse, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgZarnetDataBrowse, CTevBaseDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_USER + 10, OnOpenItem)
  ON_MESSAGE(kNewsFetched, OnNewsFetched)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnClickUrl)
  ON_NOTIFY(LVN_COLUMNCLICK, IDC_INFO_TITLE_LIST, OnColumnClick)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_INFO_TITLE_LIST, OnRowChanged)
  ON_NOTIFY(LVN_GETDISPINFO, IDC_INFO_TITLE_LIST, OnGetRowInfo)
  ON_NOTIFY(LVN_DELETEALLITEMS, IDC_INFO_TITLE_LIST, OnDeleteAllRows)
  ON_COMMAND_RANGE(ID_BROWSE_ADD_FAVORITE, ID_BROWSE_SEARCH, OnToolCommand)
END_MESSAGE_MAP()

CDlgZarnetDataBrowse::CDlgZarnetDataBrowse(CWnd* parent, CTevBaseDialog** selfSlot, const void* select,
                                           UINT templateId)
    : CTevBaseDialog(RegisterBrowserTemplate(templateId), parent),
      m_nTemplate(RegisterBrowserTemplate(templateId)),
      m_pSelect(select) {
  m_ppOwnerSlot = selfSlot;
  if (selfSlot) *selfSlot = this;
  // The base got the same template id in the initialiser list; a failed Create empties the slot,
  // so callers see null instead of a dialog without a window.
  if (!Create(m_nTemplate, parent) && selfSlot) *selfSlot = nullptr;
}

CDlgZarnetDataBrowse::~CDlgZarnetDataBrowse() {
  ClearTitles();
  ReleaseRequesterId(this);
  // The page view was made with new in OnInitDialog and belongs to this object, so its own class
  // must not delete it.
  delete m_pPage;
}

BOOL CDlgZarnetDataBrowse::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  LoadPlacement();
  // The first layout takes the list's height from the stored placement; later ones keep the height
  // the list has.
  m_bFirstLayout = TRUE;
  // A page's form takes its place from the page; its item answers come as broadcasts.
  if (IsPageForm()) {
    RegisterCommDataWindow(this);
    // DispatchToInfoBrowser finds the form for a list answer through this collection; OnDestroy
    // takes it out again.
    PageForms().push_back(this);
  }
  else SetWindowPos(nullptr, m_place[0], m_place[1], m_place[2], m_place[3], SWP_NOZORDER | SWP_NOACTIVATE);
  FillStarLevelMap();
  m_list.SubclassDlgItem(IDC_INFO_TITLE_LIST, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Row images: plain, item file, unread and read of today, unread and read of older days.
  if (m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 6, 1)) {
    // The order is relied on elsewhere: FillTitleRows and MarkRead compute images 2 to 5, and
    // image 1 tells OnOpenItem and AddToFavorites that the row's record is an InfoFileRecord.
    static const COLORREF kColours[6] = {RGB(128, 128, 128), RGB(0, 128, 0),   RGB(220, 0, 0),
                                         RGB(160, 160, 160), RGB(0, 0, 200), RGB(200, 200, 200)};
    CClientDC screen(this);
    for (COLORREF colour : kColours) {
      CBitmap bitmap;
      bitmap.CreateCompatibleBitmap(&screen, 16, 16);
      CDC dc;
      dc.CreateCompatibleDC(&screen);
      CBitmap* old = dc.SelectObject(&bitmap);
      dc.FillSolidRect(0, 0, 16, 16, RGB(255, 255, 255));
      dc.FillSolidRect(4, 4, 8, 8, colour);
      // A bitmap still selected into a device context cannot be used by the image list, so it is
      // taken out first. Magenta occurs in none of the squares, so nothing becomes transparent.
      dc.SelectObject(old);
      m_images.Add(&bitmap, RGB(255, 0, 255));
    }
    m_list.SetImageList(&m_images, LVSIL_SMALL);
  }
  m_captionCtrl.SubclassDlgItem(IDC_INFO_CAPTION, this);
  m_pPage = new CInfoPageView;
  // Without a page view the dialog still opens, but is neither laid out nor polled; later code
  // therefore tests m_pPage for null.
  if (!m_pPage->Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 10, 10), this, 256)) {
    delete m_pPage;
    m_pPage = nullptr;
    return TRUE;
  }
  RecalcLayout();
  if (IsPageForm()) m_pPage->ShowText(kEmptyFormText, FALSE);
  // Every 10 seconds OnListTimer asks for the shown list again.
  SetTimer(kListTimer, 10000, nullptr);
  ShowWindow(SW_SHOW);
  return TRUE;
}

// Places 0 to 3 are the window's left, top, width and height, 4 and 5 the list's size, 6 and 7 the
// page's. Place 5 is the list height RecalcLayout starts from. Without an application object the
// fallbacks serve.
void CDlgZarnetDataBrowse::LoadPlacement() {
  static const struct { LPCSTR key; int fallback; } kKeys[8] = {
      {"PosInfoMineTopLeftX", 135}, {"PosInfoMineTopLeftY", 24}, {"sizeInfoMineCX", 500}, {"sizeInfoMineCY", 528},
      {"sizeTopCtrlCX", 500},       {"sizeTopCtrlCY", 100},      {"sizeBottomCtrlCX", 500}, {"sizeBottomCtrlCY", 398}};
  CWinApp* app = AfxGetApp();
  for (int i = 0; i < 8; ++i)
    m_place[i] = app ? app->GetProfileInt(kPlacementSection, kKeys[i].key, kKeys[i].fallback) : kKeys[i].fallback;
  // A placement from another screen must still leave the window reachable.
  m_place[2] = std::clamp(m_place[2], 200, 4000);
  m_place[3] = std::clamp(m_place[3], 150, 4000);
}

void CDlgZarnetDataBrowse::SavePlacement() {
  CWinApp* app = AfxGetApp();
  // The sizes come from living child windows, so OnDestroy has to call this before the windows are
  // gone.
  if (!app || !m_list.m_hWnd) return;
  CRect window, list, page;
  GetWindowRect(&window);
  m_list.GetWindowRect(&list);
  auto write = [&](LPCSTR key, int value) { app->WriteProfileInt(kPlacementSection, key, value); };
  write("PosInfoMineTopLeftX", window.left);
  write("PosInfoMineTopLeftY", window.top);
  write("sizeInfoMineCX", window.Width());
  write("sizeInfoMineCY", window.Height());
  write("sizeTopCtrlCX", list.Width());
  // With the page hidden the list fills the window; storing that height would leave the page no
  // room the next time.
  if (m_bPageView) write("sizeTopCtrlCY", list.Height());
  if (m_pPage && m_pPage->m_hWnd) {
    m_pPage->GetWindowRect(&page);
    write("sizeBottomCtrlCX", page.Width());
    write("sizeBottomCtrlCY", page.Height());
  }
}

// Stacks the list, a bar with caption and tool buttons, and the page. y is first the list's
// height, then the top of the bar and at last the top of the page.
void CDlgZarnetDataBrowse::RecalcLayout() {
  // Size messages can arrive before OnInitDialog has made the children, and the page may have
  // failed to be created.
  if (!m_list.m_hWnd || !m_captionCtrl.m_hWnd || !m_pPage || !m_pPage->m_hWnd) return;
  // Without a list the page is the one thing left to show, so it is forced on.
  if (!m_bListShown) {
    m_list.ShowWindow(SW_HIDE);
    m_captionCtrl.ShowWindow(SW_HIDE);
    m_bPageView = TRUE;
  }
  m_pPage->ShowWindow(m_bPageView ? SW_SHOW : SW_HIDE);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  const CSize letter = dc.GetTextExtent("A", 1);
  dc.SelectObject(old);
  const int h = letter.cy + 6;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  int y = 0;
  if (m_bFirstLayout) {
    y = m_place[5];
    m_bFirstLayout = FALSE;
  } else {
    // Reading the height back keeps the list as it was when the window is resized; the page takes
    // the difference.
    CRect list;
    m_list.GetWindowRect(&list);
    y = list.Height();
  }
  if (!m_bPageView) y = client.Height();
  else if (y <= 0) y = AfxGetApp() ? AfxGetApp()->GetProfileInt(kPlacementSection, "sizeTopCtrlCY", 100) : 100;
  // Leaves room for the bar: a client height of 300 and text 12 high give h = 18 and a limit of
  // 279, and the bar of 21 ends at 300.
  y = std::min(y, std::max(0, client.Height() - h - 3));
  if (m_bListShown) {
    m_list.ShowWindow(SW_SHOW);
    m_list.MoveWindow(0, 0, w, y);
  } else {
    m_list.MoveWindow(0, 0, w, 0);
    y = 0;
  }
  m_captionCtrl.MoveWindow(0, y, std::max(0, w - kToolBand), m_bListShown ? h + 3 : 0);
  for (int i = 0; i < 4; ++i) {
    Tool(i)->MoveWindow(w - kToolBand + i * (kToolBand / 4), y, kToolBand / 4, h + 3);
    Tool(i)->ShowWindow(m_bListShown ? SW_SHOW : SW_HIDE);
  }
  if (m_bListShown) y += h + 3;
  if (m_bListShown) m_pPage->MoveWindow(0, y, w, std::max(0, client.Height() - y));
  else m_pPage->MoveWindow(&client);
  if (m_bListShown) {
    CHeaderCtrl* header = m_list.GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    // The further columns get twelve letters each and the title the rest: width 600, letters 7
    // wide and three columns give 84, 84 and 600 - 30 - 168 = 402. The title does not get narrower
    // than the others.
    const int other = 12 * letter.cx;
    if (columns < 2) {
      if (columns == 1) m_list.SetColumnWidth(0, w - 30);
    } else {
      for (int c = 1; c < columns; ++c) m_list.SetColumnWidth(c, other);
      m_list.SetColumnWidth(0, std::max(other, w - 30 - (columns - 1) * other));
    }
  }
  m_captionCtrl.ShowWindow(m_bPageView && m_bListShown ? SW_SHOW : SW_HIDE);
  m_captionCtrl.Invalidate();
}

void CDlgZarnetDataBrowse::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  // A minimised window has no client area. Laying it out would squash the list, and its height is
  // what the next layout starts from.
  if (type == SIZE_MINIMIZED) return;
  RecalcLayout();
}

BOOL CDlgZarnetDataBrowse::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CDlgZarnetDataBrowse::OnTimer(UINT_PTR id) {
  if (id == kListTimer) OnListTimer();
  else CTevBaseDialog::OnTimer(id);
}

// Takes over the packet: it is freed here whether it was sent or not, so the caller must not use
// it afterwards. No active frame, a null packet or length 0 gives FALSE.
BOOL CDlgZarnetDataBrowse::SendInfoRequest(BYTE* packet, WORD length, int flags) {
  CQvChildFrame* frame = GetActivePageFrame();
  BOOL sent = FALSE;
  // The information connection carries the request when it is up; the store answers offline.
  if (frame && packet && length > 0) sent = frame->SendRequestOnLink(packet, length, flags, COMM_CLASS_INFO) != 0;
  delete[] packet;
  return sent;
}

void CDlgZarnetDataBrowse::OnListTimer() {
  // A list without a tree file, such as news text, is not polled, nor is a minimised window.
  if (IsIconic() || m_treeFile.IsEmpty()) return;
  const BYTE serial = (BYTE)NextRequestSerial(1);
  const WORD type = m_treeFile.CompareNoCase("secrettree.ini") == 0 ? INFO_SECRET_LIST : INFO_LIST;
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(nullptr, serial, &length, type, kSpecialList, GetRequesterId(this), nullptr,
                                  m_sourceFile, m_sourceKey, m_treeFile);
  if (packet && length > 0) {
    const SHORT one = 1;
    memcpy(packet + 18, &one, sizeof one);
  }
  SendInfoRequest(packet, length, LINK_ALSO_LOCAL);
}

// Undoes OnInitDialog while the child windows still exist: a form leaves the broadcasts and the
// collection of forms, the browser window stores its placement.
void CDlgZarnetDataBrowse::OnDestroy() {
  KillTimer(kListTimer);
  if (IsPageForm()) {
    UnregisterCommDataWindow(this);
    std::erase(PageForms(), this);
  }
  else SavePlacement();
  CTevBaseDialog::OnDestroy();
}

void CDlgZarnetDataBrowse::SetCaption(const CString& text) {
  m_caption = text;
  if (m_captionCtrl.m_hWnd) {
    m_captionCtrl.SetWindowText(text);
    m_captionCtrl.Invalidate();
  }
}

void CDlgZarnetDataBrowse::ClearPage() {
  if (m_pPage && m_pPage->m_hWnd) m_pPage->ShowText("", FALSE);
}

// Attachments belong to the item shown, so they go with it; index -1 makes TakeAttachment drop an
// answer that arrives for the earlier item.
void CDlgZarnetDataBrowse::SetCurrentItem(const InfoTitle* item) {
  m_pCurrent = item;
  m_attachments.clear();
  m_nAttachment = -1;
}

void CDlgZarnetDataBrowse::ClearTitles() {
  // The rows point into the titles: they go first.
  if (!m_rows.empty()) ClearRows();
  // The records were allocated as byte arrays, file records and titles alike, and must be freed as
  // such. m_pCurrent pointed at one of them and is therefore cleared below.
  for (INT_PTR i = m_titles.GetSize() - 1; i >= 0; --i) delete[] static_cast<BYTE*>(m_titles[i]);
  m_titles.RemoveAll();
  m_newsBodies.clear();
  m_pCurrent = nullptr;
}

// The tool buttons keep the base dialog's skin: they are reached by id, never subclassed again.
CWnd* CDlgZarnetDataBrowse::Tool(int index) {
  // The result is not null: a bad index or a missing button gives this shared object, which has no
  // window.
  static CWnd none;
  CWnd* button = index >= 0 && index < 4 ? GetDlgItem(kToolIds[index]) : nullptr;
  return button ? button : &none;
}

// The range check lets callers pass the -1 of SelectedRow or a stale index; both give null.
const void* CDlgZarnetDataBrowse::GetRowRecord(int row) const {
  return row >= 0 && row < (int)m_rows.size() ? m_rows[(size_t)row].record : nullptr;
}

int CDlgZarnetDataBrowse::AddRow(CString text, int image, void* record) {
  m_rows.push_back(TitleRow{record, std::move(text), image});
  return (int)m_rows.size() - 1;
}

// The list is virtual and holds just a count: rows added with AddRow appear after this call, when
// the list asks OnGetRowInfo for their text and image.
void CDlgZarnetDataBrowse::ShowRows() { m_list.SetItemCount((int)m_rows.size()); }

void CDlgZarnetDataBrowse::ClearRows() {
  // The list is emptied first, so that it does not count rows that m_rows no longer has.
  m_list.DeleteAllItems();
  m_rows.clear();
}

// The rows hold nothing the list must hand back one by one.
void CDlgZarnetDataBrowse::OnDeleteAllRows(NMHDR*, LRESULT* result) { *result = TRUE; }

void CDlgZarnetDataBrowse::OnGetRowInfo(NMHDR* header, LRESULT* result) {
  *result = 0;
  LVITEM& item = reinterpret_cast<NMLVDISPINFO*>(header)->item;
  if (item.iItem < 0 || item.iItem >= (int)m_rows.size()) return;
  const TitleRow& row = m_rows[(size_t)item.iItem];
  // The image belongs to the title column; the other columns answer -1 for none.
  if (item.mask & LVIF_IMAGE) item.iImage = item.iSubItem == 0 ? row.image : -1;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  CString text;
  if (item.iSubItem == 0) text = row.text;
  else if (m_titles.GetSize() > 0 && !m_bFileRecords && m_nListMode != -2) {
    // Author and source of page items; other lists have no further columns.
    const auto* p = static_cast<const InfoTitle*>(row.record);
    if (p && item.iSubItem == 1) text = CString(p->author, (int)strnlen(p->author, sizeof p->author));
    if (p && item.iSubItem == 2) text = CString(p->source, (int)strnlen(p->source, sizeof p->source));
  }
  // Leaves a byte for the ending zero: a text of 300 in a buffer of 260 is cut to 259.
  const int n = std::min(text.GetLength(), item.cchTextMax - 1);
  memcpy(item.pszText, (LPCSTR)text, (size_t)n);
  item.pszText[n] = 0;
}

int CDlgZarnetDataBrowse::SelectedRow() const {
  if (!m_list.m_hWnd) return -1;
  return m_list.GetNextItem(-1, LVNI_SELECTED);
}

// ---- news text from an address

struct CDlgZarnetDataBrowse::NewsFetch {
  CString address;
  CString text;  // written by the worker before it posts, read by the window after
};

// Runs on a detached thread that may outlive the dialog, so it works on the window handle and the
// shared record and must not touch members. It posts kNewsFetched after a failure too: until
// OnNewsFetched clears m_newsAddress, no further fetch can start.
void CDlgZarnetDataBrowse::FetchNewsThread(HWND window, std::shared_ptr<NewsFetch> fetch) {
  CString address = fetch->address;
  address.Trim();
  CString host, object = "/";
  int port = INTERNET_DEFAULT_HTTP_PORT;
  // After the scheme the rest is split at the first slash, then the host at its colon: "h:8080/n"
  // gives host h, port 8080 and object "/n", while "h" keeps the default port and "/". Another
  // scheme leaves the host empty, so nothing is requested.
  if (address.Left(7).CompareNoCase("http://") == 0) {
    const CString rest = address.Mid(7);
    const int slash = rest.Find('/');
    host = slash < 0 ? rest : rest.Left(slash);
    if (slash >= 0) object = rest.Mid(slash);
    if (const int colon = host.Find(':'); colon >= 0) {
      port = atoi(host.Mid(colon + 1));
      host = host.Left(colon);
    }
  }
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  if (!host.IsEmpty() && port > 0 && port <= 65535) {
    // Each handle is opened only if the one before it was, so a failure falls through to the
    // closing calls below.
    session = InternetOpen("HttpClient", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    connection = session ? InternetConnect(session, host, (WORD)port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0) : nullptr;
    request = connection ? HttpOpenRequest(connection, "GET", object, nullptr, nullptr, nullptr,
                                           INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE, 0)
                         : nullptr;
  }
  if (request && HttpSendRequest(request, nullptr, 0, nullptr, 0)) {
    DWORD status = 0, length = 0, size = sizeof(DWORD);
    HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    // The first query writes to size, so it is set again for the second.
    size = sizeof(DWORD);
    // Without a length, or with one beyond reason, the list stays empty.
    if (status == 200 && HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) &&
        length <= kMaxNewsBytes) {
      // The loop below reads until the announced length, an error or the end of the data; a body
      // cut short is still used up to its first zero byte.
      std::vector<char> body((size_t)length + 1, 0);
      DWORD received = 0;
      for (DWORD read = 0; received < length && InternetReadFile(request, body.data() + received, length - received, &read) && read > 0;)
        received += read;
      fetch->text = CString(body.data(), (int)strnlen(body.data(), received));
    }
  }
  if (request) InternetCloseHandle(request);
  if (connection) InternetCloseHandle(connection);
  if (session) InternetCloseHandle(session);
  // The window may be gone: the fetch record is shared, so nothing is left pointing at it.
  ::PostMessage(window, kNewsFetched, 0, 0);
}

// The address is cleared before ShowInfoList runs, which frees the way for the next fetch. After a
// failed fetch the text is empty, and so is the list.
LRESULT CDlgZarnetDataBrowse::OnNewsFetched(WPARAM, LPARAM) {
  std::shared_ptr<NewsFetch> fetch = std::move(m_pNewsFetch);
  m_newsAddress.Empty();
  if (!fetch) return 0;
  InfoListSource news;
  news.sourceName = fetch->address;
  news.sourceKey = fetch->text;
  news.mode = INFO_MODE_NEWS_TEXT;
  ShowInfoList(news);
  return 0;
}

// ---- filling

void CDlgZarnetDataBrowse::ShowInfoList(const InfoListSource& src) {
  // Replaces the list with the contents of src. The records are copied, so the caller may free its
  // own as soon as this returns, as DispatchToInfoBrowser does.
  if (!m_list.m_hWnd) return;
  if (src.mode == INFO_MODE_NEWS_ADDRESS) {
    // One fetch at a time: the address says one runs. The list is emptied meanwhile.
    if (!m_newsAddress.IsEmpty()) return;
    m_newsAddress = src.sourceName;
    m_pNewsFetch = std::make_shared<NewsFetch>();
    m_pNewsFetch->address = m_newsAddress;
    // The thread gets its own share of the record, which thus lives on if the window goes first.
    std::thread(FetchNewsThread, m_hWnd, m_pNewsFetch).detach();
  } else if (src.mode == INFO_MODE_NEWS_TEXT) {
    ShowNewsText(src.sourceKey);
    return;
  }
  const int given = src.titles ? (int)src.titles->GetSize() : 0;
  // An unchanged InfoTree list stays as it is, with its selection and page.
  if (src.treeFile.CompareNoCase("InfoTree.ini") == 0 && src.sourceFile == m_sourceFile &&
      src.sourceKey == m_sourceKey && m_list.GetItemCount() > 0 && src.mode != INFO_MODE_EMPTY &&
      (!src.titles || (given > 0 && src.titles->GetAt(given - 1) &&
                       Bounded(static_cast<const InfoTitle*>(src.titles->GetAt(given - 1))->szTitle, 64) ==
                           GetRowRecord(0) && Bounded(static_cast<const InfoTitle*>(GetRowRecord(0))->szTitle, 64))))
    return;
  SetCurrentItem(nullptr);
  ClearRows();
  ClearTitles();
  ClearPage();
  SetCaption("");
  m_nListMode = 1;
  if (src.mode != INFO_MODE_QUIET) m_list.SetFocus();
  // The empty mode ends here, with the list cleared and the source fields still those of the
  // previous list.
  if (src.mode == INFO_MODE_EMPTY) return;
  // The first record speaks for the whole list: kind 127 brings the author and source columns here
  // and the read marks in FillTitleRows.
  const BOOL multiPart =
      given > 0 && src.titles->GetAt(0) && static_cast<const InfoTitle*>(src.titles->GetAt(0))->byKind == 127;
  m_sourceName = src.sourceName;
  m_pSelect = src.select;
  m_sourceFile = src.sourceFile;
  m_sourceKey = src.sourceKey;
  m_treeFile = src.treeFile;
  m_nLevelColumn = 0;
  // Columns: the title, and author and source for page items.
  CHeaderCtrl* header = m_list.GetHeaderCtrl();
  if (header && header->GetItemCount() == 0) {
    m_sortDirections.RemoveAll();
    CRect client;
    GetClientRect(&client);
    m_list.InsertColumn(0, "标题列表" + m_headerSuffix, LVCFMT_LEFT, std::max(100, client.Width() - 30));
    m_sortDirections.Add(0);
  } else {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT;
    CString text = "标题列表" + m_headerSuffix;
    column.pszText = text.GetBuffer();
    m_list.SetColumn(0, &column);
    text.ReleaseBuffer();
  }
  while (m_list.GetHeaderCtrl()->GetItemCount() > 1) m_list.DeleteColumn(1);
  // One entry per column, changed together with the columns: OnColumnClick takes the last valid
  // column from this size.
  m_sortDirections.SetSize(1);
  if (multiPart) {
    m_list.InsertColumn(1, "作者", LVCFMT_LEFT, 96);
    m_list.InsertColumn(2, "来源", LVCFMT_LEFT, 96);
    m_sortDirections.Add(0);
    m_sortDirections.Add(0);
  }
  m_bHasStock = FALSE;
  CString title = src.windowTitle;
  if (src.stock) {
    // A stock that cannot be found ends the filling, with the list left empty and the window title
    // unchanged.
    CStockInfo* known = GetActivePageFrame() ? FindStockInfo(&src.stock->m_code, 0) : nullptr;
    if (!known) return;
    m_code = known->m_code;
    m_bHasStock = TRUE;
    if (title.IsEmpty()) title.Format("%s-信息地雷", (LPCSTR)GetStockNameText(known));
  }
  if (!title.IsEmpty()) SetWindowText(title);
  // Adding favourites and deleting start disabled; the branches below enable what suits their kind
  // of list.
  Tool(0)->EnableWindow(FALSE);
  Tool(2)->EnableWindow(FALSE);
  Tool(3)->EnableWindow(TRUE);
  BOOL storedTitles = FALSE;
  m_bFileRecords = FALSE;
  // The first source present wins: file records, then titles, then day groups. File records alone
  // set m_bFileRecords, which permits deleting and makes FillTitleRows leave the list unsorted.
  if (src.records && src.recordCount > 0) {
    m_bFileRecords = TRUE;
    Tool(2)->EnableWindow(TRUE);
    Tool(0)->EnableWindow(TRUE);
    const int count = std::min(src.recordCount, 100000);
    int chosen = -1;
    for (int i = 0; i < count; ++i) {
      const InfoFileRecord& record = src.records[i];
      CString text = FormatPackedDateTime(record.title.nDate, record.title.nTime ? record.title.nTime : -1);
      const CString name = Bounded(record.title.szTitle, 64);
      text = text.IsEmpty() ? name : text + "   " + name;
      // The whole file record is copied, but other methods read the same pointer as an InfoTitle;
      // this needs the title to be the record's first member.
      BYTE* copy = new BYTE[sizeof(InfoFileRecord)];
      memcpy(copy, &record, sizeof record);
      m_titles.Add(copy);
      const int row = AddRow(text, 1, copy);
      if (src.select == &record) chosen = row;
    }
    ShowRows();
    if (chosen >= 0) {
      m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.EnsureVisible(chosen, FALSE);
    }
  } else if (src.titles) {
    storedTitles = TRUE;
    BOOL noReselect = FALSE;
    // The pointer set here is the caller's and equals none of the copies, so FillTitleRows selects
    // the first sorted row unless the loop below finds a preselected record or src.select.
    if (m_sourceName.CompareNoCase(kSpecialList) == 0 && given > 0) {
      m_pSelect = src.titles->GetAt(0);
      noReselect = TRUE;
    }
    Tool(0)->EnableWindow(TRUE);
    m_bAutoSelect = 0;
    for (int i = 0; i < given; ++i) {
      const auto* record = static_cast<const InfoTitle*>(src.titles->GetAt(i));
      if (!record) continue;
      BYTE* copy = new BYTE[sizeof(InfoTitle)];
      memcpy(copy, record, sizeof(InfoTitle));
      m_titles.Add(copy);
      // The position counts in the caller's order, before sorting and with null entries included.
      if (g_nPreselect == i) {
        m_pSelect = copy;
        noReselect = FALSE;
      } else if (record == src.select) {
        m_pSelect = copy;
      }
    }
    g_nPreselect = -1;
    FillTitleRows(0, 1, noReselect);
    RecalcLayout();
  } else if (src.dayGroups) {
    std::vector<InfoDateGroup*> groups;
    for (POSITION pos = src.dayGroups->GetHeadPosition(); pos;)
      if (auto* group = static_cast<InfoDateGroup*>(src.dayGroups->GetNext(pos))) groups.push_back(group);
    // Newest day first; groups of the same date keep their order. The caller's list is rebuilt in
    // this order too, but the groups in it stay the caller's.
    std::stable_sort(groups.begin(), groups.end(), [](InfoDateGroup* a, InfoDateGroup* b) { return a->nDate > b->nDate; });
    src.dayGroups->RemoveAll();
    for (InfoDateGroup* group : groups) src.dayGroups->AddTail(group);
    Tool(0)->EnableWindow(TRUE);
    int chosen = -1;
    for (InfoDateGroup* group : groups) {
      for (INT_PTR i = 0; i < group->items.GetSize(); ++i) {
        const auto* record = static_cast<const InfoTitle*>(group->items[i]);
        if (!record) continue;
        CString text;
        if (group->nDate) text.Format("%04d年%02d月%02d日", group->nDate / 10000, group->nDate / 100 % 100, group->nDate % 100);
        // The time is packed as hhmmss: 93005 shows as 09:30:05, and 0 leaves the time out.
        if (record->nTime) {
          CString time;
          time.Format("%02d:%02d:%02d", record->nTime / 10000, record->nTime / 100 % 100, record->nTime % 100);
          text += time;
        }
        const CString name = Bounded(record->szTitle, 64);
        text = text.IsEmpty() ? name : text + "   " + name;
        BYTE* copy = new BYTE[sizeof(InfoTitle)];
        memcpy(copy, record, sizeof(InfoTitle));
        m_titles.Add(copy);
        const int row = AddRow(text, 0, copy);
        if (record == src.select) chosen = row;
      }
    }
    ShowRows();
    if (chosen >= 0) {
      m_list.SetItemState(chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_list.EnsureVisible(chosen, FALSE);
    }
  }
  // FillTitleRows has already selected a row for titles. Here the first row is selected when none
  // was asked for, and the change notice opens it.
  if (m_list.GetItemCount() > 0 && !storedTitles && SelectedRow() < 0) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(0, FALSE);
  }
  Invalidate();
}

// Each item is a 14-digit date and time, a semicolon, the title, a semicolon and the body, closed
// by the marker. The bodies are kept in memory and mode -2 makes OnOpenItem show them without a
// request.
void CDlgZarnetDataBrowse::ShowNewsText(const CString& textIn) {
  ClearRows();
  ClearTitles();
  m_nListMode = -2;
  CString text = textIn;
  constexpr LPCSTR kMarker = "<!--NewsEnd-->";
  const int markerLength = (int)strlen(kMarker);
  for (;;) {
    const int at = text.Find(kMarker);
    // Text after the last marker has no end and is dropped; a marker at the very start ends the
    // reading too.
    if (at <= 0) break;
    const CString item = text.Left(at);
    // Steps over the 14 characters of the marker and two more: a marker at 100 continues at 116,
    // or at the end of the text if that is nearer.
    text = text.Mid(std::min(text.GetLength(), at + markerLength + 2));
    // The row index addresses the body: the rows stop where it no longer fits the record's byte.
    if ((int)m_newsBodies.size() >= 255) break;
    const int first = item.Find(';');
    const int second = first >= 0 ? item.Find(';', first + 1) : -1;
    // An item without a full date or without both semicolons is skipped, and reading goes on with
    // the next one.
    if (first < 14 || second < 0) continue;
    const CString head = item.Left(14);
    const CString title = item.Mid(first + 1, second - first - 1);
    // The record starts zeroed and the title is copied one byte short of its field, so it keeps an
    // ending zero.
    auto* record = reinterpret_cast<InfoTitle*>(new BYTE[sizeof(InfoTitle)]());
    record->nDate = atoi(head.Left(8));
    record->nTime = atoi(head.Right(6));
    strncpy(record->szTitle, title, sizeof record->szTitle - 1);
    m_newsBodies.push_back(item.Mid(second + 1));
    m_titles.Add(record);
    CString row;
    row.Format("%04d年%02d月%02d日 %02d:%02d:%02d   %s", record->nDate / 10000, record->nDate / 100 % 100,
               record->nDate % 100, record->nTime / 10000, record->nTime / 100 % 100, record->nTime % 100,
               (LPCSTR)Bounded(record->szTitle, 64));
    // byFormat holds the row number here, not a format. Body and row are added together, so the
    // number finds the body in OnOpenItem.
    record->byFormat = (BYTE)AddRow(row, 0, record);
  }
  ShowRows();
  if (m_list.GetItemCount() > 0) {
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(0, FALSE);
  }
}

// Sorts the titles and rebuilds the rows from the same records, then selects one, which opens it.
// Direction 1 sorts descending, others ascending. A negative column, no titles or a list of file
// records changes nothing.
void CDlgZarnetDataBrowse::FillTitleRows(int column, int direction, BOOL noReselect) {
  if (column < 0 || m_titles.GetSize() == 0 || m_bFileRecords) return;
  // The wished selection serves one sorting. Without it the marked row is kept by its record,
  // which has to be read before the rows are cleared.
  const void* remembered = m_pSelect;
  m_pSelect = nullptr;
  if (!remembered && !noReselect) {
    const int mark = m_list.GetSelectionMark();
    if (mark >= 0) remembered = GetRowRecord(mark);
  }
  if (noReselect && !remembered) remembered = nullptr;
  const int count = (int)m_titles.GetSize();
  std::vector<TitleSortEntry> entries((size_t)count);
  // Each row's text is made once: it is the title column's key as well.
  CMapPtrToPtr textOf;
  textOf.InitHashTable((UINT)std::max(17, count + count / 4));
  // Sized once and not grown afterwards, because textOf holds the addresses of these strings.
  std::vector<CString> texts((size_t)count);
  for (int i = 0; i < count; ++i) {
    auto* p = static_cast<InfoTitle*>(m_titles[i]);
    texts[(size_t)i] = FormatInfoTitle(p);
    textOf.SetAt(p, &texts[(size_t)i]);
    CString key;
    if (column == 1) key = CString(p->author, 8);
    else if (column == 2) key = CString(p->source, 12);
    else if (column == 3) key = LookupCodeName(p->nLevel, StarLevelMap());
    else key = texts[(size_t)i];
    entries[(size_t)i].Set(p, key);
  }
  const BOOL multiPart = static_cast<InfoTitle*>(m_titles[0])->byKind == 127;
  RecordSortDesc desc{};
  DescribeTitleSort(desc, entries.data(), count);
  if (direction == 1) SortFixedRecordsDesc(&desc);
  else SortFixedRecords(&desc);
  // The rows go and the title array is emptied without freeing: the records live on in entries and
  // are added back in sorted order. ClearTitles here would destroy them.
  ClearRows();
  m_titles.RemoveAll();
  m_rows.reserve((size_t)count);
  const int today = Today();
  int row = 0;
  for (int i = 0; i < count; ++i) {
    InfoTitle* p = entries[(size_t)i].pTitle;
    void* found = nullptr;
    textOf.Lookup(p, found);
    CString& text = *static_cast<CString*>(found);
    int image = 0;
    if (multiPart) {
      if (i == 0) LoadReadMarks(m_readMarks, p->nService, CString());
      void* value = nullptr;
      // Adds 1 for read and 2 for an earlier day: unread today is 2, read on an earlier day 5. The
      // lookup has to come before AddRow, which moves the text away.
      image = 2 + (m_readMarks.Lookup(text, value) ? 1 : 0) + (p->nDate < today ? 2 : 0);
    }
    if (remembered && p == remembered) row = i;
    AddRow(std::move(text), image, p);
    m_titles.Add(p);
  }
  ShowRows();
  if (::GetFocus() != m_list.m_hWnd && IsWindowVisible()) m_list.SetFocus();
  if (m_list.GetItemCount() > 0) {
    m_bAutoSelect = 1;
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.EnsureVisible(row, FALSE);
  }
}

// Sorts in the stored direction, then flips it for the next click and resets the other columns. A
// fresh list is descending with 0 stored, so the first click on the title sorts ascending and the
// second descending again.
void CDlgZarnetDataBrowse::OnColumnClick(NMHDR* header, LRESULT* result) {
  auto* view = reinterpret_cast<NMLISTVIEW*>(header);
  const int last = (int)m_sortDirections.GetSize() - 1;
  if (last < 0) return;
  const int column = std::clamp(view->iSubItem, 0, last);
  FillTitleRows(column, m_sortDirections[column], FALSE);
  const BYTE next = m_sortDirections[column] ? 0 : 1;
  for (int i = 0; i <= last; ++i) m_sortDirections[i] = 0;
  m_sortDirections[column] = next;
  *result = 1;
}

void CDlgZarnetDataBrowse::OnRowChanged(NMHDR* header, LRESULT* result) {
  auto* view = reinterpret_cast<NMLISTVIEW*>(header);
  *result = 0;
  // Lets through just the step from unselected to selected; focus moves and deselection would
  // otherwise clear or reload the page.
  if (!(view->uChanged & LVIF_STATE) || !(view->uNewState & LVIS_SELECTED) || (view->uOldState & LVIS_SELECTED)) return;
  OnOpenItem(0x0203, (LPARAM)GetRowRecord(view->iItem));
}

void CDlgZarnetDataBrowse::OpenRow(int row) {
  if (row < 0 || row >= m_list.GetItemCount()) return;
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
    if (i != row) m_list.SetItemState(i, 0, LVIS_SELECTED);
  m_bAutoSelect = 0;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  // Opened explicitly as well, because selecting a row that is already selected raises no change
  // notice.
  OnOpenItem(0x0203, (LPARAM)GetRowRecord(row));
}

// ---- opening items and their answers

LRESULT CDlgZarnetDataBrowse::OnOpenItem(WPARAM wParam, LPARAM lParam) {
  if (wParam == 24) return 0;
  if (wParam == m_nTemplate) return m_nTemplate;
  // News bodies are already in memory, so they are shown without a request.
  if (m_nListMode == -2) {
    const auto* record = reinterpret_cast<const InfoTitle*>(lParam);
    if (record && record->byFormat < m_newsBodies.size()) {
      SetCaption("  " + Bounded(record->szTitle, 64));
      if (m_pPage) m_pPage->ShowText(m_newsBodies[record->byFormat], CViewInfo::IsHtmlText(m_newsBodies[record->byFormat]));
    }
    return 1;
  }
  // With the page visible, code 22 carries the number of an attachment instead of a record.
  if (wParam == 22 && m_bPageView) {
    RequestAttachment(0, (int)lParam);
    return 0;
  }
  ClearPage();
  const int row = SelectedRow();
  const auto* record = reinterpret_cast<const InfoTitle*>(lParam);
  // The record alone is not enough: the selected row supplies the image that tells its kind, so
  // the row must be selected before this is called.
  if (!record || row < 0) {
    SetCurrentItem(nullptr);
    return 0;
  }
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  if (!m_list.GetItem(&item)) {
    SetCurrentItem(nullptr);
    return 0;
  }
  // The list's own source is the starting point; a row from an item file replaces it with the link
  // and stock stored in the record, where market type 0 means no stock.
  CString name = m_sourceName, file = m_sourceFile, key = m_sourceKey, tree = m_treeFile;
  CodeInfo code = m_code;
  BOOL hasCode = m_bHasStock;
  if (item.iImage == 1) {
    const auto* fileRecord = reinterpret_cast<const InfoFileRecord*>(record);
    ParseInfoLink(Bounded(fileRecord->szLink, sizeof fileRecord->szLink), name, file, key, tree);
    code = fileRecord->code;
    hasCode = code.wMarketType != 0;
    SetCurrentItem(nullptr);
    // An item file's page record still shows its page and attachments.
    if (InfoTitleOps::IsHtmlPage(record) || record->nIndex != 0) SetCurrentItem(record);
  } else {
    SetCurrentItem(nullptr);
    // Plain items leave m_pCurrent null, so TakeItemText expects no attachment records and
    // RequestAttachment does nothing.
    if (InfoTitleOps::IsHtmlPage(record) || record->nIndex != 0) SetCurrentItem(record);
    if (record->byKind == 127) MarkRead(record, row);
  }
  SetCaption("  " + Bounded(record->szTitle, 64));
  // Kept for RequestAttachment, which must name the same source and stock as the text did, even if
  // the list has changed its own since.
  m_requestLink[0] = name;
  m_requestLink[1] = file;
  m_requestLink[2] = key;
  m_requestLink[3] = tree;
  m_requestCode = code;
  m_bRequestCode = hasCode;
  const BYTE serial = (BYTE)NextRequestSerial(0);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(hasCode ? &code : nullptr, serial, &length, INFO_TEXT, name, GetRequesterId(this),
                                  AsInfoItem(record), file, key, tree);
  SendInfoRequest(packet, length, LINK_ALSO_LOCAL);
  return 0;
}

void CDlgZarnetDataBrowse::MarkRead(const InfoTitle* record, int row) {
  // Must be the text FillTitleRows looks up, or the row would come back as unread. The map is
  // checked first, so opening an item again does not touch the file.
  const CString key = FormatInfoTitle(record);
  void* value = nullptr;
  if (m_readMarks.Lookup(key, value)) return;
  MarkItemRead(key, record->nService, CString());
  m_readMarks.SetAt(key, (void*)(INT_PTR)record->nService);
  if (row >= 0 && row < (int)m_rows.size()) {
    // The same images as in FillTitleRows. The list is virtual, so changing the row and redrawing
    // it is enough.
    m_rows[(size_t)row].image = record->nDate < Today() ? 5 : 3;
    m_list.RedrawItems(row, row);
  }
}

LRESULT CDlgZarnetDataBrowse::OnCommData(WPARAM, LPARAM lParam) {
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice || !notice->pData || notice->nReceived < (int)sizeof(RequestHead)) return 0;
  RequestHead head;
  memcpy(&head, notice->pData, sizeof head);
  // 0 tells the sender that the answer is another requester's; 1 means it was ours, even if it is
  // dropped below as incomplete or outdated.
  if (head.dwRequester != FindRequesterId(this)) return 0;
  // Requests took their serial from the same call with 0, so it has to leave the counter where it
  // is for an answer to match. An answer to an earlier request fails the test and cannot overwrite
  // a newer page.
  if (notice->nStage != 4 || head.bySerial != (BYTE)NextRequestSerial(0)) return 1;
  int length = 0;
  const BYTE* body = InfoAnswerBody(notice->pData, notice->nReceived, &length);
  if (!body) {
    LogFault(__LINE__, "有错误的内存块");
    return 1;
  }
  if (head.wType == INFO_ATTACHMENT) {
    TakeAttachment(body, length);
    return 1;
  }
  if (head.wType == INFO_TEXT && m_pPage) TakeItemText(body, length);
  return 1;
}

void CDlgZarnetDataBrowse::TakeItemText(const BYTE* body, int length) {
  // The attachment trailer: one record per attachment after the text, as many as the item names.
  int named = 0;
  if (m_pCurrent) named = m_pCurrent->nIndex != 0 ? m_pCurrent->nParts[0] : InfoTitleOps::CountParts(m_pCurrent);
  // The count named by the item is cut to what the answer can hold: with three named and room for
  // two records, two are read, and the text length cannot fall below zero.
  named = std::clamp(named, 0, std::min(INFO_MAX_ATTACHMENTS, length / (int)sizeof(InfoAttachRecord)));
  const int textLength = length - named * (int)sizeof(InfoAttachRecord);
  m_attachments.clear();
  for (int i = 0; i < named; ++i) {
    InfoAttachRecord entry;
    memcpy(&entry, body + textLength + i * sizeof(InfoAttachRecord), sizeof entry);
    entry.szName[sizeof entry.szName - 1] = 0;
    m_attachments.push_back(entry);
  }
  const CString text(reinterpret_cast<const char*>(body), (int)strnlen(reinterpret_cast<const char*>(body), textLength));
  // With the page hidden the text has nowhere to go, so the first attachment is requested instead.
  if (!m_bPageView) {
    RequestAttachment(0, 0);
    return;
  }
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED);
  if (row < 0) return;
  const auto* record = static_cast<const InfoTitle*>(GetRowRecord(row));
  if (record && InfoTitleOps::IsHtmlPage(record)) {
    // Each page goes to a file of its own; the file of the page before it is removed.
    CString name;
    name.Format(InfoTitleOps::IsMht(record) ? "%d.mht" : "%d.htm", g_nPageFile++);
    const CString path = GetSpecialPath(SF_HTML) + name;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
    file.Write((LPCSTR)text, (UINT)text.GetLength());
    // Closed before the page opens it; the earlier page's file is deleted once the new one is
    // written.
    file.Close();
    if (!m_lastPageFile.IsEmpty()) ::DeleteFile(m_lastPageFile);
    m_lastPageFile = path;
    m_pPage->OpenFile(path);
  } else {
    m_pPage->ShowText(text, CViewInfo::IsHtmlText(text));
  }
}

// For an item with nIndex the number counts from 1, and 0 also means the first; for the others it
// is a position from 0 in nParts. A number beyond the attachments received with the text sends
// nothing and gives 0.
int CDlgZarnetDataBrowse::RequestAttachment(int, int number) {
  m_nAttachment = number;
  if (!m_pCurrent) return 0;
  InfoTitle copy;
  // The request carries the attachment's path in szPath, so a copy is changed and the title in the
  // list stays intact.
  memcpy(&copy, m_pCurrent, sizeof copy);
  CString folder = Bounded(copy.szPath, sizeof copy.szPath);
  // Keeps the path up to its last separator: "a\b\c.htm" gives "a\b\". Without a separator the
  // position is -1 and the folder becomes empty.
  folder = folder.Left(std::max(folder.ReverseFind('\\'), folder.ReverseFind('/')) + 1);
  memset(copy.szPath, 0, sizeof copy.szPath);
  CString part;
  int index = 0;
  if (copy.nIndex != 0) {
    index = number > 0 ? number - 1 : 0;
    if (index >= (int)m_attachments.size()) return 0;
    // The number is padded to three places with blanks, which then become zeros: nIndex 7 and the
    // first attachment give "7  1" and so "7001".
    part.Format("%d%3d", copy.nIndex, index + 1);
    part.Replace(' ', '0');
    part = part.Left(79);
  } else {
    index = number;
    if (index < 0 || index >= InfoTitleOps::CountParts(&copy) || index >= (int)m_attachments.size()) return 0;
    part.Format("%s%i", (LPCSTR)folder, copy.nParts[index]);
  }
  // Now the position from 0, whichever way the caller counted; TakeAttachment looks up the file
  // name with it.
  m_nAttachment = index;
  strncpy(copy.szPath, part, sizeof copy.szPath - 1);
  const BYTE serial = (BYTE)NextRequestSerial(0);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(m_bRequestCode ? &m_requestCode : nullptr, serial, &length, INFO_ATTACHMENT,
                                  m_requestLink[0], GetRequesterId(this), AsInfoItem(&copy), m_requestLink[1],
                                  m_requestLink[2], m_requestLink[3]);
  return SendInfoRequest(packet, length, 0) ? 1 : 0;
}

void CDlgZarnetDataBrowse::TakeAttachment(const BYTE* body, int length) {
  if (m_nAttachment < 0 || m_nAttachment >= (int)m_attachments.size()) return;
  // Downloaded files are never opened here: the user saves them where they choose.
  CString name = m_attachments[(size_t)m_nAttachment].szName;
  // The name comes with the answer, so any folder in it is cut off and the rest made fit for a
  // file name.
  name = name.Mid(std::max(name.ReverseFind('\\'), name.ReverseFind('/')) + 1);
  SanitizeFileName(name);
  m_lastAttachment = name;
  m_attachmentData.SetSize(length);
  if (length > 0) memcpy(m_attachmentData.GetData(), body, (size_t)length);
  // In quiet mode the name and data just stored are the whole result; no dialog opens.
  if (m_bQuietAttachments) return;
  CTevFileDialogBase dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "所有文件 (*.*)|*.*||", this);
  if (dialog.DoModal() != IDOK) return;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  file.Write(body, (UINT)length);
}

LRESULT CDlgZarnetDataBrowse::OnClickUrl(WPARAM, LPARAM lParam) {
  if (!lParam) return 1;
  CString url = reinterpret_cast<LPCSTR>(lParam);
  // Upper case makes the keyword match in any spelling. The text is cut to start at the keyword,
  // so "page?zarnetattatch&2" splits into the keyword and "2", and attachment 2 is requested.
  url.MakeUpper();
  for (LPCSTR keyword : {"ZARNETATTATCH", "ZARNETRESERVATION"}) {
    const int at = url.Find(keyword);
    if (at < 0) continue;
    CStringArray fields;
    SplitStringByText(url.Mid(at), "&", fields);
    if (fields.GetSize() < 2) return 0;
    // Reservations belong to the broker's information service, which this terminal does not have.
    if (strcmp(keyword, "ZARNETATTATCH") == 0) RequestAttachment(0, atoi(fields[1]));
    return 1;
  }
  return 1;
}

// ---- the tool buttons: favourites, saving, deleting and search

void CDlgZarnetDataBrowse::OnToolCommand(UINT id) {
  // Searching needs no selected row, so it comes before that test.
  if (id == ID_BROWSE_SEARCH) {
    OpenInfoSearch(this);
    return;
  }
  const int mark = SelectedRow();
  if (mark < 0 || !GetRowRecord(mark)) return;
  if (id == ID_BROWSE_ADD_FAVORITE) {
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
      AddToFavorites(row);
  } else if (id == ID_BROWSE_SAVE_AS) {
    SaveItemAs(static_cast<const InfoTitle*>(GetRowRecord(mark)));
  } else if (id == ID_BROWSE_CLEAR && m_bFileRecords) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "删除选中");
    menu.AppendMenu(MF_STRING, 2, "删除所有数据");
    CPoint cursor;
    ::GetCursorPos(&cursor);
    // Gives the number of the chosen entry, or 0 when the menu is dismissed, which DeleteFileRows
    // ignores.
    const int choice = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    DeleteFileRows(choice);
  }
}

// Choice 1 deletes the selected records, 2 empties the file after asking; 1 is returned when
// something was done. The file is changed before the list, so a failed write or replacement leaves
// the rows as they were.
int CDlgZarnetDataBrowse::DeleteFileRows(int choice) {
  if (!m_bFileRecords || m_sourceFile.IsEmpty()) return 0;
  if (choice == 1 && m_list.GetItemCount() > 0) {
    // The kept records go to a new file that replaces the old one whole.
    const CString temporary = m_sourceFile + ".new";
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return 0;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      if (!(m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
        file.Write(GetRowRecord(row), sizeof(InfoFileRecord));
    file.Close();
    if (!::MoveFileEx(temporary, m_sourceFile, MOVEFILE_REPLACE_EXISTING)) {
      ::DeleteFile(temporary);
      return 0;
    }
    // From the last row up, so that a removal does not shift rows still to be looked at. List and
    // m_rows lose the same index; the record itself stays in m_titles until ClearTitles frees it.
    for (int row = m_list.GetItemCount() - 1; row >= 0; --row)
      if (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
        m_list.DeleteItem(row);
        m_rows.erase(m_rows.begin() + row);
      }
    ClearPage();
    SetCaption("");
    const int focus = m_list.GetNextItem(-1, LVNI_FOCUSED);
    // Selecting the focused row opens it, which fills the page just cleared.
    if (focus >= 0) m_list.SetItemState(focus, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return 1;
  }
  if (choice == 2) {
    if (AfxMessageBox("是否清空所有数据?", MB_YESNO | MB_DEFBUTTON2) != IDYES) return 0;
    RemoveInfoFile(m_sourceFile, TRUE);
    ClearRows();
    ClearPage();
    SetCaption("");
    return 1;
  }
  return 0;
}

void CDlgZarnetDataBrowse::AddToFavorites(int row) {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  if (!m_list.GetItem(&item) || !GetRowRecord(row)) return;
  const auto* record = static_cast<const InfoTitle*>(GetRowRecord(row));
  CString name = m_sourceName, file = m_sourceFile, key = m_sourceKey, tree = m_treeFile;
  CodeInfo code = m_code;
  const CodeInfo* codeOf = m_bHasStock ? &code : nullptr;
  // A record from an item file brings its own link and stock, which replace those of the list, so
  // the favourite leads back to the original source.
  if (item.iImage == 1) {
    const auto* fileRecord = reinterpret_cast<const InfoFileRecord*>(record);
    code = fileRecord->code;
    codeOf = &code;
    ParseInfoLink(Bounded(fileRecord->szLink, sizeof fileRecord->szLink), name, file, key, tree);
  }
  AppendInfoItem(AsInfoItem(record), codeOf, name, file, key, tree, GetFavoritesFile());
  AfxMessageBox("成功加入资讯收藏夹!", MB_OK);
}

void CDlgZarnetDataBrowse::SaveItemAs(const InfoTitle* record) {
  if (!record || !m_pPage) return;
  CString name = Bounded(record->szTitle, 64);
  SanitizeFileName(name);
  CTevFileDialogBase dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  BOOL html = FALSE;
  // What is saved is the page as shown now; the record gives just the suggested name. Whether the
  // page is HTML decides between ".htm" and ".txt".
  const CString text = m_pPage->GetPageText(&html);
  CFile file;
  if (!file.Open(dialog.GetPathName() + (html ? ".htm" : ".txt"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
    return;
  file.Write((LPCSTR)text, (UINT)text.GetLength());
}

BOOL CDlgZarnetDataBrowse::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F12) {
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendMessage(WM_COMMAND, 28912, 0);
    // F12 is consumed even when there is no active frame to receive the command.
    return TRUE;
  }
  return CTevBaseDialog::PreTranslateMessage(msg);
}

// ---- the page frame's list answers

BOOL DispatchToInfoBrowser(CommNotice* notice, WPARAM flag) {
  // TRUE means the answer has been dealt with here. Pushed prompts are tried first, then the
  // browser window's own text and attachment answers, then lists.
  if (TakePushedPrompt(notice)) return TRUE;
  if (!notice || !notice->pData || notice->nReceived < (int)sizeof(InfoRequest) || notice->nStage != 4) return FALSE;
  RequestHead head;
  memcpy(&head, notice->pData, sizeof head);
  CDlgZarnetDataBrowse* browser = GetInfoBrowser();
  // Sent rather than posted, so the notice is still valid while OnCommData reads it.
  if (browser && ::IsWindow(browser->m_hWnd) && head.dwRequester == FindRequesterId(browser) &&
      head.wType != INFO_LIST && head.wType != INFO_SECRET_LIST)
    return browser->SendMessage(g_nMsgTevCommData, flag, (LPARAM)notice) != 0;
  if (head.wType != INFO_LIST && head.wType != INFO_SECRET_LIST) return FALSE;
  // A special-information list of a menu, a tree or a browser's own poll: a browser form of a page
  // shows its own poll's list itself.
  CQvChildFrame* frame = GetActivePageFrame();
  CDlgZarnetDataBrowse* form = nullptr;
  for (CDlgZarnetDataBrowse* candidate : PageForms())
    if (::IsWindow(candidate->m_hWnd) && head.dwRequester == FindRequesterId(candidate)) form = candidate;
  // Lists are accepted for a page's form, the browser window or the active frame, all told by
  // requester id; others are left to the caller.
  const BOOL ours = form || (browser && head.dwRequester == FindRequesterId(browser)) ||
                    (frame && head.dwRequester == frame->GetRequesterId());
  if (!ours) return FALSE;
  CString name, file, key, tree;
  ParseInfoLink(Bounded(reinterpret_cast<const char*>(notice->pData) + INFO_ANSWER_LINK_AT, 128), name, file, key, tree);
  // The link in the answer names its source; a list that is not special information is left to the
  // caller.
  if (name.CompareNoCase(kSpecialList) != 0) return FALSE;
  CPtrArray items;
  if (!ParseInfoListAnswer(INFO_KIND_SPECIAL, 4, notice->pData, notice->nReceived, &items, nullptr, FALSE)) return FALSE;
  InfoListSource list;
  list.sourceName = name;
  list.titles = &items;
  list.windowTitle = key;
  list.sourceFile = file;
  list.sourceKey = key;
  list.treeFile = tree;
  list.mode = INFO_MODE_SHOW;
  if (form) form->ShowInfoList(list);
  else ShowInfoBrowserDialog(AfxGetMainWnd(), list);
  // ShowInfoList has copied what it shows, so the parsed items can be freed here.
  FreeInfoItems(items);
  return TRUE;
}
