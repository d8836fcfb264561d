/*
 * Lets the user read, delete and export the entries of a saved item file, with a title list above
 * and a page view below. ShowItemFile loads the file into rows whose item data point to record
 * buffers owned by m_records. Opening a row sends a request for its text, and OnCommData puts the
 * matching answer on the page. A row's image number tells which of two record layouts its buffer
 * has: 0 for a bare InfoItem, 1 for an InfoItemRecord. m_strItemFile must be set before the window
 * is created, because OnInitDialog loads it.
 */
#include "info/browse/DlgInfoManage.h"

#include <algorithm>
#include <new>

#include "info/browse/InfoText.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/InfoRequests.h"
#include "foundation/PackedDate.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "info/browse/ViewTrees.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewInfo.h"
#include "uikit/TevFileDialogBase.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"

namespace {

constexpr UINT kManageListActivity = WM_USER + 10;
constexpr UINT kManageSplitterMove = WM_USER + 1001;
constexpr int kTitleSize = (int)sizeof(InfoItem);         // 256
constexpr int kItemSize = (int)sizeof(InfoItemRecord);    // 520
constexpr int kHeadSize = 16;
// The height left below the list for buttons and page; the width of a button is derived from it
// too.
constexpr int kPageBand = 128;
// Item files are the user's lists: a file past this size is not one.
constexpr ULONGLONG kMaxItemFile = 64u << 20;

void LogManageError(int line, LPCSTR text) { WriteErrorReport("Corvanex", ".\\DlgInfoManage", line, text); }


// The order must match the command ids, since button i gets ID_MANAGE_DELETE + i.
const char* const kButtonTexts[] = {"删除数据", "全删", "另存为"};

}  // namespace

void RegisterInfoManageTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_MANAGE))) return;
  static const platform::DialogItem items[] = {
      {"SysListView32", IDC_INFO_MANAGE_LIST, 0, 0, 284, 240,
       LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP, ""},
  };
  static const platform::DialogTemplate templates[] = {
      {IDD_INFO_MANAGE, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT, 0, 0, 302, 266, "信息维护",
       items, (int)std::size(items), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

IMPLEMENT_DYNAMIC(CDlgInfoManage, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgInfoManage, CTevBaseDialog)
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(kManageSplitterMove, OnSplitterMove)
  ON_MESSAGE(kManageListActivity, OnOpenItem)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_COMMAND_RANGE(ID_MANAGE_DELETE, ID_MANAGE_SAVE_AS, OnToolCommand)
END_MESSAGE_MAP()

CDlgInfoManage::CDlgInfoManage(CWnd* parent) : CTevBaseDialog(IDD_INFO_MANAGE, parent) {
  RegisterInfoManageTemplate();
  // Paired with the calls in the destructor, so that answers are not sent to an object that has
  // gone.
  RegisterCommDataWindow(this);
}

CDlgInfoManage::~CDlgInfoManage() {
  ClearRecords();
  UnregisterCommDataWindow(this);
  ReleaseRequesterId(this);
}

void CDlgInfoManage::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_TevControl(pDX, IDC_INFO_MANAGE_LIST, m_list);
}

// The rows point to these same buffers, so the list must be emptied first or not be used
// afterwards.
void CDlgInfoManage::ClearRecords() {
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete[] static_cast<BYTE*>(m_records[i]);
  m_records.RemoveAll();
}

BOOL CDlgInfoManage::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  ModifyStyle(0, WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
  if (::IsWindow(m_list.m_hWnd)) {
    m_list.SetListKind(21);
    m_list.ModifyStyle(0, LVS_SHOWSELALWAYS);
  }
  m_pPage = new CViewInfo;
  if (!m_pPage->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 256, nullptr)) {
    m_pPage = nullptr;
    return FALSE;
  }
  for (int i = 0; i < 3; ++i)
    if (!m_buttons[i].Create(kButtonTexts[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                             ID_MANAGE_DELETE + i))
      return FALSE;
  // The tracker is given its windows once they exist, and the layout is done before the rows are
  // loaded.
  m_tracker.m_pOwner = this;
  m_tracker.SetOwner(&m_list);
  m_tracker.SetTarget(m_pPage);
  RecalcLayout();
  ShowItemFile(m_strItemFile);
  return TRUE;
}

void CDlgInfoManage::RecalcLayout() {
  // Size messages arrive during creation, before the page exists.
  if (!m_pPage || !::IsWindow(m_pPage->m_hWnd)) return;
  CClientDC dc(this);
  dc.SelectStockObject(DEFAULT_GUI_FONT);
  const int h = dc.GetTextExtent("A").cy + 6;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), height = client.Height();
  CRect list;
  m_list.GetWindowRect(&list);
  ScreenToClient(&list);
  // Leaves 128 pixels below the list unless the user has stretched it further. In a client area
  // 600 high, a list of 300 grows to 472, while one of 500 keeps its height.
  const int y = std::max(height - kPageBand, list.Height());
  m_list.MoveWindow(list.left, list.top, w, y);
  m_list.ShowWindow(SW_SHOW);
  // 128 / 3 + 8 gives 50, so the three buttons take the rightmost 150 pixels.
  const int buttonWidth = kPageBand / 3 + 8;
  for (int i = 0; i < 3; ++i)
    if (::IsWindow(m_buttons[i].m_hWnd)) m_buttons[i].MoveWindow(w - 3 * buttonWidth + i * buttonWidth, y, buttonWidth, h + 3);
  // Without room below the buttons the page keeps its old place instead of getting a negative
  // height.
  if (height - y - h - 3 > 0) m_pPage->MoveWindow(0, y + h + 3, w, height - y - h - 3);
  if (m_list.GetHeaderCtrl() && m_list.GetHeaderCtrl()->GetItemCount() > 0) m_list.SetColumnWidth(0, std::max(0, w - 20));
}

void CDlgInfoManage::OnSize(UINT type, int cx, int cy) {
  CTevBaseDialog::OnSize(type, cx, cy);
  RecalcLayout();
}

void CDlgInfoManage::OnMouseMove(UINT flags, CPoint point) {
  m_tracker.OnMouseMove(flags, point);
  CTevBaseDialog::OnMouseMove(flags, point);
}
void CDlgInfoManage::OnLButtonDown(UINT flags, CPoint point) {
  m_tracker.OnLButtonDown(flags, point);
  CTevBaseDialog::OnLButtonDown(flags, point);
}
void CDlgInfoManage::OnLButtonUp(UINT flags, CPoint point) {
  m_tracker.OnLButtonUp(flags, point);
  CTevBaseDialog::OnLButtonUp(flags, point);
}

// Moves list, page and buttons by the same distance, so that they stay joined; lParam holds the
// distance, and a nonzero wParam means sideways.
LRESULT CDlgInfoManage::OnSplitterMove(WPARAM wParam, LPARAM lParam) {
  if (!m_pPage || !::IsWindow(m_list.m_hWnd)) return 0;
  const int delta = (int)lParam;
  const BOOL sideways = wParam != 0;
  m_tracker.StretchWindow(&m_list, delta, 1, sideways);
  m_tracker.StretchWindow(m_pPage, delta, 0, sideways);
  for (CButton& button : m_buttons) m_tracker.StretchWindow(&button, delta, 2, sideways);
  Invalidate();
  return 0;
}

// Has two ways to return data. A file of 520-byte records comes back as one block that the caller
// must delete[]. A file of 256-byte titles gives null and adds one buffer per title to `titles`,
// which the caller then owns. Null with a count of 0 means that nothing was read.
BYTE* CDlgInfoManage::ReadItemFile(LPCSTR path, int* count, CPtrArray* titles) {
  *count = 0;
  if (!path || !*path) return nullptr;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return nullptr;
  const ULONGLONG length = file.GetLength();
  if (length == 0) {
    // The file has to be closed before the deletion, since Windows does not delete it while this
    // handle is open.
    file.Close();
    ::DeleteFileA(path);
    return nullptr;
  }
  if (length > kMaxItemFile) return nullptr;
  // Tested first, so it wins when a length fits both layouts: 16640 bytes are read as 32 records,
  // not as 65 titles.
  if (length % kItemSize == 0) {
    const int n = (int)(length / kItemSize);
    BYTE* block = new (std::nothrow) BYTE[length];
    // A short read discards the whole block, so half-filled records never reach the list.
    if (!block || file.Read(block, (UINT)length) != length) {
      delete[] block;
      return nullptr;
    }
    *count = n;
    return block;
  }
  int n = 0;
  ULONGLONG start = 0;
  if (length % kTitleSize == 0) {
    n = (int)(length / kTitleSize);
  } else if (length > kHeadSize && (length - kHeadSize) % kTitleSize == 0) {
    n = (int)((length - kHeadSize) / kTitleSize);
    start = kHeadSize;
  } else {
    return nullptr;
  }
  file.Seek((LONGLONG)start, CFile::begin);
  for (int i = 0; i < n; ++i) {
    BYTE* title = new (std::nothrow) BYTE[kTitleSize];
    if (!title) break;
    if (file.Read(title, kTitleSize) != (UINT)kTitleSize) {
      delete[] title;
      break;
    }
    // Without an array to take them, the titles are only counted.
    if (titles) titles->Add(title); else delete[] title;
    ++*count;
  }
  return nullptr;
}

void CDlgInfoManage::ShowItemFile(LPCSTR path) {
  m_list.DeleteAllItems();
  m_list.SetFocus();
  CHeaderCtrl* header = m_list.GetHeaderCtrl();
  if (!header || header->GetItemCount() == 0) {
    CRect client;
    GetClientRect(&client);
    m_list.InsertColumn(0, "标题列表", LVCFMT_LEFT, std::max(0, client.Width() - 20));
    if (!path || !*path) return;
    ShowPageText("");
    ClearRecords();
    int count = 0;
    CPtrArray titles;
    BYTE* items = ReadItemFile(path, &count, &titles);
    if (items) {
      for (int i = 0; i < count; ++i) {
        const auto* record = reinterpret_cast<const InfoItemRecord*>(items + (size_t)i * kItemSize);
        CString text = FormatPackedDateText(record->item.nDate, record->item.nKey2);
        const CString title = FieldText(record->item.szTitle, sizeof record->item.szTitle);
        text = text.IsEmpty() ? title : text + "   " + title;
        // Image 1 marks a row whose buffer is an InfoItemRecord. OnOpenItem and OnToolCommand rely
        // on it to choose the layout and size.
        const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_list.GetItemCount(), text, 0, 0, 1, 0);
        if (row < 0) {
          LogManageError(225, "插入失败");
          break;
        }
        // Each row gets its own copy, because the block is freed after the loop.
        BYTE* copy = new (std::nothrow) BYTE[kItemSize];
        if (!copy) {
          LogManageError(233, "malloc memory fail");
          break;
        }
        memcpy(copy, record, kItemSize);
        m_records.Add(copy);
        m_list.SetItemData(row, (DWORD_PTR)copy);
      }
      delete[] items;
    } else {
      ShowTitleRecords(titles);
    }
  }
  if (m_list.GetItemCount() > 0) {
    m_list.EnsureVisible(0, FALSE);
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The selection mark is set as well as the selection, because GetItemImage and the tool
    // buttons go by the mark.
    m_list.SetSelectionMark(0);
  }
}

// Takes over the title buffers: they pass to m_records and the caller's array is left empty. Null
// entries are dropped.
void CDlgInfoManage::ShowTitleRecords(CPtrArray& titles) {
  std::vector<BYTE*> order;
  for (INT_PTR i = 0; i < titles.GetSize(); ++i)
    if (titles[i]) order.push_back(static_cast<BYTE*>(titles[i]));
  std::stable_sort(order.begin(), order.end(), [](const BYTE* a, const BYTE* b) {
    const auto* x = reinterpret_cast<const InfoItem*>(a);
    const auto* y = reinterpret_cast<const InfoItem*>(b);
    // Newest first. Date and time are joined into one number, so 20240105 and 93000 give
    // 20240105093000. That is too large for an int, but a double holds it exactly.
    return (double)x->nDate * 1000000 + x->nKey2 > (double)y->nDate * 1000000 + y->nKey2;
  });
  titles.RemoveAll();
  for (BYTE* title : order) {
    titles.Add(title);
    const auto* item = reinterpret_cast<const InfoItem*>(title);
    CString text;
    if (item->nDate) text.Format("%04d年%02d月%02d日", item->nDate / 10000, item->nDate / 100 % 100, item->nDate % 100);
    if (item->nKey2) {
      CString clock;
      // The time is packed as decimal digits: 93005 shows as 09:30:05. A zero date or time is left
      // out of the text.
      clock.Format("%02d:%02d:%02d", item->nKey2 / 10000, item->nKey2 / 100 % 100, item->nKey2 % 100);
      text += clock;
    }
    const CString name = FieldText(item->szTitle, sizeof item->szTitle);
    text = text.IsEmpty() ? name : text + "   " + name;
    const int row = m_list.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_list.GetItemCount(), text, 0, 0, 0, 0);
    // The list owns the copy from here on, row or not.
    m_records.Add(title);
    if (row >= 0) m_list.SetItemData(row, (DWORD_PTR)title);
  }
  titles.RemoveAll();
}

// Row -1 stands for the row at the selection mark. On FALSE the image is left as it was.
BOOL CDlgInfoManage::GetItemImage(int row, int* image) {
  if (row == -1) row = m_list.GetSelectionMark();
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  if (row < 0 || !m_list.GetItem(&item)) return FALSE;
  *image = item.iImage;
  return TRUE;
}

void CDlgInfoManage::ShowPageText(LPCSTR text) {
  // A copy is kept for SaveItemAs, which falls back on it when there is no page view.
  m_strShown = text ? text : "";
  if (m_pPage && ::IsWindow(m_pPage->m_hWnd)) m_pPage->ShowInfoPage(m_strShown, -1, nullptr);
}

LRESULT CDlgInfoManage::OnOpenItem(WPARAM, LPARAM lParam) {
  // The old text is cleared first, so it does not stand under a new title while the answer is
  // awaited or if none comes.
  ShowPageText("");
  if (!lParam) return 0;
  int image = 0;
  if (!GetItemImage(-1, &image)) return 0;
  CString name, file = m_strSourceFile, key = m_strSourceKey, tree = m_strTreeFile;
  CodeInfo code{};
  // A full record carries its own link, from which name, file, key and tree are taken. A bare
  // title has none and uses the source members of the dialog.
  if (image != 0) {
    const auto* record = reinterpret_cast<const InfoItemRecord*>(lParam);
    ParseInfoLink(FieldText(record->szLink, sizeof record->szLink), name, file, key, tree);
    code = record->code;
  }
  // Takes a new serial for this request. OnCommData compares answers with the current serial, so a
  // late answer to an earlier row is not shown.
  m_nSerial = (BYTE)NextRequestSerial(1);
  WORD length = 0;
  BYTE* packet = BuildInfoRequest(&code, (BYTE)m_nSerial, &length, 0x503, name, GetRequesterId(this),
                                  reinterpret_cast<const InfoItem*>(lParam), file, key, tree);
  if (packet && length > 0)
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequestOnLink(packet, length, 1, 1);
  delete[] packet;
  return 0;
}

// Reads an answer with a 420-byte head: serial at byte 2, requester at 4, text length at 416, then
// the text. Short, unfinished or foreign answers return 0 and change nothing.
LRESULT CDlgInfoManage::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || !notice->pData || notice->nStage != 4 || notice->nReceived < 420) return 0;
  const BYTE* data = notice->pData;
  DWORD requester = 0;
  memcpy(&requester, data + 4, 4);
  if (data[2] != (BYTE)NextRequestSerial(0) || requester != GetRequesterId(this)) return 0;
  WORD type = 0;
  memcpy(&type, data, 2);
  if (type == 0x503 && m_pPage) {
    int length = 0;
    memcpy(&length, data + 416, 4);
    // The body's length comes from the server: it must lie inside what arrived.
    length = std::clamp(length, 0, notice->nReceived - 420);
    // The length is already limited: if 500 bytes arrived and the head claims 1000, 80 bytes are
    // shown.
    ShowPageText(CString(reinterpret_cast<const char*>(data + 420), length));
    // Gives the keyboard back to the list, so the user can go on moving through the rows.
    m_list.SetFocus();
  }
  return 1;
}

BOOL CDlgInfoManage::ConfirmDeleteAll() {
  // No is the default button, so pressing Enter by habit keeps the data.
  return ::MessageBox(m_hWnd, "是否清空所有数据?", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CDlgInfoManage::OnToolCommand(UINT id) {
  const int mark = m_list.GetSelectionMark();
  int image = 0;
  if (mark < 0 || !GetItemImage(mark, &image) || !m_list.GetItemData(mark)) return;
  // The marked row's size is used for every row written below. This holds because one item file
  // fills the list with a single layout.
  const int size = image == 0 ? kTitleSize : kItemSize;
  if (id == ID_MANAGE_DELETE) {
    if (m_list.GetSelectedCount() == 0) return;
    // The kept records go to a new file that then takes the old one's place whole.
    const CString temporary = m_strItemFile + ".new";
    CFile out;
    if (!out.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
    CPtrArray kept;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      if (!m_list.GetItemState(row, LVIS_SELECTED) && m_list.GetItemData(row)) kept.Add((void*)m_list.GetItemData(row));
    BOOL written = TRUE;
    // CFile::Write reports a failure, such as a full disk, by an exception. Catching it here
    // leaves the old file in place.
    TRY {
      for (INT_PTR i = 0; i < kept.GetSize(); ++i) out.Write(kept[i], size);
    }
    CATCH(CFileException, e) {
      written = FALSE;
      e->Delete();
    }
    END_CATCH
    out.Close();
    // The old file is replaced only after a complete write, and the rows are removed only after
    // that, so list and file still agree when a step fails. Deleting every row leaves an empty
    // file, which ReadItemFile removes when it next opens it.
    if (!written || !::MoveFileExA(temporary, m_strItemFile, MOVEFILE_REPLACE_EXISTING)) {
      ::DeleteFileA(temporary);
      return;
    }
    // The index moves on only past a kept row, because deleting one shifts the next into its
    // place. The buffers of deleted rows stay in m_records until ClearRecords.
    for (int row = 0; row < m_list.GetItemCount();)
      if (m_list.GetItemState(row, LVIS_SELECTED)) m_list.DeleteItem(row); else ++row;
    ShowPageText("");
    const int focused = m_list.GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0) m_list.SetItemState(focused, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  if (id == ID_MANAGE_DELETE_ALL) {
    if (!ConfirmDeleteAll()) return;
    RemoveInfoFile(m_strItemFile, FALSE);
    m_list.DeleteAllItems();
    ShowPageText("");
    return;
  }
  if (id == ID_MANAGE_SAVE_AS) SaveItemAs((const void*)m_list.GetItemData(mark));
}

BOOL CDlgInfoManage::ChooseSaveFile(CString& path, LPCSTR suggested) {
  CTevFileDialogBase dialog(FALSE, nullptr, suggested, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  path = dialog.GetPathName();
  return TRUE;
}

void CDlgInfoManage::SaveItemAs(const void* record) {
  if (!record) return;
  CString name = FieldText(static_cast<const InfoItem*>(record)->szTitle, sizeof(InfoItem::szTitle));
  // A title can contain characters that a file name may not, so it is cleaned before it is
  // suggested.
  SanitizeFileName(name);
  CString path;
  if (!ChooseSaveFile(path, name)) return;
  int web = 0;
  const CString text = m_pPage ? m_pPage->GetContentText(&web) : m_strShown;
  // The save dialog is given no default extension; the ending is chosen here by whether the text
  // is HTML.
  path += CViewInfo::IsHtmlText(text) ? ".htm" : ".txt";
  CFile out;
  if (!out.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  out.Write((LPCSTR)text, text.GetLength());
  out.Close();
}

BOOL ShowFavouritesManager(CWnd* parent) {
  const CString path = GetFavoritesFile();
  if (::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
    ::MessageBox(parent ? parent->m_hWnd : nullptr, "资讯收藏夹是空的,不能打开。", "提示", MB_OK);
    return FALSE;
  }
  // One manager at a time: the window clears the slot and deletes itself when it goes.
  static CTevBaseDialog* s_manager = nullptr;
  if (s_manager && ::IsWindow(s_manager->m_hWnd)) {
    s_manager->DestroyWindow();
  }
  auto* manager = new CDlgInfoManage(parent);
  // Must be set before Create, which runs OnInitDialog and loads this file.
  manager->m_strItemFile = path;
  if (!manager->Create(IDD_INFO_MANAGE, parent)) {
    delete manager;
    return FALSE;
  }
  // The slot is set only once the window exists; a manager that could not be created has been
  // deleted above and never gets into it.
  s_manager = manager;
  manager->m_ppOwnerSlot = &s_manager;
  manager->ShowWindow(SW_SHOW);
  return TRUE;
}
