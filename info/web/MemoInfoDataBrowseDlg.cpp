/*
 * Shows the notes of one stock at a time in a list, edits the chosen note in two rich edit views
 * and writes it back through the memo index and content functions. m_code selects the book on
 * disk, m_entries owns the records, and the list rows and m_pShown merely point at them. ShowEntry
 * loads a record into the editors, OnEditChange marks it as changed, and SaveInto writes the text
 * first, then the row and the index. Before another book is opened, the pending note and the index
 * have to be saved while m_code still names the old book, and m_pShown has to be cleared.
 */
#include "info/web/MemoInfoDataBrowseDlg.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "chartbase/MainDataObject.h"
#include "foundation/DateText.h"
#include "foundation/ProgramPaths.h"
#include "globals/Messages.h"
#include "info/web/RichEditViewExt.h"
#include "market/StockFind.h"
#include "market/StockList.h"
#include "pageframe/FrameKeys.h"
#include "pageframe/QvChildFrame.h"
#include "pages/TitleStrip.h"
#include "pages/ViewCutPage.h"
#include "resources/Resource.h"
#include "uikit/MemoBrowser.h"
#include "uikit/TevMessageBox.h"

namespace {

// ShowEntry handles this message and takes a MemoEntryRecord pointer, or 0 for no entry, from its
// lParam.
constexpr UINT kMemoListNotice = WM_USER + 10;
// The two editors are created in code, so they need ids of their own beside the dialog's fields;
// the message map sends the EN_CHANGE of both to OnEditChange.
constexpr UINT kMemoContentId = 256, kMemoSubjectId = 512;
// SaveInto stores this text as the content when the content editor is empty.
constexpr char kMemoPrompt[] = "请输入";

// "<code> <name>" of a stock (the default stock's name when the code is unknown).
CString MemoBookLabel(const CodeInfo& code) {
  // The length is bounded by the array size, so a code that fills szCode without a terminator is
  // still read correctly.
  CString label(code.szCode, (int)strnlen(code.szCode, sizeof code.szCode));
  CStockInfo* stock = FindStockByCode(&code, TRUE);
  if (stock) label += " " + GetStockNameText(stock);
  return label;
}

// Packs the local date into one decimal number, the form entry dates use: 5 March 2024 gives 2024
// * 10000 + 3 * 100 + 5 = 20240305.
int MemoTodayPackedDate() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now.wYear * 10000 + now.wMonth * 100 + now.wDay;
}

}  // namespace

// The runtime class information is what lets SetMemoBrowserStock recognise this dialog with
// DYNAMIC_DOWNCAST.
IMPLEMENT_DYNAMIC(CMemoInfoDataBrowseDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CMemoInfoDataBrowseDlg, CTevBaseDialog)
  ON_MESSAGE(kMemoListNotice, ShowEntry)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_WM_SIZE()
  ON_BN_CLICKED(IDC_MEMO_SAVE, OnSave)
  ON_BN_CLICKED(IDC_MEMO_MORE, OnMore)
  ON_BN_CLICKED(IDC_MEMO_NEW, OnNew)
  ON_BN_CLICKED(IDC_MEMO_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_MEMO_PREVIOUS, OnPrevious)
  ON_BN_CLICKED(IDC_MEMO_NEXT, OnNext)
  ON_CBN_SELCHANGE(IDC_MEMO_BOOKS, OnBookChange)
  ON_EN_CHANGE(IDC_MEMO_SUBJECT, OnEditChange)
  ON_EN_CHANGE(kMemoContentId, OnEditChange)
  ON_EN_CHANGE(kMemoSubjectId, OnEditChange)
  ON_NOTIFY(DTN_DATETIMECHANGE, IDC_MEMO_DATE, OnDateChange)
END_MESSAGE_MAP()

CMemoInfoDataBrowseDlg::CMemoInfoDataBrowseDlg(CWnd* owner, CTevBaseDialog** holder, const CodeInfo* code, unsigned int)
    : CTevBaseDialog(IDD_MEMO_BROWSE, owner) {
  m_ppOwnerSlot = holder;
  if (code) {
    m_code = *code;
  } else {
    m_code.wMarketType = 0x1201;
    // Copies the six characters without a terminator; the zeros after them come from the m_code{}
    // initialiser.
    std::memcpy(m_code.szCode, "000001", 6);
  }
  // Create runs OnInitDialog before it returns. Neither of them loads any notes, so SetStock or
  // ShowList has to follow. If creation fails the object exists without a window, which
  // CreateMemoBrowserWindow tests for.
  if (Create(IDD_MEMO_BROWSE, owner)) CenterWindow(owner);
}

// Records live until here even when their row was deleted or another book was opened, so a pointer
// such as m_pShown stays valid for the life of the dialog.
CMemoInfoDataBrowseDlg::~CMemoInfoDataBrowseDlg() {
  for (MemoEntryRecord* entry : m_entries) delete entry;
}

BOOL CMemoInfoDataBrowseDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_MEMO_LIST, this);
  m_date.SubclassDlgItem(IDC_MEMO_DATE, this);
  m_books.SubclassDlgItem(IDC_MEMO_BOOKS, this);
  m_date.SetFormat("yyyy-MM-dd dddd");
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_date.SetRange(&first, &last);
  m_list.SetListKind(21);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CFont* font = GetFont();
  // Creates one editor at a dummy size, since Layout places it later. A failed creation yields
  // null, and the methods that use the editors test for that.
  auto makeEditor = [&](DWORD style, UINT id) {
    auto* editor = new CRichEditViewExt;
    if (!editor->Create(nullptr, nullptr, style, CRect(0, 0, 10, 10), this, id)) return (CRichEditViewExt*)nullptr;
    editor->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    if (font) editor->SetFont(font);
    // A rich edit control sends EN_CHANGE only when its event mask asks for it; without this line
    // OnEditChange would not hear of typing.
    editor->GetRichEditCtrl().SetEventMask(ENM_CHANGE);
    return editor;
  };
  m_pContent = makeEditor(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, kMemoContentId);
  m_pSubject = makeEditor(WS_CHILD | WS_VISIBLE | ES_WANTRETURN, kMemoSubjectId);
  if (m_pSubject) m_pSubject->ModifyStyle(ES_MULTILINE | ES_AUTOVSCROLL, 0);
  // The dialog's own fields are hidden but kept: Layout reads their rectangles to place the
  // editors over them.
  if (CWnd* field = GetDlgItem(IDC_MEMO_SUBJECT)) field->ShowWindow(SW_HIDE);
  if (CWnd* frame = GetDlgItem(IDC_MEMO_CONTENT)) frame->ShowWindow(SW_HIDE);
  CRect window;
  GetWindowRect(window);
  // The height has to be taken before the first Layout, which sizes the expanded window from it; a
  // value of 0 would collapse the window.
  m_nFullHeight = window.Height();
  FillBooks();
  Layout();
  UpdateButtons(nullptr);
  m_nCompact = 0;
  return TRUE;
}

// ---- the book

void CMemoInfoDataBrowseDlg::SetStock(const CodeInfo* code) {
  // A null code keeps the current book and just reloads its list.
  if (code) {
    m_code = *code;
    const CString label = MemoBookLabel(m_code);
    m_books.SetWindowText(label);
    SetWindowText("备忘录 [ " + label + " ] ");
  }
  ShowList();
}

// Each subfolder of the memo folder counts as one book, and plain files are skipped. When the
// search finds nothing to open, the combo is left as it is.
void CMemoInfoDataBrowseDlg::FillBooks() {
  WIN32_FIND_DATA found{};
  HANDLE find = ::FindFirstFile(GetSpecialPath(SF_MEMO) + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const CString name = found.cFileName;
    if (name == "." || name == "..") continue;
    AddBookToCombo(name);
  } while (::FindNextFile(find, &found));
  ::FindClose(find);
}

// The first six characters identify a book, both in the duplicate test here and when OnBookChange
// reads the label back, so every label has to begin with the code. An unknown stock is listed by
// its code alone.
void CMemoInfoDataBrowseDlg::AddBookToCombo(const CString& book) {
  const CString code = book.Left(6);
  for (int i = 0; i < m_books.GetCount(); ++i) {
    CString text;
    m_books.GetLBText(i, text);
    if (text.Left(6) == code) return;
  }
  CString label = code;
  if (CStockInfo* stock = FindStock(code, 0, FIND_CODE, TRUE)) label += " " + GetStockNameText(stock);
  m_books.AddString(label);
}

// Empties the rows and editors and then loads the book of m_code. The records behind the old rows
// are not freed, because m_entries still owns them.
void CMemoInfoDataBrowseDlg::ShowList() {
  if (!::IsWindow(m_list.m_hWnd)) return;
  m_list.DeleteAllItems();
  SetEditorText(m_pContent, "");
  SetEditorText(m_pSubject, "");
  SetDlgItemText(IDC_MEMO_SUBJECT, "");
  // The columns are made once. Both are inserted at index 0, so the second one pushes the first to
  // the right: the title becomes column 0 and the time column 1, as AppendRow expects. A client
  // width of 320 gives 240 and 60 pixels.
  if (m_list.GetHeaderCtrl() == nullptr || m_list.GetHeaderCtrl()->GetItemCount() == 0) {
    CRect client;
    m_list.GetClientRect(client);
    m_list.InsertColumn(0, "时间", LVCFMT_LEFT, (int)((client.Width() - 20) * 0.2));
    m_list.InsertColumn(0, "标题", LVCFMT_LEFT, (int)((client.Width() - 20) * 0.8));
  }
  LoadIndex();
}

// Gives every index record its own heap copy, because rows keep raw pointers and the local vector
// is gone on return. If the index cannot be loaded, no rows are added.
void CMemoInfoDataBrowseDlg::LoadIndex() {
  std::vector<MemoEntryRecord> records;
  if (!LoadMemoIndex(GetBook(), records)) return;
  for (const MemoEntryRecord& record : records) {
    auto* entry = new MemoEntryRecord(record);
    entry->state = MEMO_SAVED;
    m_entries.push_back(entry);
    UpdateButtons(entry);
    AppendRow(entry);
  }
  if (m_list.GetItemCount() > 0) SelectRow(0);
}

// Writes the index of the current book, or removes the book when no rows are left. It writes no
// note text, so callers save a changed note first. Returns FALSE for an empty book name or a
// failed write.
BOOL CMemoInfoDataBrowseDlg::SaveIndex() {
  const CString book = GetBook();
  if (book.IsEmpty()) return FALSE;
  if (m_list.GetItemCount() == 0) {
    // An emptied book goes from the disk with its folder.
    const CString folder = MemoBookFolder(book);
    // The folder path ends with a separator, which is cut off before the tree is deleted.
    if (::GetFileAttributes(folder) != INVALID_FILE_ATTRIBUTES) DeleteFolderTree(folder.Left(folder.GetLength() - 1));
  } else {
    // Has to be read before the save, which may create the folder; a book that is new on disk is
    // then added to the combo.
    const BOOL existed = ::GetFileAttributes(MemoBookFolder(book)) != INVALID_FILE_ATTRIBUTES;
    if (!SaveMemoIndex(book, RowEntries())) return FALSE;
    // MEMO_NEW is kept, because the text of such an entry has not been written yet and
    // SaveChangedCurrent must still pick it up.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
      if (MemoEntryRecord* entry = GetRowEntry(row); entry && entry->state != MEMO_NEW) entry->state = MEMO_SAVED;
    if (!existed) AddBookToCombo(book);
  }
  // The page showing this stock shows its memo mark anew.
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd());
  if (auto* page = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetCutPageView()) : nullptr) {
    // Only the six code characters are compared, not the market, and the page is refreshed when
    // they match the book just saved.
    CodeInfo shown{};
    CopyCodeOfStock(&shown, page->GetViewStock());
    if (std::memcmp(shown.szCode, m_code.szCode, 6) == 0) page->RefreshContent((int)g_nMsgCompileUpdateData, 0);
  }
  return TRUE;
}

// ---- entries

MemoEntryRecord* CMemoInfoDataBrowseDlg::NewEntry() {
  // The creation time is the key under which SaveContent and LoadContent find the text, so two
  // entries must not share one. The list of known entries is built before the new record joins it,
  // so the record is not compared with itself.
  auto* entry = new MemoEntryRecord{};
  std::vector<const MemoEntryRecord*> all(m_entries.begin(), m_entries.end());
  entry->created = UniqueMemoCreationTime(GetBook(), all, _time64(nullptr));
  m_entries.push_back(entry);
  return entry;
}

// Rows outside the list give null. This includes the -1 that SelectedRow returns without a
// selection, so SelectedEntry is then null too.
MemoEntryRecord* CMemoInfoDataBrowseDlg::GetRowEntry(int row) const {
  if (row < 0 || row >= m_list.GetItemCount()) return nullptr;
  return reinterpret_cast<MemoEntryRecord*>(m_list.GetItemData(row));
}

int CMemoInfoDataBrowseDlg::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

MemoEntryRecord* CMemoInfoDataBrowseDlg::SelectedEntry() const { return GetRowEntry(SelectedRow()); }

// An invalid row is ignored, which lets callers ask for row 0 of an empty list.
void CMemoInfoDataBrowseDlg::SelectRow(int row) {
  if (row < 0 || row >= m_list.GetItemCount()) return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetSelectionMark(row);
  m_list.EnsureVisible(row, FALSE);
}

// The item data ties the row to its record. Until it is set, GetRowEntry finds no record for the
// row.
int CMemoInfoDataBrowseDlg::AppendRow(MemoEntryRecord* entry) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), GetMemoTitle(*entry));
  m_list.SetItemText(row, 1, FormatMemoDate(entry->date));
  m_list.SetItemData(row, (DWORD_PTR)entry);
  return row;
}

// Collects the records in list order and leaves out deleted ones, which m_entries still holds;
// this is the set the index is written from.
std::vector<const MemoEntryRecord*> CMemoInfoDataBrowseDlg::RowEntries() const {
  std::vector<const MemoEntryRecord*> rows;
  for (int row = 0; row < m_list.GetItemCount(); ++row) rows.push_back(GetRowEntry(row));
  return rows;
}

CString CMemoInfoDataBrowseDlg::LoadContent(const MemoEntryRecord* entry) const {
  CString text;
  if (entry) LoadMemoContent(GetBook(), entry->created, text);
  return text;
}

// Writes the text under the entry's creation time and marks the entry as saved. On failure the
// state is left alone, so a changed entry will be tried again.
BOOL CMemoInfoDataBrowseDlg::SaveContent(const CString& content, MemoEntryRecord* entry) {
  const CString book = GetBook();
  const BOOL existed = ::GetFileAttributes(MemoBookFolder(book)) != INVALID_FILE_ATTRIBUTES;
  if (!entry || !SaveMemoContent(book, entry->created, content)) return FALSE;
  if (!existed) AddBookToCombo(book);
  entry->state = MEMO_SAVED;
  UpdateButtons(entry);
  return TRUE;
}

// Saves a pending note, then loads the entry in lParam into the editors. A null lParam clears them
// only if no row is selected; otherwise what they show stays. The pending note is saved with
// keepDate TRUE, so it keeps a date it already has.
LRESULT CMemoInfoDataBrowseDlg::ShowEntry(WPARAM, LPARAM lParam) {
  // What the editors hold goes to the entry they were showing, not to the row just selected.
  if (m_pShown && m_pShown != (MemoEntryRecord*)lParam && (m_pShown->state == MEMO_CHANGED || m_pShown->state == MEMO_NEW))
    SaveInto(m_pShown, TRUE);
  auto* entry = reinterpret_cast<MemoEntryRecord*>(lParam);
  if (entry) {
    // The loaded text is the yardstick by which OnEditChange detects edits. It is set before the
    // editor is filled, as filling can itself raise a change notice.
    m_strKept = LoadContent(entry);
    SetEditorText(m_pContent, m_strKept);
    SetEditorText(m_pSubject, GetMemoTitle(*entry));
    SetDlgItemText(IDC_MEMO_SUBJECT, GetMemoTitle(*entry));
    SetPickerDate(entry->date > 0 ? entry->date : MemoTodayPackedDate());
    m_pShown = entry;
  } else if (SelectedRow() < 0) {
    SetEditorText(m_pContent, "");
    SetEditorText(m_pSubject, "");
    SetPickerDate(MemoTodayPackedDate());
    m_pShown = nullptr;
  }
  UpdateButtons(entry);
  return 0;
}

// Compares pointers against the rows, so a null entry or one whose row was deleted gives FALSE.
// Callers then fall back to the selected row.
BOOL CMemoInfoDataBrowseDlg::IsRowEntry(const MemoEntryRecord* entry) const {
  for (int row = 0; entry && row < m_list.GetItemCount(); ++row)
    if (GetRowEntry(row) == entry) return TRUE;
  return FALSE;
}

void CMemoInfoDataBrowseDlg::SaveCurrent(BOOL keepDate) {
  MemoEntryRecord* entry = IsRowEntry(m_pShown) ? m_pShown : SelectedEntry();
  SaveInto(entry, keepDate);
}

// Copies the editors into the record, writes the text, then brings the row and the index up to
// date. A null entry makes a new record and row. m_pShown may differ from the selected row, so
// callers decide which entry is meant.
void CMemoInfoDataBrowseDlg::SaveInto(MemoEntryRecord* entry, BOOL keepDate) {
  CString content = EditorText(m_pContent);
  if (content.IsEmpty()) content = kMemoPrompt;
  m_strKept = content;
  CString subject = EditorText(m_pSubject);
  // A missing title is derived from the content and also put into the editor, so that the screen
  // and the record agree.
  if (subject.IsEmpty()) {
    subject = MemoTitleFromContent(content);
    SetEditorText(m_pSubject, subject);
  }
  const BOOL isNew = entry == nullptr;
  if (isNew) entry = NewEntry();
  const BOOL wasNewRow = entry->state == MEMO_NEW;
  // With keepDate a date already set survives, for example 20240305; a date of 0 is replaced by
  // the picker's in any case.
  if (!keepDate || entry->date <= 0) entry->date = PickerDate();
  SetMemoTitle(*entry, subject);
  // The text goes first: if it cannot be written, neither the row nor the index is touched, so the
  // index gains no entry without text.
  if (!SaveContent(content, entry)) {
    if (isNew) entry->state = MEMO_NEW;  // never listed: left out of the index
    return;
  }
  int row = -1;
  for (int r = 0; r < m_list.GetItemCount(); ++r)
    if (GetRowEntry(r) == entry) row = r;
  if (row < 0) {
    row = AppendRow(entry);
    // Set before the row is selected, so that a ShowEntry raised by the selection sees the entry
    // as already shown and does not save it again.
    m_pShown = entry;
    SelectRow(row);
  } else {
    m_list.SetItemText(row, 0, GetMemoTitle(*entry));
    m_list.SetItemText(row, 1, FormatMemoDate(entry->date));
  }
  // The index follows every save, so a saved entry is listed after a crash as well.
  SaveMemoIndex(GetBook(), RowEntries());
  (void)wasNewRow;
}

// Does nothing for an entry that is already saved. Methods call it before they replace what the
// editors hold.
void CMemoInfoDataBrowseDlg::SaveChangedCurrent() {
  MemoEntryRecord* entry = IsRowEntry(m_pShown) ? m_pShown : SelectedEntry();
  if (entry && (entry->state == MEMO_CHANGED || entry->state == MEMO_NEW)) SaveInto(entry, FALSE);
}

// The previous note is saved first, because its text exists only in the editors until then. The
// new one is not written to disk here; its MEMO_NEW state makes the next save pick it up.
void CMemoInfoDataBrowseDlg::AddNewMemo(LPCSTR title, LPCSTR content) {
  SaveChangedCurrent();
  MemoEntryRecord* entry = NewEntry();
  entry->date = TimeToPackedDate(_time64(nullptr));
  const CString text = content ? content : "";
  const CString given = title ? title : "";
  SetMemoTitle(*entry, given.IsEmpty() ? MemoTitleFromContent(text) : given);
  entry->state = MEMO_NEW;
  const int row = AppendRow(entry);
  // While the row is being selected no entry counts as shown, so ShowEntry cannot save the old
  // editor text into a record.
  m_pShown = nullptr;
  SelectRow(row);
  // Has to precede the filling of the editors, so that change notices raised by it are credited to
  // the new entry.
  m_pShown = entry;
  UpdateButtons(entry);
  SetEditorText(m_pContent, text);
  SetEditorText(m_pSubject, GetMemoTitle(*entry));
  entry->state = MEMO_NEW;
}

void CMemoInfoDataBrowseDlg::UpdateButtons(const MemoEntryRecord* entry) {
  if (CWnd* save = GetDlgItem(IDC_MEMO_SAVE))
    save->EnableWindow(!EditorText(m_pContent).IsEmpty() || !EditorText(m_pSubject).IsEmpty());
  if (CWnd* remove = GetDlgItem(IDC_MEMO_DELETE)) remove->EnableWindow(entry != nullptr);
}

// ---- editors and the date

CString CMemoInfoDataBrowseDlg::EditorText(CRichEditViewExt* editor) const {
  CString text;
  if (editor && ::IsWindow(editor->m_hWnd)) editor->GetWindowText(text);
  return text;
}

void CMemoInfoDataBrowseDlg::SetEditorText(CRichEditViewExt* editor, const CString& text) {
  if (editor && ::IsWindow(editor->m_hWnd)) editor->SetWindowText(text);
}

// Returns the picked date as yyyymmdd, or today when the picker has no window or no valid date;
// valid tells the two cases apart.
int CMemoInfoDataBrowseDlg::PickerDate(BOOL* valid) const {
  SYSTEMTIME picked{};
  const BOOL ok = ::IsWindow(m_date.m_hWnd) && m_date.GetTime(&picked) == GDT_VALID && picked.wYear > 0;
  if (valid) *valid = ok;
  return ok ? picked.wYear * 10000 + picked.wMonth * 100 + picked.wDay : MemoTodayPackedDate();
}

// Takes a packed date apart: 20240305 gives year 2024, month 202403 % 100 = 3 and day 5.
void CMemoInfoDataBrowseDlg::SetPickerDate(int date) {
  if (!::IsWindow(m_date.m_hWnd)) return;
  SYSTEMTIME day{};
  day.wYear = (WORD)(date / 10000);
  day.wMonth = (WORD)(date / 100 % 100);
  day.wDay = (WORD)(date % 100);
  m_date.SetTime(&day);
}

// Marks the entry as changed when title, date or content differs from what was stored. The mark is
// not removed when an edit is undone. New entries keep MEMO_NEW, which gets them saved as well.
void CMemoInfoDataBrowseDlg::OnEditChange() {
  const CString subject = EditorText(m_pSubject);
  MemoEntryRecord* entry = IsRowEntry(m_pShown) ? m_pShown : SelectedEntry();
  if (!subject.IsEmpty() && entry && entry->state != MEMO_NEW) {
    if (GetMemoTitle(*entry) != subject || PickerDate() != entry->date || EditorText(m_pContent) != m_strKept)
      entry->state = MEMO_CHANGED;
  }
  UpdateButtons(entry);
}

void CMemoInfoDataBrowseDlg::OnDateChange(NMHDR*, LRESULT* result) {
  *result = 0;
  OnEditChange();
}

// ---- layout

void CMemoInfoDataBrowseDlg::Layout() {
  // WM_SIZE can arrive before OnInitDialog has attached the list; there is nothing to arrange
  // then.
  if (!::IsWindow(m_list.m_hWnd)) return;
  auto placeOver = [this](CWnd* editor, UINT field) {
    CWnd* stand = GetDlgItem(field);
    if (!editor || !stand) return;
    CRect r;
    // The hidden field's rectangle comes in screen coordinates, while MoveWindow on a child
    // expects those of the parent's client area.
    stand->GetWindowRect(r);
    ScreenToClient(r);
    editor->MoveWindow(r);
  };
  placeOver(m_pSubject, IDC_MEMO_SUBJECT);
  placeOver(m_pContent, IDC_MEMO_CONTENT);
  CRect window, list;
  GetWindowRect(window);
  m_list.GetWindowRect(list);
  if (m_nCompact) {
    // The compact form ends the window just above the list, so the list is cut off rather than
    // hidden.
    window.bottom = list.top - 2;
  } else {
    window.bottom = window.top + m_nFullHeight;
    CClientDC dc(&m_list);
    CFont* old = dc.SelectObject(GetInfoFont() ? GetInfoFont() : GetFont());
    const int a = dc.GetTextExtent("A").cx;
    // The old font has to be back in the device context before the context is released.
    dc.SelectObject(old);
    CRect client;
    m_list.GetClientRect(client);
    // A list narrower than the two columns want keeps the date whole and gives the rest to the title.
    const int date = std::min(15 * a, client.Width() / 2);
    // With a client width of 300 and an "A" 8 pixels wide, the date gets min(120, 150) = 120 and
    // the title max(72, 178) = 178.
    m_list.SetColumnWidth(0, std::max(client.Width() - (26 * a + 20), client.Width() - date - 2));
    m_list.SetColumnWidth(1, date);
  }
  SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Invalidate();
}

void CMemoInfoDataBrowseDlg::OnSize(UINT nType, int cx, int cy) {
  CTevBaseDialog::OnSize(nType, cx, cy);
  // A size of 0 by 0, as sent on minimising, must not trigger a layout.
  if (cx != 0 || cy != 0) {
    // Layout sizes the window again; the nested WM_SIZE has nothing to do.
    static thread_local bool s_inMemoLayout = false;
    if (s_inMemoLayout) return;
    s_inMemoLayout = true;
    Layout();
    s_inMemoLayout = false;
  }
}

// ---- buttons

void CMemoInfoDataBrowseDlg::OnSave() { SaveCurrent(FALSE); }

void CMemoInfoDataBrowseDlg::OnMore() {
  m_nCompact = m_nCompact ? 0 : 1;
  Layout();
  if (m_nCompact) {
    m_list.SetFocus();
  } else {
    CWnd* focus = GetFocus();
    // Focus moves to the title only when it was nowhere useful, so a user typing in an editor is
    // not interrupted. The handles are compared too, because GetFocus may return a temporary
    // object for the same window.
    if (focus == nullptr || focus == this || focus == &m_list || focus->m_hWnd == m_list.m_hWnd) {
      if (m_pSubject) {
        m_pSubject->SetFocus();
        m_pSubject->GetRichEditCtrl().SetSel(0, -1);
      }
    }
  }
}

void CMemoInfoDataBrowseDlg::OnNew() {
  // With an empty list there is no entry that could be marked as changed, so text typed straight
  // into the editors has to be saved explicitly or the new entry would replace it.
  if (m_list.GetItemCount() == 0 && (!EditorText(m_pContent).IsEmpty() || !EditorText(m_pSubject).IsEmpty()))
    SaveCurrent(FALSE);
  else
    SaveChangedCurrent();
  MemoEntryRecord* entry = NewEntry();
  BOOL valid = FALSE;
  // Without a valid picker date the entry gets today's, and the picker is then set to match.
  entry->date = PickerDate(&valid);
  if (!valid) SetPickerDate(entry->date);
  entry->state = MEMO_NEW;
  const int row = AppendRow(entry);
  m_pShown = nullptr;
  SelectRow(row);
  m_pShown = entry;
  entry->state = MEMO_NEW;
  UpdateButtons(entry);
  if (m_pSubject) {
    m_pSubject->SetFocus();
    m_pSubject->GetRichEditCtrl().SetSel(0, -1);
  }
}

// Removes the row and shows a remaining entry. The folder on disk follows when SaveIndex runs, on
// changing books or closing. Without a selection it merely selects the first row.
void CMemoInfoDataBrowseDlg::OnDelete() {
  const int row = SelectedRow();
  if (row < 0) {
    SelectRow(0);
    return;
  }
  if (TevMessageBox(m_hWnd, "你确定要删除此项？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  const int hadMark = m_list.GetSelectionMark();
  // The entry below is loaded first, or the one above when the last row goes; a single row has
  // neither.
  const int neighbour = row + 1 < m_list.GetItemCount() ? row + 1 : row - 1;
  m_pShown = nullptr;  // what the editors held goes with the row
  if (MemoEntryRecord* next = GetRowEntry(neighbour)) {
    m_strKept = LoadContent(next);
    SetEditorText(m_pContent, m_strKept);
    SetEditorText(m_pSubject, GetMemoTitle(*next));
    m_pShown = next;
  }
  m_list.DeleteItem(row);
  // Deleting row 0 of three selects the new row 0, which is the neighbour already loaded. Deleting
  // row 1 selects row 0, while the neighbour was the old row 2, so ShowEntry has to load row 0.
  const int select = row - 1 < 0 ? 0 : row - 1;
  if (m_list.GetItemCount() > 0) {
    SelectRow(select);
    if (GetRowEntry(select) != m_pShown) ShowEntry(21, (LPARAM)GetRowEntry(select));
  }
  if (hadMark < 0 || m_list.GetItemCount() == 0) ShowEntry(0, 0);
}

void CMemoInfoDataBrowseDlg::OnPrevious() {
  const int row = SelectedRow();
  if (row > 0) SelectRow(row - 1);
  m_list.SetFocus();
}

void CMemoInfoDataBrowseDlg::OnNext() {
  const int row = SelectedRow();
  // Without a selection row is -1, so this selects the first entry.
  if (row + 1 < m_list.GetItemCount()) SelectRow(row + 1);
  m_list.SetFocus();
}

void CMemoInfoDataBrowseDlg::OnBookChange() {
  const int index = m_books.GetCurSel();
  if (index < 0) return;
  CString text;
  m_books.GetLBText(index, text);
  CStockInfo* stock = FindStock(text.Left(6), 0, FIND_CODE, TRUE);
  if (!stock) return;
  CodeInfo code{};
  CopyCodeOfStock(&code, stock);
  if (std::memcmp(code.szCode, m_code.szCode, 6) == 0 && code.wMarketType == m_code.wMarketType) return;
  // The order matters: both saves use the book of m_code, which SetStock replaces. Clearing
  // m_pShown then keeps ShowEntry from writing the old note into the new book.
  SaveChangedCurrent();
  SaveIndex();
  m_pShown = nullptr;
  SetStock(&code);
}

// Switches to the dropped stock with the same sequence as OnBookChange, but also reloads when it
// is the stock already shown.
LRESULT CMemoInfoDataBrowseDlg::OnCompileDragData(WPARAM, LPARAM lParam) {
  const auto* scope = reinterpret_cast<const StockScope*>(lParam);
  if (!scope) return 0;
  SaveChangedCurrent();
  SaveIndex();
  m_pShown = nullptr;
  SetStock(&scope->code);
  m_books.SetFocus();
  return 0;
}

BOOL CMemoInfoDataBrowseDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const HWND target = pMsg->hwnd;
    // GetKeyState returns a negative value while the key is held down.
    const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
    if (pMsg->wParam == VK_RETURN) {
      // Ctrl+Enter closes the window from any control and saves, as OnCancel does both.
      if (ctrl) {
        OnCancel();
        return TRUE;
      }
      // Plain Enter walks on from the date to the content, and below from the list to the title;
      // returning TRUE keeps it from the dialog's default handling.
      if (target == m_date.m_hWnd || ::IsChild(m_date.m_hWnd, target)) {
        if (m_pContent) m_pContent->SetFocus();
        return TRUE;
      }
      if (target == m_list.m_hWnd) {
        if (m_pSubject) m_pSubject->SetFocus();
        return TRUE;
      }
      if (CWnd* field = GetDlgItem(IDC_MEMO_SUBJECT); field && target == field->m_hWnd) {
        NextDlgCtrl();
        return TRUE;
      }
    }
    if (target == m_books.m_hWnd || ::IsChild(m_books.m_hWnd, target)) {
      if (OpenKeyboardWizardOnKey(this, pMsg)) return TRUE;
    }
    // Limited to the list itself, so that Delete in the editors still erases text.
    if (pMsg->wParam == VK_DELETE && target == m_list.m_hWnd) {
      OnDelete();
      return TRUE;
    }
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

// Closing saves. A pending entry is written, as is text typed without any entry, and the index is
// written in every case because deletions reach the disk through it.
void CMemoInfoDataBrowseDlg::OnCancel() {
  MemoEntryRecord* entry = IsRowEntry(m_pShown) ? m_pShown : SelectedEntry();
  const BOOL unsaved = entry && (entry->state == MEMO_CHANGED || entry->state == MEMO_NEW);
  // An entry opened and left unchanged is not written again (its date would follow the picker).
  if (unsaved || (!entry && (!EditorText(m_pContent).IsEmpty() || !EditorText(m_pSubject).IsEmpty())))
    SaveInto(entry, FALSE);
  SaveIndex();
  m_pShown = nullptr;
  if (m_pContent && ::IsWindow(m_pContent->m_hWnd)) m_pContent->DestroyWindow();
  if (m_pSubject && ::IsWindow(m_pSubject->m_hWnd)) m_pSubject->DestroyWindow();
  // Cleared once the windows are gone, so that later calls of EditorText return an empty string.
  m_pContent = m_pSubject = nullptr;
  CTevBaseDialog::OnCancel();
}

// ---- hooks

CTevBaseDialog* CreateMemoBrowserWindow(CWnd* parent, CTevBaseDialog** holder, const CodeInfo* code, unsigned int value) {
  auto* dialog = new CMemoInfoDataBrowseDlg(parent, holder, code, value);
  // The constructor cannot report a failed Create, so the missing window is the sign of it.
  if (!::IsWindow(dialog->m_hWnd)) {
    delete dialog;
    return nullptr;
  }
  return dialog;
}

// A null browser or a dialog of another class is ignored.
void SetMemoBrowserStock(CTevBaseDialog* browser, const CodeInfo* code, unsigned int) {
  if (auto* memo = DYNAMIC_DOWNCAST(CMemoInfoDataBrowseDlg, browser)) memo->SetStock(code);
}
