/*
 * Files the commentary items of a server answer as favourites lists. SaveLiveCommentary steps
 * through the packed items, after ReadLiveCommentaryConfig has turned the answer's channel into a
 * list name and server class, and passes them to StoreLiveCommentaryItem one by one. That writes
 * an item's text to its own file, unless the item is of kind 1, and then adds a record to the list
 * file if the item is not there yet.
 */
#include "localdata/LiveCommentary.h"

#include "foundation/IniAccess.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "localdata/StoreFile.h"

#include <algorithm>
#include <vector>

namespace {

// The order is a priority: the first class with a usable name for a channel wins, so 258 is asked
// before 267.
const int kServerClasses[] = {263, 264, 265, 258, 267, 266};
const char kFolder[] = "实时解盘";

CString SectionOf(int serverClass) {
  CString section;
  section.Format("%s-%d", kFolder, serverClass);
  return section;
}

// A setting such as " Morning ;1;2" gives "Morning"; what follows the first semicolon is ignored.
CString FirstPart(const CString& value) {
  CStringArray parts;
  if (SplitString(value, ";", parts) < 1) return "";
  CString first = parts[0];
  first.Trim();
  return first;
}

CString CommentaryRoot() {
  CString root = GetFavoritesFolder(kFolder);
  if (root.IsEmpty() || root[root.GetLength() - 1] != '\\') root += "\\";
  return root;
}

}  // namespace

CString ReadLiveCommentaryConfig(WORD channel, CStringArray* lists, int* serverClass) {
  if (serverClass) *serverClass = -1;
  const CString file = GetSpecialPath(4) + "serversetting.ini";
  if (lists) {
    lists->RemoveAll();
    for (int cls : kServerClasses) {
      CStringArray values;
      if (!ReadProfileSectionPairs(SectionOf(cls), values, file)) continue;
      // Names go in as they come, so a name used by several classes appears several times.
      for (INT_PTR i = 0; i < values.GetSize(); ++i) lists->Add(FirstPart(values[i]));
    }
  }
  CString key;
  key.Format("%d", channel);
  for (int cls : kServerClasses) {
    CString value;
    if (!ReadProfileString(SectionOf(cls), key, value, file)) continue;
    const CString name = FirstPart(value);
    // An empty name counts as no entry, and the search goes on with the next class.
    if (name.IsEmpty()) continue;
    if (serverClass) *serverClass = cls;
    return name;
  }
  return "";
}

void StoreLiveCommentaryItem(const LiveCommentaryItem* item, CString listName, int serverClass) {
  if (!item) return;
  if (listName.IsEmpty()) listName = "none";
  // The text must lie directly behind the head in the same memory. It is measured by wTextLength,
  // not by a terminator.
  const char* text = reinterpret_cast<const char*>(item + 1);
  InfoItemRecord record{};
  record.item.head[1] = static_cast<BYTE>(item->nItemKind & 0xFF);
  record.item.nDate = item->nGroupId;
  record.item.nKey2 = item->nItemId;
  record.item.nLoginType = static_cast<short>(serverClass);
  CString link = BuildInfoLink("%sF10资讯路径", kFolder, listName, "");
  strncpy(record.szLink, link, sizeof(record.szLink) - 1);

  const CString root = CommentaryRoot();
  const CString folder = root + listName + "\\";
  CreatePathFolders(folder, TRUE);
  // Kind 1 carries its text in the file name field and gets no content file. Other kinds have
  // their text written to a ".cnt" file, which the field then names.
  if (item->nItemKind == 1) {
    memcpy(record.item.szTitle, item->szTitle, sizeof(record.item.szTitle));
    memcpy(record.item.szFileName, text, std::min<int>(item->wTextLength, sizeof(record.item.szFileName)));
  } else {
    // An item without a title is listed under the beginning of its text.
    if (item->szTitle[0])
      memcpy(record.item.szTitle, item->szTitle, sizeof(record.item.szTitle));
    else
      memcpy(record.item.szTitle, text, std::min<int>(item->wTextLength, sizeof(record.item.szTitle)));
    CString name;
    name.Format("%d%d.cnt", item->nGroupId, item->nItemId);
    strncpy(record.item.szFileName, name, 79);
    CDiskLock lock;
    if (!WriteFileWhole(folder + name, text, item->wTextLength)) {
      ReportStoreError(STORE_MODULE, "DiVaduWriteData", __LINE__, "File:" + folder + name);
      // Leaving here keeps the list from naming a content file that was not written.
      return;
    }
  }

  const CString listFile = root + listName + ".fav";
  if (IsInfoItemInFile(&record.item, listFile)) return;
  CDiskLock lock;
  std::vector<BYTE> bytes;
  CFile file;
  if (file.Open(listFile, CFile::modeRead | CFile::shareDenyNone)) {
    bytes.resize(static_cast<size_t>(file.GetLength()));
    if (!bytes.empty() && file.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size()) bytes.clear();
    file.Close();
  }
  // A list holds the items of one group only.
  if (bytes.size() >= sizeof(InfoItemRecord)) {
    // The first record speaks for the whole list, since a change of group empties the list before
    // the new item is added.
    int group;
    memcpy(&group, bytes.data() + offsetof(InfoItemRecord, item.nDate), sizeof(group));
    if (group != item->nGroupId) bytes.clear();
  }
  const BYTE* raw = reinterpret_cast<const BYTE*>(&record);
  bytes.insert(bytes.end(), raw, raw + sizeof(record));
  if (!WriteFileWhole(listFile, bytes.data(), bytes.size()))
    ReportStoreError(STORE_MODULE, "DiVaduWriteData", __LINE__, "File:" + listFile);
}

int SaveLiveCommentary(const BYTE* answer, int length) {
  // The 20 bytes are the 16-byte head, the channel at 16 and the count at 18; the items start
  // right behind them.
  if (!answer || length < 20) return 0;
  SHORT count;
  WORD channel;
  memcpy(&channel, answer + 16, sizeof(channel));
  memcpy(&count, answer + 18, sizeof(count));
  if (count <= 0) return 0;
  int serverClass = -1;
  const CString list = ReadLiveCommentaryConfig(channel, nullptr, &serverClass);
  int at = 20, stored = 0;
  std::vector<BYTE> copy;
  for (int i = 0; i < count; ++i) {
    if (at + static_cast<int>(sizeof(LiveCommentaryItem)) > length) break;
    LiveCommentaryItem head;
    memcpy(&head, answer + at, sizeof(head));
    // An item without text still takes one byte in the answer: from 20 the next item is at 20 + 76
    // + 1 = 97. With 10 bytes of text it is at 106.
    const int size = sizeof(LiveCommentaryItem) + std::max<int>(head.wTextLength, 1);
    // Checked against the real text length, so a last item without text is accepted when the
    // answer ends right after its head, at 96 in that example.
    if (at + static_cast<int>(sizeof(LiveCommentaryItem)) + head.wTextLength > length) break;
    copy.assign(answer + at, answer + at + sizeof(LiveCommentaryItem) + head.wTextLength);
    StoreLiveCommentaryItem(reinterpret_cast<const LiveCommentaryItem*>(copy.data()), list, serverClass);
    ++stored;
    at += size;
  }
  return stored;
}
