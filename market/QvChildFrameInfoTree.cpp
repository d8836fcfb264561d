// The information tree page of the page frame: asked for when the broker service reports in,
// regenerated from the service list only when the server's checksum changed.
#include <vector>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "market/InfoTreePage.h"
#include "market/MarketFiles.h"
#include "market/PageFrameState.h"
#include "market/QvChildFrameComm.h"
#include "market/ServicePacket.h"
#include "globals/Messages.h"

namespace {

// The answers to this request come back through OnInfoTreeAnswer.
const WORD kInfoTreeService = 20054;
// BuildServiceRequestText drops the line breaks and turns commas into 0x01 bytes, so this goes out
// as a table of two columns and one row: the two counts, the column names, then the user id and
// the checksum.
const char kInfoTreeRequest[] = "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n";

// The same user prefix stands in the checksum's key and in the page's folder, so a stored checksum
// belongs to the page beside it.
CString PageKey() { return GetUserFolderPrefix() + "leftinfo.htm"; }
CString PageFolder() { return GetSpecialPath(SF_SETTING) + GetUserFolderPrefix(); }

// The value of a column in a row, or the default when it is missing or empty.
CString Cell(const CMapStringToPtr& dataset, LPCSTR column, int row, LPCSTR fallback) {
  const CStringArray* values = GetServiceColumn(dataset, column);
  // Only the upper end of the row is checked, so callers must not pass a negative row.
  if (!values || row >= values->GetSize() || (*values)[row].IsEmpty()) return fallback;
  return (*values)[row];
}

int RowCount(const CMapStringToPtr& dataset) {
  int rows = 0;
  POSITION pos = dataset.GetStartPosition();
  while (pos) {
    CString key;
    void* column = nullptr;
    dataset.GetNextAssoc(pos, key, column);
    // The longest column decides; Cell supplies its fallback where a shorter column has run out.
    rows = std::max(rows, (int)static_cast<CStringArray*>(column)->GetSize());
  }
  return rows;
}

}  // namespace

// The leading :: is needed because the member of the same name hides the free function.
DWORD CQvChildFrameComm::GetRequesterId() const { return ::GetRequesterId(this); }

void CQvChildFrameComm::RequestInfoTree(CCommLink* link) {
  if (!link) return;
  const int checksum = ReadProfileIntDefault("LastUpdated", PageKey(), 0, GetAppProfilePath());
  const CString page = PageFolder() + "leftinfo.htm";
  // The waiting text is written only when no page exists, so an earlier page stays readable until
  // the answer arrives.
  if (GetFileAttributes(page) == INVALID_FILE_ATTRIBUTES) {
    const char waiting[] = "正在下载,请稍候......";
    WriteFileBytes(page, waiting, sizeof waiting - 1);
    m_services->RebuildInfoTreeBar();
  }
  CStringArray values;
  values.Add(GetLoginUserId());
  CString text;
  text.Format("%d", checksum);
  values.Add(text);
  std::vector<BYTE> packet;
  // A result of 0 means the values did not fit the format's placeholders, and nothing is sent.
  if (BuildServiceRequestText(values, kInfoTreeRequest, packet, GetRequesterId(), kInfoTreeService) > 0)
    link->SendData(packet.data(), (int)packet.size());
}

void CQvChildFrameComm::OnInfoTreeAnswer(CommNotice* notice) {
  const BYTE* answer = notice->pData;
  const int received = notice->nReceived;
  DWORD requester;
  memcpy(&requester, answer + 4, 4);
  if (!GetRequesterId() || requester != GetRequesterId() || received < 20) return;
  int length;
  memcpy(&length, answer + 16, 4);
  // The payload starts after a 20-byte head, so an answer of 120 bytes may declare at most 100.
  if (length < 0 || length > received - 20) {
    WriteRunLog("information tree answer: length past the answer");
    return;
  }
  CMapStringToPtr dataset;
  CString error;
  const int result = CheckServicePacket(dataset, answer + 20, length, error);
  if (result == 0) ShowInfoServiceTree(dataset, answer);
  else WriteRunLog("information tree answer: " + error);
  // The map is freed on failure too: a packet whose head carries an error number has already
  // filled it with columns.
  FreeServiceTableMap(dataset);
  // The message is posted for every accepted answer, including one whose checksum of -1 left the
  // page alone.
  if (result == 0) PostMessage(m_hFrame, g_nMsgGetTevMain, g_nMsgGetTevMain + 110, 0);
}

void CQvChildFrameComm::ShowInfoServiceTree(const CMapStringToPtr& dataset, const BYTE*) {
  const CString checksum = Cell(dataset, "l_crc_zx", 0, "");
  // With -1 the stored checksum and the page files both stay as they are.
  if (checksum == "-1") return;
  WriteProfileStringValue("LastUpdated", PageKey(), checksum, GetAppProfilePath());
  InfoTreeSites sites;
  const int rows = RowCount(dataset);
  for (int r = 0; r < rows; ++r) {
    // Field order is name, number, colour, view type, reservation, link, title flag, as in
    // OnInfoTreeData. A row with only name A and number 7 ends in "|1|0|about:blank|1" after its
    // colour.
    const CString line = Cell(dataset, "vc_service_name", r, "") + "|" + Cell(dataset, "l_service_no", r, "") + "|" +
                         ServiceColorText(Cell(dataset, "l_color", r, "0")) + "|" + Cell(dataset, "c_view_type", r, "1") +
                         "|" + Cell(dataset, "l_reservation_no", r, "0") + "|" + Cell(dataset, "vc_link", r, "about:blank") +
                         "|" + Cell(dataset, "l_title", r, "1");
    AddInfoTreeService(sites, Cell(dataset, "vc_service_site", r, ""), line);
  }
  WriteInfoTreeFiles(sites, PageFolder());
  m_services->RebuildInfoTreeBar();
}

// The older text form of the service list, kept for servers that send it: lines of at least nine
// fields (number, site, name, view type, reservation, link, title flag, -, colour) after the line
// "[service]". Every answer rewrites the page.
void CQvChildFrameComm::OnInfoTreeData(CommNotice* notice) {
  if (!notice || notice->nStage != COMM_STAGE_COMPLETE || !notice->pData || notice->nReceived < 20) return;
  // The answer is forwarded before its text is checked, so a text rejected below has still been
  // passed on.
  ForwardServiceAnswer(notice);
  int length;
  memcpy(&length, notice->pData + 16, 4);
  if (length < 0 || length > notice->nReceived - 20) {
    WriteRunLog("information tree text: length past the answer");
    return;
  }
  CStringArray lines;
  SplitStringByText(CString((const char*)notice->pData + 20, length), "\r\n", lines);
  if (lines.GetSize() <= 2) return;
  int first = 0;
  while (first < lines.GetSize() && lines[first].CompareNoCase("[service]") != 0) ++first;
  InfoTreeSites sites;
  // The list ends at an empty line or at the next line opening with a bracket. Without a
  // "[service]" line the loop does not run and the files are written from an empty list.
  for (int i = first + 1; i < lines.GetSize() && !lines[i].IsEmpty() && lines[i][0] != '['; ++i) {
    CStringArray f;
    if (SplitStringByText(lines[i], "|", f) < 9) continue;
    CString colour;
    // The decimal number becomes six hex digits: 255 gives #0000FF.
    colour.Format("#%06X", (unsigned)strtoll(f[8], nullptr, 10));
    // The site selects the group and the rest is reordered: "7|news|A|1|0|x|1|-|255" files
    // "A|7|#0000FF|1|0|x|1" under news.
    AddInfoTreeService(sites, f[1], f[2] + "|" + f[0] + "|" + colour + "|" + f[3] + "|" + f[4] + "|" + f[5] + "|" + f[6]);
  }
  WriteInfoTreeFiles(sites, PageFolder());
  m_services->RebuildInfoTreeBar();
}
