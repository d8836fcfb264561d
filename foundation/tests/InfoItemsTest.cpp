// Information lists, item files, search and marked texts.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/InfoItems.h"
#include "foundation/InfoTextEntry.h"
#include "foundation/tests/InfoFixture.h"

namespace {

// Takes an explicit size, so zero bytes inside a record are kept and compared.
std::string Bytes(const void* data, size_t size) {
  return std::string(static_cast<const char*>(data), size);
}

// List data: an optional 16-byte head starting with the tag, then the items.
std::string ListData(const char* tag, const std::vector<InfoItem>& items) {
  std::string data;
  // A null tag gives bare items from offset 0; otherwise the first item starts at offset 16, with
  // zeros between the tag and it.
  if (tag) {
    data.assign(16, '\0');
    memcpy(&data[0], tag, strlen(tag));
  }
  for (const InfoItem& item : items) data += Bytes(&item, sizeof item);
  return data;
}

class InfoItemsTest : public InfoFolderTest {
protected:
  // A list answer (type, link, items) as the server sends it.
  std::string Answer(WORD type, const char* link, const std::string& list) {
    // The header is 420 bytes: the type at 0, the link at 32, the list size at 416, and the list
    // right behind. The zero fill ends the link and leaves the title and file name fields empty
    // for tests that set them later.
    std::string answer(420, '\0');
    memcpy(&answer[0], &type, 2);
    strncpy(&answer[32], link, 128);
    int size = (int)list.size();
    memcpy(&answer[416], &size, 4);
    return answer + list;
  }
  // Passes 4 as the second argument, which marks a complete answer here; a test below passes 1 to
  // show a partial one being refused.
  BOOL Parse(int kind, const std::string& answer, CPtrArray* items, CPtrList* groups) {
    return ParseInfoListAnswer(kind, 4, reinterpret_cast<const BYTE*>(answer.data()),
                               (int)answer.size(), items, groups, FALSE);
  }
};

// Items are 256 bytes, so the total size tells the layouts apart. Two items with a head make 16 +
// 512 = 528 bytes. Two bare items whose first 8 bytes are overwritten by the tag make 512, and the
// 496 left after a head are no whole number of items. With 300 bytes neither 300 nor 284 divides
// by 256.
TEST_F(InfoItemsTest, ListDataIsFoundWithOrWithoutHead) {
  InfoItem a = Item(1, 1, "a"), b = Item(2, 2, "b");
  struct Case {
    std::string data;
    int count;
    int offset;  // -1: none
  } cases[] = {
      {ListData("NewsSend", {a, b}), 2, 16},
      {ListData("zarnet", {a, b}), 2, 16},
      {ListData(nullptr, {a, b}).replace(0, 8, "NewsSend"), 0, -1},  // tagged but headless
      {ListData(nullptr, {a, b}), 2, 0},
      {ListData("OtherTag", {a}), 1, 16},  // an unknown tag reads as a head
      {std::string(300, 'x'), 0, -1},
      {std::string(), 0, -1},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that a count of 0 must have been written by the call, not left over.
    int count = -1;
    const BYTE* data = reinterpret_cast<const BYTE*>(c.data.data());
    const InfoItem* first = LocateInfoItems(data, (int)c.data.size(), &count);
    EXPECT_EQ(count, c.count) << c.data.size();
    // The result points into the caller's buffer, so the check is on its distance from the start:
    // 16 behind a head, 0 without one.
    EXPECT_EQ(first ? (int)(reinterpret_cast<const BYTE*>(first) - data) : -1, c.offset);
  }
}

// Date, second key and title identify an item here, and the title is compared without regard to
// case. The second append differs just in case and in having no code, and is refused; the third
// has key 8 instead of 7 and is stored.
TEST_F(InfoItemsTest, ItemFilesKeepOneRecordPerItem) {
  CString file = Setting("fav.dat");
  InfoItem item = Item(20240105, 7, "Title");
  CodeInfo code = Code(0x1101, "600000");
  EXPECT_TRUE(AppendInfoItem(&item, &code, "p0", "", "p2", "p3", file));
  InfoItem sameButCase = Item(20240105, 7, "TITLE");
  EXPECT_FALSE(AppendInfoItem(&sameButCase, nullptr, "p0", "", "p2", "p3", file));
  InfoItem otherKey = Item(20240105, 8, "Title");
  EXPECT_TRUE(AppendInfoItem(&otherKey, nullptr, "p0", "", "p2", "p3", file));
  // A null item or an empty file name is refused as well, and the count of 2 below shows that
  // nothing was stored for them.
  EXPECT_FALSE(AppendInfoItem(nullptr, nullptr, "", "", "", "", file));
  EXPECT_FALSE(AppendInfoItem(&item, nullptr, "", "", "", "", ""));

  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, file);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Bytes(&records[0].item, 256), Bytes(&item, 256));
  EXPECT_EQ(memcmp(&records[0].code, &code, 8), 0);
  // An empty part is stored as one space, so the link still has its four parts: "p0", "", "p2",
  // "p3" become "p0; ;p2;p3".
  EXPECT_STREQ(records[0].szLink, "p0; ;p2;p3");
  // The unary plus passes a copy of the value, so the macro doesn't bind a reference to a field of
  // the record.
  EXPECT_EQ(+records[1].item.nKey2, 8);
  EXPECT_EQ(+records[1].code.wMarketType, 0);
  // The loader returns an array that the caller must release with delete[].
  delete[] records;
  // Two records of 520 bytes each, with no file header.
  EXPECT_EQ(ReadHostFile("Setting/fav.dat").size(), 1040u);
}

TEST_F(InfoItemsTest, DamagedItemFilesAreNotReadAndEmptyOnesGo) {
  // 521 bytes is one more than a record, so the size alone rules the file out. Such a file stays
  // on disk untouched, while an empty one is deleted by the attempt to read it.
  WriteHostFile("Setting/bad.dat", std::string(521, 'x'));
  WriteHostFile("Setting/empty.dat", "");
  int count = -1;
  EXPECT_EQ(LoadRecordFile520(&count, Setting("bad.dat")), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadHostFile("Setting/bad.dat").size(), 521u);
  EXPECT_EQ(LoadRecordFile520(&count, Setting("empty.dat")), nullptr);
  EXPECT_FALSE(HostExists("Setting/empty.dat"));
  EXPECT_EQ(LoadRecordFile520(&count, Setting("none.dat")), nullptr);
}

// The first part of the link must fit the kind of list asked for, or the answer is dropped. Case
// doesn't matter: "%S分时资讯路径" is taken for kind 96 and "%sf10资讯路径" for kind 80. The F10 template is
// refused for 96 and 130, and kind 77 refuses it too.
TEST_F(InfoItemsTest, ListAnswersAreTakenOnlyForTheirKindsTemplate) {
  std::string list = ListData(nullptr, {Item(1, 1, "a")});
  struct Case {
    int kind;
    const char* link;
    BOOL taken;
  } cases[] = {
      {96, "%sF10资讯路径;s;k;infopath.ini", FALSE},
      {96, "%S分时资讯路径;s;k;infopath.ini", TRUE},
      {80, "%sf10资讯路径;s;k", TRUE},
      {101, "%s特色资讯路径", TRUE},
      {105, "%s盘后资讯路径", TRUE},
      {130, "%s报表资讯路径", TRUE},
      {130, "%sF10资讯路径", FALSE},
      {77, "%sF10资讯路径", FALSE},
      {80, " ;s;k", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    CPtrArray items;
    EXPECT_EQ(Parse(c.kind, Answer(0x0501, c.link, list), &items, nullptr), c.taken);
    EXPECT_EQ(items.GetSize(), c.taken ? 1 : 0);
    FreeInfoItems(items);
  }
}

// A refused answer must not clear or extend what the caller already holds, so each round starts
// with one old item and expects exactly that item afterwards.
TEST_F(InfoItemsTest, MalformedAnswersAreRefusedAndLeaveTheArraysAlone) {
  const char* link = "%sF10资讯路径";
  std::string good = Answer(0x0502, link, ListData(nullptr, {Item(1, 1, "a")}));
  std::string overstated = good;
  // The size field claims 100000 bytes where one item of 256 follows.
  int tooBig = 100000;
  memcpy(&overstated[416], &tooBig, 4);
  std::string negative = good;
  // -256 is a whole multiple of the item size, so a test of divisibility alone would let it
  // through.
  int minus = -256;
  memcpy(&negative[416], &minus, 4);
  const std::string cases[] = {
      Answer(0x0503, link, ListData(nullptr, {Item(1, 1, "a")})),  // not a list answer
      Answer(0x0501, link, std::string(300, 'x')),                 // no item layout fits
      Answer(0x0501, link, std::string()),                         // no items
      overstated, negative, good.substr(0, 400),
  };
  for (const std::string& answer : cases) {
    CPtrArray items;
    items.Add(new InfoItem(Item(9, 9, "old")));
    EXPECT_FALSE(Parse(80, answer, &items, nullptr));
    ASSERT_EQ(items.GetSize(), 1);
    EXPECT_EQ(+static_cast<InfoItem*>(items[0])->nDate, 9);
    FreeInfoItems(items);
  }
  EXPECT_FALSE(ParseInfoListAnswer(80, 1, reinterpret_cast<const BYTE*>(good.data()),
                                   (int)good.size(), nullptr, nullptr, TRUE));  // partial
  // With TRUE as the last argument the answer is accepted without containers to fill; with FALSE,
  // as in the helper's call below, at least one is needed.
  EXPECT_TRUE(ParseInfoListAnswer(80, 4, reinterpret_cast<const BYTE*>(good.data()),
                                  (int)good.size(), nullptr, nullptr, TRUE));
  EXPECT_FALSE(Parse(80, good, nullptr, nullptr));
}

// The limit for titles in a group is 62 bytes: t62 passes whole and t63 loses its last character.
// The item dated 0 reaches the array but no group, so four items give two groups of two and one.
TEST_F(InfoItemsTest, DatedItemsFormGroupsAndLongTitlesAreCut) {
  std::string t62(62, 'a'), t63(63, 'b');
  std::string list = ListData("NewsSend", {Item(20240101, 1, t62.c_str()),
                                           Item(20240101, 2, t63.c_str()), Item(0, 3, "none"),
                                           Item(20240102, 4, "e")});
  CPtrArray items;
  CPtrList groups;
  ASSERT_TRUE(Parse(80, Answer(0x0501, "%sF10资讯路径", list), &items, &groups));
  EXPECT_EQ(items.GetSize(), 4);
  EXPECT_STREQ(static_cast<InfoItem*>(items[1])->szTitle, t63.c_str());  // the array keeps it whole
  ASSERT_EQ(groups.GetCount(), 2);
  InfoDateGroup* first = static_cast<InfoDateGroup*>(groups.GetHead());
  InfoDateGroup* second = static_cast<InfoDateGroup*>(groups.GetTail());
  EXPECT_EQ(+first->nDate, 20240101);
  ASSERT_EQ(first->items.GetSize(), 2);
  EXPECT_STREQ(static_cast<InfoItem*>(first->items[0])->szTitle, t62.c_str());
  EXPECT_STREQ(static_cast<InfoItem*>(first->items[1])->szTitle, t63.substr(0, 62).c_str());
  EXPECT_EQ(second->items.GetSize(), 1);
  // The groups hold items of their own, as the differing titles show, so both containers have to
  // be freed, each with its own function.
  FreeInfoItems(items);
  FreeInfoDateGroups(groups);
}

// Both date limits are inclusive: 20240201 and 20240301 are found and 20240101 is not. Subfolders
// are searched too, and ".inf" also matches "b.INF". The file with the text "broken" adds nothing
// and doesn't stop the search.
TEST_F(InfoItemsTest, SearchAppendsMatchingItemsOfFilesWithTheExtension) {
  std::string list = ListData(nullptr, {Item(20240101, 1, "央行降准"), Item(20240301, 2, "公司公告"),
                                        Item(20240201, 3, "央行公告")});
  WriteHostFile("InfoData/s/a.inf", list);
  WriteHostFile("InfoData/s/deep/b.INF", ListData("zarnet", {Item(20240215, 4, "深层公告")}));
  WriteHostFile("InfoData/s/c.txt", list);  // other extension
  WriteHostFile("InfoData/s/d.inf", "broken");
  CString result = Setting("found.dat");
  CStringArray none;
  SearchInfoFiles(Win("InfoData/s").c_str(), none, 20240201, 20240301, "srv", "key", "infopath.ini",
                  result, ".inf", nullptr, nullptr);
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, result);
  EXPECT_EQ(count, 3);  // 0301, 0201 and the deep 0215
  // EXPECT_EQ doesn't end the test on a mismatch, so the pointer is checked before use; delete[]
  // accepts null.
  if (records) {
    EXPECT_STREQ(records[0].szLink, "%s特色资讯路径;srv;key;infopath.ini");
  }
  delete[] records;

  // Searches append to the result file, so it has to go first or the earlier hits would be counted
  // again.
  RemoveInfoFile(result, TRUE);
  CStringArray words;
  // An item must contain both words. "央行降准" and "公司公告" have one each, and just "央行公告" with key 3
  // has both; the dates 0 and 0 set no limit.
  words.Add("央行");
  words.Add("公告");
  SearchInfoFiles(Win("InfoData/s").c_str(), words, 0, 0, "srv", "key", "", result, ".inf",
                  nullptr, nullptr);
  records = LoadRecordFile520(&count, result);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(+records[0].item.nKey2, 3);
  delete[] records;

  RemoveInfoFile(result, TRUE);
  // The stop value is set before the search starts, so nothing may be found. The second call has
  // neither words nor dates and counts as asking nothing rather than everything. Neither call
  // creates the result file.
  volatile int stop = INFO_STOP_CANCEL;
  SearchInfoFiles(Win("InfoData/s").c_str(), words, 0, 0, "", "", "", result, ".inf", nullptr, &stop);
  SearchInfoFiles(Win("InfoData/s").c_str(), none, 0, 0, "", "", "", result, ".inf", nullptr, nullptr);
  EXPECT_FALSE(HostExists("Setting/found.dat"));
}

// The output holds addresses of the caller's items, so they must outlive it and must not be freed
// through it.
TEST_F(InfoItemsTest, FiltersPointIntoTheItemsAndKeepTheirOutputWhenAskedNothing) {
  InfoItem items[] = {Item(5, 1, "ab"), Item(10, 2, "b"), Item(15, 3, "a")};
  CPtrArray out;
  // The limits 5 and 10 both count, so the first two items match and the one dated 15 does not.
  EXPECT_EQ(FilterInfoItemsByDate(items, 3, out, 5, 10, nullptr, nullptr), 2);
  EXPECT_EQ(out[0], &items[0]);
  EXPECT_EQ(FilterInfoItemsByDate(items, 3, out, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(out.GetSize(), 2);  // untouched
  CStringArray words;
  words.Add("a");
  // A real query replaces the earlier output: "ab" and "a" contain the word, so the second entry
  // is now the third item.
  EXPECT_EQ(FilterInfoItemsByWords(items, 3, out, words, nullptr, nullptr), 2);
  EXPECT_EQ(out[1], &items[2]);
}

TEST_F(InfoItemsTest, RemovingAndEmptyingFilesReportWhatHappened) {
  WriteHostFile("Setting/x.dat", "content");
  // FALSE cuts the file to zero length and keeps it; TRUE deletes it.
  EXPECT_TRUE(RemoveInfoFile(Setting("x.dat"), FALSE));
  EXPECT_EQ(ReadHostFile("Setting/x.dat"), "");
  EXPECT_TRUE(RemoveInfoFile(Setting("x.dat"), TRUE));
  EXPECT_FALSE(HostExists("Setting/x.dat"));
  // A removal that fails is logged and reported as failure.
  EXPECT_FALSE(RemoveInfoFile(Setting("x.dat"), TRUE));
  EXPECT_NE(ReadHostFile("Setting/runlog.dat").find("Cann't Remove!"), std::string::npos);
  // Emptying a missing file fails too, and so does an empty name.
  EXPECT_FALSE(RemoveInfoFile(Setting("x.dat"), FALSE));
  EXPECT_FALSE(RemoveInfoFile("", TRUE));
}

TEST_F(InfoItemsTest, ListTextsAndAnswerFileNames) {
  CMapStringToString map;
  map.SetAt("stale", "");
  const char text[] = "one\r\ntwo\r\none";
  // Success is reported as 130, not as a number of lines. The three lines leave two keys because
  // "one" repeats, and the old content of the map is dropped.
  EXPECT_EQ(ParseInfoListText(text, (int)strlen(text), &map), 130);
  EXPECT_EQ(map.GetCount(), 2);
  CString value;
  EXPECT_FALSE(map.Lookup("stale", value));
  EXPECT_EQ(ParseInfoListText(text, 0, &map), 0);
  EXPECT_EQ(ParseInfoListText(nullptr, 3, &map), 0);

  std::string answer = Answer(0x0501, "link", "");
  // The title lies at 160 and the file name at 224 of the answer. The function gets a pointer 16
  // bytes in, so it sees them at 144 and 208.
  strcpy(&answer[160], "标题");
  strcpy(&answer[224], "a\\b\\c.htm");
  // Just the last component of the file name is used, joined to the title by a hyphen.
  EXPECT_EQ(GetInfoItemFileName(reinterpret_cast<const BYTE*>(answer.data()) + 16), "标题-c.htm");
  EXPECT_EQ(GetInfoItemFileName(nullptr), "");
}

struct Recorder : CInfoProgressReceiver {
  // Copies the values out of the record, so the later checks don't depend on how long it lives.
  void OnInfoProgress(const InfoItem* record, int size) override {
    ranges.push_back({+record->nOffset, +record->nLength});
    titles.push_back(record->szTitle);
    EXPECT_EQ(size, 256);
    EXPECT_STREQ(record->szFileName, "doc.txt");
  }
  std::vector<std::pair<int, int>> ranges;
  std::vector<std::string> titles;
};

TEST_F(InfoItemsTest, MarkedTextsSplitIntoEntriesAndReportedRanges) {
  CString text = "head!Afirst part!Bsecond!Ctail";
  CObArray entries;
  // An old entry is put in first to show that the split replaces the content: three entries are
  // expected, not four.
  entries.Add(new CInfoTextEntry("old", "old"));
  Recorder recorder;
  SplitMarkedText(text, &entries, &recorder, "Z:\\news\\doc.txt");
  ASSERT_EQ(entries.GetSize(), 3);
  auto entry = [&](int i) { return static_cast<CInfoTextEntry*>(entries[i]); };
  // Each piece keeps the marker that ends it but not the one that starts it, and the key is its
  // first eight characters.
  EXPECT_EQ(entry(0)->m_strText, "first part!B");
  EXPECT_EQ(entry(0)->m_strKey, "first pa");
  EXPECT_EQ(entry(1)->m_strText, "second!C");
  EXPECT_EQ(entry(2)->m_strText, "tail");
  // The first piece only sets the start; the others follow one another.
  std::vector<std::pair<int, int>> ranges = {{6, 12}, {18, 8}, {26, 4}};
  EXPECT_EQ(recorder.ranges, ranges);
  EXPECT_EQ(recorder.titles[0], "first pa");
  DeleteObjectArray(entries);

  // The other overload splits at a backquote and letter and returns 3 here, although the letters
  // jump from B to D.
  EXPECT_EQ(SplitMarkedText(CString("x`Aa`Bb`Dd"), entries), 3);
  EXPECT_EQ(static_cast<CInfoTextEntry*>(entries[0])->m_strText, "a`B");
  DeleteObjectArray(entries);

  CString before = "kept", after;
  // Without the marker the whole text lands in the second output and the first is emptied, even if
  // it held something.
  EXPECT_FALSE(SplitAtMarker(CString("abc"), "!Z", before, after, FALSE, nullptr, nullptr));
  EXPECT_EQ(before, "");
  EXPECT_EQ(after, "abc");
}

}  // namespace
