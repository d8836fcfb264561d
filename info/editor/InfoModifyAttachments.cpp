// Attachments of the maintenance dialog: listed from the item's text, fetched one by one (0x0507)
// in a chain, saved to files. A fetched attachment is never started by its extension: opening
// one asks where to keep it.
#include "info/editor/InfoModify.h"

#include "chartbase/RequestBatch.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "mfc/FileDialog.h"

#include <algorithm>
#include <ctime>

namespace InfoTitleOps {
int CountParts(const InfoTitle* record);
}

namespace info_modify_attach {

// An empty result means the dialog was cancelled, and OnSaveAttachments then skips the row.
CString PickPath(CWnd* owner, const CString& name) {
  CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All files(*.*)|*.*|", owner);
  if (dialog.DoModal() != IDOK) return CString();
  return dialog.GetPathName();
}

// An existing file at the path is replaced. The byte count is the smaller of the stated size and
// the buffer, so a size larger than the data never reads past its end. A size of 0 leaves an empty
// file. A failed open or a write that throws gives FALSE.
BOOL WriteWhole(const CString& path, const std::vector<BYTE>& data, DWORD size) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  try {
    if (size > 0) file.Write(data.data(), (UINT)std::min<size_t>(size, data.size()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

}  // namespace info_modify_attach

using namespace info_modify_attach;

// The factor 0.0009765625 is 1/1024, so 1536 bytes are shown as 1.500 KB.
CString InfoModifyAttachmentRowText(const InfoAttachment& a) {
  const time_t t = (time_t)a.dwId;
  tm local{};
  localtime_r(&t, &local);
  CString text;
  text.Format("%04d年%02d月%02d日 %02d:%02d:%02d   %s    [%.3f KB]", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
              local.tm_hour, local.tm_min, local.tm_sec, a.szName, a.dwSize * 0.0009765625);
  return text;
}

CString SafeAttachmentFileName(const CString& name) {
  // ReverseFind gives -1 when a separator is absent, so a plain name starts at 0 and is kept
  // whole. For "a\b/c.txt" the later separator is at 3, and Mid(4) leaves "c.txt".
  CString bare = name.Mid(std::max(name.ReverseFind('\\'), name.ReverseFind('/')) + 1);
  bare.Trim();
  SanitizeFileName(bare);
  // Nothing left, or only dots: a name of its own.
  if (bare.IsEmpty() || bare.SpanIncluding(".") == bare) bare = "attachment";
  return bare;
}

// The records are freed even when the list control has no window, so the window test guards only
// the rows.
void CInfoModify::ClearAttachments() {
  FreeInfoAttachments(m_attachments);
  if (::IsWindow(m_attachmentList.m_hWnd)) m_attachmentList.DeleteAllItems();
}

// Rows are appended in the order of m_attachments, and the other methods use the row number as
// index into that vector. The list must therefore be empty on entry. Filling it starts the
// download at once.
void CInfoModify::ListAttachments() {
  for (InfoAttachment* a : m_attachments) m_attachmentList.InsertItem(m_attachmentList.GetItemCount(), InfoModifyAttachmentRowText(*a));
  for (int i = 0; i < m_attachmentList.GetItemCount(); ++i) m_attachmentList.SetItemData(i, (DWORD_PTR)i);
  OnDownloadAttachments();
}

void CInfoModify::OnDownloadAttachments() {
  if (m_attachmentList.GetItemCount() <= 0) return;
  // The flag must be set before the call, because it makes OpenOrRequestAttachment request the row
  // even when its data is already here. The result then replaces it, so the flag falls back to
  // FALSE when no request went out.
  m_downloadAll = TRUE;
  m_downloadIndex = 0;
  m_attachmentList.SetFocus();
  // OnAttachmentAnswer stores its data in the row with the selection mark, so the mark has to
  // stand on the requested row.
  m_attachmentList.SetSelectionMark(0);
  m_downloadAll = OpenOrRequestAttachment(0);
}

// The result tells only whether there was a row to start from, not whether a request was sent.
BOOL CInfoModify::StartChainForCommand() {
  if (m_attachmentList.GetItemCount() <= 0) return FALSE;
  m_downloadAll = TRUE;
  m_downloadIndex = 0;
  m_attachmentList.SetFocus();
  m_attachmentList.SetSelectionMark(0);
  OpenOrRequestAttachment(0);
  return TRUE;
}

// Returns 1 only when a request was sent. A row already fetched, outside a chain, goes to the save
// path instead and gives 0.
int CInfoModify::OpenOrRequestAttachment(int row) {
  if (row < 0 || row >= m_attachmentList.GetItemCount() || row >= (int)m_attachments.size()) return 0;
  InfoAttachment* record = m_attachments[(size_t)row];
  if (!record) return 0;
  if (m_downloadAll || (record->byFlags & INFO_ATTACH_PENDING) || record->dwSize == 0) {
    if (!m_current) return 0;
    // The low seven bits hold the slot number counted from 1: a value of 3 gives slot 2, whose id
    // is read at TITLE_SLOTS_AT + 8. A value of 0 gives -1 and is refused, so an attachment made
    // locally by ReturnItem is never requested.
    const int slot = (record->byFlags & 0x7F) - 1;
    if (slot < 0 || slot >= InfoTitleOps::CountParts(m_current)) return 0;
    const InfoListEntry* entry = nullptr;
    // The request key is the id of the list entry, which the title alone does not give, so the
    // entry is found by its title pointer.
    for (const InfoListEntry* e : m_entries)
      if (e->pTitle == m_current) entry = e;
    if (!entry) return 0;
    try {
      // The path is rewritten in a copy, since m_current points at the title the list entry uses.
      InfoTitle copy = *m_current;
      CString folder(copy.szPath, (int)strnlen(copy.szPath, sizeof copy.szPath));
      folder = folder.Left(std::max(folder.ReverseFind('\\'), folder.ReverseFind('/')) + 1);
      CString path;
      // The last part of the path gives way to the slot's id: "x\y\item" with id 1700000000
      // becomes "x\y\1700000000".
      path.Format("%s%i", (LPCSTR)folder, GetTitleInt(copy, TITLE_SLOTS_AT + 4 * slot));
      memset(copy.szPath, 0, sizeof copy.szPath);
      strncpy(copy.szPath, path, sizeof copy.szPath - 1);
      SetTitleInt(copy, 155, 0);
      SetTitleInt(copy, 159, 0);
      CString key;
      key.Format("%u", (unsigned)entry->nId);
      WORD length = 0;
      BYTE* request = BuildInfoRequest(nullptr, (BYTE)NextRequestSerial(0), &length, 0x0507, "", GetRequesterId(this),
                                       reinterpret_cast<const InfoItem*>(&copy), "资讯类别", key, "");
      int sent = 0;
      if (request && length > 0) {
        // The bytes are copied into a vector before the request buffer, which is owned here, is
        // released.
        SendBuilt(std::vector<BYTE>(request, request + length));
        sent = 1;
      }
      delete[] request;
      return sent;
    } catch (...) {
      ShowMessage("RequestAttach");
      return 0;
    }
  }
  // Fetched: the user keeps it where they choose; nothing is started by its extension.
  const int keep = m_attachmentList.GetSelectionMark();
  for (int i = 0; i < m_attachmentList.GetItemCount(); ++i) m_attachmentList.SetItemState(i, i == row ? LVIS_SELECTED : 0, LVIS_SELECTED);
  OnSaveAttachments();
  m_attachmentList.SetSelectionMark(keep);
  return 0;
}

// The data length is an int at offset 416 and the data starts at 420. An answer of 1444 bytes can
// thus carry at most 1024; a negative or larger count is rejected with 0 before anything is
// changed.
int CInfoModify::OnAttachmentAnswer(const BYTE* answer, int length) {
  if (!answer || length < 420) return 0;
  int n;
  memcpy(&n, answer + 416, 4);
  if (n < 0 || n > length - 420) return 0;
  // The row with the selection mark is the target; without one the answer has none.
  const int row = m_attachmentList.GetSelectionMark();
  if (row < 0 || row >= (int)m_attachments.size()) return 0;
  InfoAttachment* old = m_attachments[(size_t)row];
  // Starting from a copy keeps the id, name and slot number; only size, data and the pending flag
  // change.
  auto* fetched = new InfoAttachment(*old);
  fetched->dwSize = (DWORD)n;
  fetched->data.assign(answer + 420, answer + 420 + n);
  fetched->byFlags &= (BYTE)~INFO_ATTACH_PENDING;
  m_attachments[(size_t)row] = fetched;
  delete old;
  m_attachmentList.SetItemText(row, 0, InfoModifyAttachmentRowText(*fetched));
  for (int i = 0; i < m_attachmentList.GetItemCount(); ++i) m_attachmentList.SetItemData(i, (DWORD_PTR)i);
  // A single fetch goes straight on to saving, while a running chain stays quiet here.
  if (!m_downloadAll) OpenOrRequestAttachment(row);
  return 1;
}

void CInfoModify::OnSaveAttachments() {
  std::vector<int> rows;
  for (int i = m_attachmentList.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_attachmentList.GetNextItem(i, LVNI_SELECTED))
    rows.push_back(i);
  if (rows.empty()) return;
  CString folder;
  // Stays TRUE until the user agrees to reuse the folder; from then on the remaining rows are
  // written there under their own names.
  BOOL ask = TRUE;
  for (int row : rows) {
    if (row >= (int)m_attachments.size()) continue;
    const InfoAttachment* a = m_attachments[(size_t)row];
    if ((a->byFlags & INFO_ATTACH_PENDING) || a->dwSize == 0) {
      ShowMessage("请先下载数据，然后才能保存！！");
      continue;
    }
    // The name comes from the server: only its bare file name is used, inside the chosen folder.
    const CString name = SafeAttachmentFileName(a->szName);
    CString path;
    if (!ask && !folder.IsEmpty()) {
      path = folder + name;
    } else {
      path = pickSavePath ? pickSavePath(name) : PickPath(this, name);
      // Cancelled: nothing is written for this row.
      if (path.IsEmpty()) continue;
      // The trailing separator is kept, so a file name can be appended directly.
      folder = path.Left(std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1);
      if (rows.size() > 1 &&
          ShowMessage("检测到可能需要保存多个文件，是否使用相同设置？", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
        ask = FALSE;
    }
    WriteWhole(path, a->data, a->dwSize);
  }
}
