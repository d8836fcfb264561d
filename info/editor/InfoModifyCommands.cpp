// Rights, item rules and maintenance commands of the maintenance dialog. Every state change goes
// to the server as 0x0C08; reviewing and returning publish a copy (0x0C06) with the body shown,
// which is only ever the body of the row it was loaded for.
#include "info/editor/InfoModify.h"

#include "foundation/ProgramPaths.h"
#include "market/CommDataManager.h"
#include "mfc/FileDialog.h"
#include "pageframe/QvChildFrame.h"

#include <algorithm>
#include <ctime>
#include <thread>

// From the browser's title helpers.
namespace InfoTitleOps {
int CountParts(const InfoTitle* record);
}
// From the service client's text helpers.
CString ToBstrText(const CString& text);

namespace info_modify_commands {

// Ids without a control in the dialog are passed over.
void Enable(CWnd* dialog, UINT id, BOOL on) {
  if (CWnd* w = dialog->GetDlgItem(id)) w->EnableWindow(on);
}

constexpr char kReasonName[] = "资讯退回信息";

}  // namespace info_modify_commands

using namespace info_modify_commands;

// Later steps overrule earlier ones. With MOD_RIGHT_PUBLISH alone and e TRUE, the first loop
// enables IDC_MOD_REVIEW, then the review step takes it out again and lists it as disabled. An id
// may appear twice in the disabled list, which has no effect when applied.
InfoModifyEnabling ComputeInfoModifyEnabling(DWORD rightsClass, BOOL headOffice, BOOL e, BOOL byDate) {
  InfoModifyEnabling out;
  auto set = [&](UINT id, BOOL on) { (on ? out.enabled : out.disabled).push_back(id); };
  for (UINT id : std::initializer_list<UINT>{IDC_MOD_CATEGORY, IDC_MOD_REFRESH, IDC_MOD_REVOKE, IDC_MOD_REVIEW, IDC_MOD_DELETE, IDC_MOD_DELETE_ALL,
                  18u, IDC_MOD_UNREVIEWED, IDC_MOD_BY_DATE, IDC_MOD_VOIDED, IDC_MOD_REVIEWER, IDC_MOD_BY_REVIEWER,
                  IDC_MOD_BY_AUTHOR, IDC_MOD_AUTHOR, IDC_MOD_BY_LEVEL, IDC_MOD_LEVEL})
    set(id, e);
  set(IDC_MOD_FROM, e && byDate);
  set(IDC_MOD_TO, e && byDate);
  // Restoring and the keyword filter belong to MOD_RIGHT_ALL alone; the delete class does not get
  // them here.
  const BOOL all = (rightsClass & MOD_RIGHT_ALL) != 0;
  for (UINT id : {IDC_MOD_RESTORE, IDC_MOD_KEYWORD, IDC_MOD_BY_KEYWORD}) set(id, e && all);
  // Step 3 comes after step 1: the review controls follow the review rights, whatever step 1 said.
  const BOOL reviews = (rightsClass & (MOD_RIGHT_ALL | MOD_RIGHT_REVIEW | MOD_RIGHT_DELETE)) != 0;
  for (UINT id : {IDC_MOD_RETURN, IDC_MOD_REVIEW, IDC_MOD_REVOKE, IDC_MOD_SET_STAR, IDC_MOD_STARS, IDC_MOD_ROLE, IDC_MOD_NAME}) {
    // Without this removal an id could stand in both lists, and the outcome would depend on which
    // list is applied last.
    out.enabled.erase(std::remove(out.enabled.begin(), out.enabled.end(), id), out.enabled.end());
    set(id, e && reviews);
  }
  set(IDC_MOD_DELETED, e && (rightsClass & (MOD_RIGHT_ALL | MOD_RIGHT_DELETE)) != 0);
  // Only a MOD_RIGHT_ALL account of the head office may choose a department. For the others the
  // filter is forced on, even when e is FALSE.
  const BOOL freeDepartment = all && headOffice;
  set(IDC_MOD_BY_DEPARTMENT, e && freeDepartment);
  set(IDC_MOD_DEPARTMENT, e && freeDepartment);
  out.departmentForced = !freeDepartment;
  return out;
}

// The date fields follow the date box as it stands at the moment of the call. The department box
// is only ever checked here, never cleared.
void CInfoModify::EnableControlsByRights(BOOL enable) {
  const InfoModifyEnabling plan =
      ComputeInfoModifyEnabling(m_rightsClass, m_account.IsHeadOffice(), enable, IsDlgButtonChecked(IDC_MOD_BY_DATE) == BST_CHECKED);
  for (UINT id : plan.enabled) Enable(this, id, TRUE);
  for (UINT id : plan.disabled) Enable(this, id, FALSE);
  if (plan.departmentForced) CheckDlgButton(IDC_MOD_BY_DEPARTMENT, BST_CHECKED);
}

// The rules: no rights word given reads the account; a word without class bits allows nothing.
// Review and revoke share their tests and differ in the reviewed bit they want.
BOOL CInfoModify::CanReview(const InfoTitle& record, DWORD rights) {
  if (rights == 0) rights = m_account.RightsClass();
  // The comma expression shows the message and then yields FALSE. The tests run in a fixed order,
  // so an item that is both voided and deleted is reported as voided only.
  if (!(rights & (MOD_RIGHT_ALL | MOD_RIGHT_REVIEW))) return ShowMessage("您没有此权限！！"), FALSE;
  const int state = GetTitleInt(record, TITLE_STATE_AT);
  if (state & INFO_STATE_VOIDED) return ShowMessage("不能操作已作废信息！！"), FALSE;
  if (state & INFO_STATE_DELETED) return ShowMessage("不能操作已删除信息！！"), FALSE;
  if (state & INFO_STATE_RETURNED) return ShowMessage("不能操作已退回信息！！"), FALSE;
  // An item already reviewed is refused without a message.
  return (state & INFO_STATE_REVIEWED) == 0;
}

BOOL CInfoModify::CanRevoke(const InfoTitle& record, DWORD rights) {
  // Every test of review but the last: revoking wants the reviewed bit set.
  const int state = GetTitleInt(record, TITLE_STATE_AT);
  if (!(state & INFO_STATE_REVIEWED)) {
    // The same messages; an item that passes them is not reviewed and is refused in silence.
    CanReview(record, rights);
    return FALSE;
  }
  // CanReview would refuse a reviewed item, so it is asked about a copy with that bit cleared.
  // What remains is the test of the rights and of the voided, deleted and returned bits, with
  // their messages; the record itself is untouched.
  InfoTitle asUnreviewed = record;
  SetTitleInt(asUnreviewed, TITLE_STATE_AT, state & ~INFO_STATE_REVIEWED);
  return CanReview(asUnreviewed, rights);
}

// May open a message box, so call it once per item. An unreviewed item passes without a question,
// a reviewed one needs an explicit yes, and one already deleted is refused in silence.
BOOL CInfoModify::CanDelete(const InfoTitle& record, DWORD rights) {
  if (rights == 0) rights = m_account.RightsClass();
  if (!(rights & (MOD_RIGHT_ALL | MOD_RIGHT_DELETE))) return ShowMessage("您没有此权限！！"), FALSE;
  const int state = GetTitleInt(record, TITLE_STATE_AT);
  if (state & INFO_STATE_VOIDED) return ShowMessage("不能操作已作废信息！！"), FALSE;
  if (state & INFO_STATE_DELETED) return FALSE;
  if (!(state & INFO_STATE_REVIEWED)) return TRUE;
  return ShowMessage("正在删除已审核信息！！确认是否继续？", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

// An item that is not deleted is refused in silence; for a deleted one the user must confirm each
// time.
BOOL CInfoModify::CanRestore(const InfoTitle& record, DWORD rights) {
  if (rights == 0) rights = m_account.RightsClass();
  if (!(rights & (MOD_RIGHT_ALL | MOD_RIGHT_DELETE))) return ShowMessage("您没有此权限！！"), FALSE;
  const int state = GetTitleInt(record, TITLE_STATE_AT);
  if (state & INFO_STATE_VOIDED) return ShowMessage("不能操作已作废信息！！"), FALSE;
  if (!(state & INFO_STATE_DELETED)) return FALSE;
  return ShowMessage("正在恢复已删除信息！！确认是否继续？", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) == IDYES;
}

// The item data of a row is its InfoListEntry pointer. Null comes back for a row out of range,
// including the -1 of a missing selection mark, and for an entry without a title, so callers may
// use pTitle after one null test.
InfoListEntry* CInfoModify::EntryOfRow(int row) const {
  if (row < 0 || row >= m_itemList.GetItemCount()) return nullptr;
  auto* entry = reinterpret_cast<InfoListEntry*>(m_itemList.GetItemData(row));
  return entry && entry->pTitle ? entry : nullptr;
}

// Compares pointers, not contents, and gives -1 when the entry has no row.
int CInfoModify::FindEntryRow(const InfoListEntry* entry) const {
  for (int i = 0; i < m_itemList.GetItemCount(); ++i)
    if (reinterpret_cast<const InfoListEntry*>(m_itemList.GetItemData(i)) == entry) return i;
  return -1;
}

// Rows come out in ascending order, and earlier contents of the vector are dropped.
int CInfoModify::SelectedRowsOrNone(std::vector<int>& rows) const {
  rows.clear();
  for (int i = m_itemList.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_itemList.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
  return (int)rows.size();
}

// Sends the whole title as it stands, so callers must change the state, level or person before
// calling. The entry needs a title, which EntryOfRow guarantees.
void CInfoModify::SendState(const InfoListEntry& entry) {
  InfoStateRequest request{};
  request.nOperation = 0;
  request.nPosition = entry.nPosition;
  memcpy(&request.title, entry.pTitle, sizeof request.title);
  // An entry with a negative position is not sent.
  if (entry.nPosition < 0) return;
  SendBuilt(BuildInfoPacket(INFO_PACKET_STATE, &request, (int)sizeof request));
}

// The state commands share one pattern for each row: ask the rule, change the title in memory,
// send it, then rewrite the cell. Nothing waits for the server's answer, and a row refused by its
// rule is skipped while the others go on.
void CInfoModify::DoItemCommand(UINT id) {
  if (id == IDC_MOD_UPLOAD) {
    ShowMessage("不能修改发布内容！请确定操作！");
    return;
  }
  std::vector<int> rows;
  // Deleting all needs no selection because it collects its own rows below.
  if (SelectedRowsOrNone(rows) == 0 && id != IDC_MOD_DELETE_ALL) return;
  switch (id) {
    case IDC_MOD_DELETE:
    case IDC_MOD_DELETE_ALL: {
      if (id == IDC_MOD_DELETE_ALL) {
        if (m_itemList.GetItemCount() == 0) return;
        if (ShowMessage("是否清空所有数据?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
        rows.clear();
        // These are the rows of the list, not all of m_entries. Each one still passes through
        // CanDelete, so reviewed items ask once more.
        for (int i = 0; i < m_itemList.GetItemCount(); ++i) rows.push_back(i);
      }
      for (int row : rows) {
        InfoListEntry* e = EntryOfRow(row);
        if (!e || !CanDelete(*e->pTitle)) continue;
        // Only the deleted bit is added. The reviewed bit survives, so restoring, which clears
        // just this bit, brings the item back as it was.
        SetTitleInt(*e->pTitle, TITLE_STATE_AT, GetTitleInt(*e->pTitle, TITLE_STATE_AT) | INFO_STATE_DELETED);
        SendState(*e);
        m_itemList.SetItemText(row, 2, "已删除");
      }
      return;
    }
    case IDC_MOD_REVOKE:
      for (int row : rows) {
        InfoListEntry* e = EntryOfRow(row);
        if (!e || !CanRevoke(*e->pTitle)) continue;
        SetTitleInt(*e->pTitle, TITLE_STATE_AT, GetTitleInt(*e->pTitle, TITLE_STATE_AT) & ~INFO_STATE_REVIEWED);
        SendState(*e);
        // Column 1 shows the review state and column 2 the deleted mark, so the two are updated
        // independently.
        m_itemList.SetItemText(row, 1, "未审核");
      }
      return;
    case IDC_MOD_RESTORE:
      for (int row : rows) {
        InfoListEntry* e = EntryOfRow(row);
        if (!e || !CanRestore(*e->pTitle)) continue;
        SetTitleInt(*e->pTitle, TITLE_STATE_AT, GetTitleInt(*e->pTitle, TITLE_STATE_AT) & ~INFO_STATE_DELETED);
        SendState(*e);
        m_itemList.SetItemText(row, 2, "");
      }
      return;
    case IDC_MOD_SET_STAR: {
      CWnd* combo = GetDlgItem(IDC_MOD_STARS);
      // A missing combo and an empty selection both end as -1, and the command stops.
      const int sel = combo ? (int)combo->SendMessage(CB_GETCURSEL) : -1;
      if (sel < 0) return;
      const int level = (int)combo->SendMessage(CB_GETITEMDATA, sel);
      const int starColumn = m_account.starLevels ? 4 : -1;
      for (int row : rows) {
        InfoListEntry* e = EntryOfRow(row);
        // The star follows the rule for reviewing, so an item already reviewed keeps its level
        // until it is revoked.
        if (!e || !CanReview(*e->pTitle)) continue;
        // The mask clears bits 23 to 27 and keeps the rest. A word of 0x01000005 with level
        // 0x00800000 becomes 0x00800005. The combo's item data must already be in place within
        // those bits, as it is not shifted here.
        SetTitleInt(*e->pTitle, TITLE_LEVEL_AT, (GetTitleInt(*e->pTitle, TITLE_LEVEL_AT) & (int)0xF07FFFFF) | level);
        SendState(*e);
        const auto star = m_starMap.find(GetInfoLevelMask(level));
        // Only the star column takes the star text (not the user name in its place).
        if (starColumn >= 0) m_itemList.SetItemText(row, starColumn, star != m_starMap.end() ? star->second.name : CString());
      }
      return;
    }
    case IDC_MOD_REVIEW: ReviewPublish(); return;
    case IDC_MOD_RETURN: ReturnItem(); return;
    case IDC_MOD_SAVE_TEXT: SaveContent(); return;
    default: return;
  }
}

// The order is body, loaded byline, then the byline from the role and name controls. The last is
// added only when both are filled in. ReturnItem asks for the ToBstrText form of the body,
// ReviewPublish for the plain one.
CString CInfoModify::BodyWithStamps(BOOL bstr) const {
  CString text = bstr ? ToBstrText(GetBodyHtml()) : GetBodyHtml();
  // A blank stamp (kind 255) names nobody: only a real byline travels with the text.
  if (IsInfoStamp(&m_firstStamp) && m_firstStamp.kind != 255) text += m_firstStamp.ToText();
  CString role, name;
  if (CWnd* combo = GetDlgItem(IDC_MOD_ROLE)) {
    const int sel = (int)combo->SendMessage(CB_GETCURSEL);
    if (sel >= 0) static_cast<CComboBox*>(combo)->GetLBText(sel, role);
  }
  GetDlgItemText(IDC_MOD_NAME, name);
  if (!role.IsEmpty() && !name.IsEmpty()) {
    InfoStamp stamp;
    stamp.Set(2, role, name);
    text += stamp.ToText();
  }
  return text;
}

// The copy starts zeroed and takes over only the title text and 48 bytes from TITLE_ITEM_ID_AT.
// State, attachment ids, date and time are set anew, and the record stays unchanged.
std::vector<BYTE> CInfoModify::BuildCopy(const InfoTitle& record, int copyState, const CString& body) const {
  InfoTitle copy{};
  memcpy(copy.szTitle, record.szTitle, sizeof copy.szTitle);
  memcpy(reinterpret_cast<BYTE*>(&copy) + TITLE_ITEM_ID_AT, reinterpret_cast<const BYTE*>(&record) + TITLE_ITEM_ID_AT, 48);
  SetTitleInt(copy, TITLE_STATE_AT, copyState);
  // Attachment ids and the item's stamp come from the local clock (a time value, read as such).
  const time_t now = clock ? clock() : _time64(nullptr);
  // Attachments beyond INFO_MAX_SLOTS are left out of the copy.
  const size_t count = std::min<size_t>(m_attachments.size(), INFO_MAX_SLOTS);
  std::vector<const InfoAttachment*> sent;
  for (size_t k = 0; k < count; ++k) {
    // Each attachment gets its own second. With now = 1000 and three attachments the ids are 1000,
    // 1001 and 1002, and the item's stamp is 1003, so none coincide.
    SetTitleInt(copy, TITLE_SLOTS_AT + 4 * (int)k, (int)(now + (time_t)k));
    sent.push_back(m_attachments[k]);
  }
  for (size_t k = count; k < INFO_MAX_SLOTS; ++k) SetTitleInt(copy, TITLE_SLOTS_AT + 4 * (int)k, 0);
  const time_t stamp = now + (time_t)count;
  tm local{};
  localtime_r(&stamp, &local);
  if (local.tm_year + 1900 >= 1900) {
    // Date and time are packed as decimal digits: 7 March 2024, 09:05:30 gives 20240307 and 90530.
    copy.nDate = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    copy.nTime = local.tm_hour * 10000 + local.tm_min * 100 + local.tm_sec;
  }
  return BuildPublishRequest(copy, body, sent);
}

// At most the row whose body is shown gets published. Other selected rows that could be reviewed
// only raise a flag, so the user sees one message after the loop instead of one for each row.
void CInfoModify::ReviewPublish() {
  std::vector<int> rows;
  if (SelectedRowsOrNone(rows) == 0) return;
  BOOL otherRows = FALSE;
  for (int row : rows) {
    InfoListEntry* e = EntryOfRow(row);
    if (!e || !CanReview(*e->pTitle)) continue;
    // The body shown belongs to one row: another row is never published with it.
    if (e != m_shown) {
      otherRows = TRUE;
      continue;
    }
    if (m_current) {
      for (const InfoAttachment* a : m_attachments) {
        // A single unfetched attachment ends the command, whichever answer is given. After a yes
        // the download starts, and the user has to give the review command again once it has
        // finished.
        if ((a->byFlags & INFO_ATTACH_PENDING) || a->dwSize == 0) {
          if (ShowMessage("操作需要下载所有的附件，请确认是否需要自动下载？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            StartChainForCommand();
          return;
        }
      }
    }
    if (ShowMessage("请确认附件是否全部下载完成？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) continue;
    // The whole state word is replaced, not one bit added. State and reviewer are set before
    // SendState because it sends the title as it is at that moment.
    SetTitleInt(*e->pTitle, TITLE_STATE_AT, 5);
    SetTitlePerson(*e->pTitle, 1, m_userId);
    SendState(*e);
    m_itemList.SetItemText(row, 1, "已审核");
    // The published copy carries INFO_STATE_REVIEWED, not the state just written to the entry. An
    // empty result means that the copy could not be built and nothing is published.
    const std::vector<BYTE> body = BuildCopy(*e->pTitle, INFO_STATE_REVIEWED, BodyWithStamps(FALSE));
    if (!body.empty()) SendBuilt(BuildInfoPacket(INFO_PACKET_PUBLISH, body.data(), (int)body.size()));
  }
  if (otherRows) ShowMessage("只能审核发布正在显示的信息，其他选中的信息请逐条审核！！");
}

// Works on the one row with the selection mark, not on the whole selection. The item's state stays
// unchanged until the reason is given and the last question is answered with yes.
void CInfoModify::ReturnItem() {
  if (m_itemList.GetItemCount() <= 0) return;
  const int row = m_itemList.GetSelectionMark();
  InfoListEntry* e = EntryOfRow(row);
  if (!e || !CanReview(*e->pTitle)) return;
  if (e != m_shown) {
    ShowMessage("只能退回正在显示的信息！！");
    return;
  }
  // Answering no skips only the download; the return itself goes on.
  if (m_current && InfoTitleOps::CountParts(m_current) > 0 &&
      ShowMessage("退回需要下载所有的附件，请确认是否需要自动下载？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
    StartChainForCommand();
  CString reason = "[退回理由]\r\n";
  // Without an askReason callback nothing is returned.
  if (!askReason || !askReason(reason)) return;
  if (ShowMessage("请确认附件是否全部下载完成？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  CString text;
  text.Format("信息被[%s][%s]退回：\r\n", (LPCSTR)GetLinkSiteText(GetCommDataManager().GetSiteLink(COMM_CLASS_INFO)),
              (LPCSTR)m_account.userName);
  text += reason;
  // The reason travels as a text attachment. m_attachments takes ownership, and ClearAttachments
  // frees it with the others.
  auto* note = new InfoAttachment;
  note->dwSize = (DWORD)text.GetLength();
  note->dwId = (DWORD)(clock ? clock() : _time64(nullptr));
  // With no pending flag and a nonzero size the note counts as fetched, so it can be saved like
  // any other attachment.
  note->byFlags = 0;
  strncpy(note->szName, CString(kReasonName) + ".txt", 80);
  note->data.assign((LPCSTR)text, (LPCSTR)text + text.GetLength());
  m_attachments.push_back(note);
  CString rowText;
  rowText.Format("%s    [%.3f KB]", note->szName, note->dwSize / 1024.0);
  m_attachmentList.InsertItem(m_attachmentList.GetItemCount(), rowText);
  for (int i = 0; i < m_attachmentList.GetItemCount(); ++i) m_attachmentList.SetItemData(i, (DWORD_PTR)i);
  SetTitleInt(*e->pTitle, TITLE_STATE_AT, 12);
  SendState(*e);
  // The copy is built after the note was added, because BuildCopy takes its attachments from
  // m_attachments.
  const std::vector<BYTE> body = BuildCopy(*e->pTitle, INFO_STATE_RETURNED, BodyWithStamps(TRUE));
  if (!body.empty()) SendBuilt(BuildInfoPacket(INFO_PACKET_PUBLISH, body.data(), (int)body.size()));
}

void CInfoModify::SaveContent() {
  InfoListEntry* e = EntryOfRow(m_itemList.GetSelectionMark());
  if (!e) return;
  // The length is bounded by the field, so a title that fills it without a terminating zero is
  // read correctly.
  CString name(e->pTitle->szTitle, (int)strnlen(e->pTitle->szTitle, sizeof e->pTitle->szTitle));
  SanitizeFileName(name);
  CString path;
  // Both ways of choosing leave the path empty on cancel, and nothing is written then.
  if (pickSavePath) {
    path = pickSavePath(name);
  } else {
    CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
    if (dialog.DoModal() == IDOK) path = dialog.GetPathName();
  }
  if (path.IsEmpty()) return;
  path += ".txt";
  CString text;
  GetDlgItemText(IDC_MOD_TEXT, text);
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary)) return;
  file.Write((LPCSTR)text, (UINT)text.GetLength());
}
