// Live commentary items become favourites lists named by the server settings.
#include "LocalDataFixture.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/InfoRecords.h"
#include "localdata/AnswerSaver.h"
#include "localdata/LiveCommentary.h"

#include <cstring>
#include "companions/RecvSend/PacketTypes.h"
#include "foundation/TextRoutines.h"

namespace {

// Packs one item as its fixed head followed by the text. An empty text still takes one zero byte
// although its stated length is 0.
std::string Item(int group, int id, const char* title, SHORT kind, const std::string& text) {
  LiveCommentaryItem head{};
  head.nGroupId = group;
  head.nItemId = id;
  CopyZeroPadded(head.szTitle, title, sizeof head.szTitle);
  head.nItemKind = kind;
  head.wTextLength = static_cast<WORD>(text.size());
  return Bytes(&head, 1) + text + (text.empty() ? std::string(1, '\0') : "");
}

// Lays out the answer: type at 0, channel at 16, item count at 18 and the packed items from 20.
// The count is given separately, so a test can claim more or fewer items than it sends.
std::vector<BYTE> CommentaryAnswer(WORD channel, SHORT count, const std::string& items) {
  std::vector<BYTE> a(20 + items.size());
  const WORD type = PACKET_LIVE_COMMENTARY;
  memcpy(a.data(), &type, 2);
  memcpy(a.data() + 16, &channel, 2);
  memcpy(a.data() + 18, &count, 2);
  memcpy(a.data() + 20, items.data(), items.size());
  return a;
}

}  // namespace

class LiveCommentaryTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    m_folder.MakeFolder("Setting");
    // Channel 9 appears twice, with an empty name under 263 and a real one under 258. Channel 5
    // has spaces and a tail after the semicolon, which must not reach the list name.
    m_folder.Write("Setting/serversetting.ini",
                   std::string("[实时解盘-264]\r\n5= 早盘 ;x\r\n[实时解盘-263]\r\n7=午评;y\r\n9=\r\n"
                                       "[实时解盘-258]\r\n9=收评\r\n"));
  }
  std::vector<InfoItemRecord> List(const char* name) {
    int count = 0;
    const CString path = GetFavoritesFolder("实时解盘") + name + ".fav";
    InfoItemRecord* records = LoadRecordFile520(&count, path);
    // A list that cannot be loaded gives null, and the range then spans nothing. The loaded array
    // belongs to the caller and is freed after copying.
    std::vector<InfoItemRecord> out(records, records + (records ? count : 0));
    delete[] records;
    return out;
  }
};

TEST_F(LiveCommentaryTest, ChannelsFindTheirListInClassOrder) {
  struct Case {
    WORD channel;
    const char* name;
    int serverClass;
  } cases[] = {{5, "早盘", 264}, {7, "午评", 263}, {9, "收评", 258}, {11, "", -1}};
  // An empty name does not count as a match, so channel 9 passes over class 263 and is found in
  // 258. A channel without an entry gives an empty name and class -1.
  for (const Case& c : cases) {
    int cls = 0;
    EXPECT_STREQ((LPCSTR)ReadLiveCommentaryConfig(c.channel, nullptr, &cls), c.name) << c.channel;
    EXPECT_EQ(cls, c.serverClass) << c.channel;
  }
  CStringArray lists;
  ReadLiveCommentaryConfig(5, &lists, nullptr);
  std::vector<std::string> names;
  for (INT_PTR i = 0; i < lists.GetSize(); ++i) names.push_back((LPCSTR)lists[i]);
  // Classes are gathered as 263, 264, 258, not in the order of the settings file, and the empty
  // name keeps its place.
  EXPECT_EQ(names, (std::vector<std::string>{"午评", "", "早盘", "收评"}));
}

TEST_F(LiveCommentaryTest, ItemsAreWrittenOnceAndANewGroupStartsTheListOver) {
  const std::string text(100, 'T');
  // Channel 11 has no configured list, so its items go to the one called "none".
  const std::vector<BYTE> first = CommentaryAnswer(11, 2, Item(3, 4, "", 0, text) + Item(3, 5, "Own title", 1, "short"));
  ASSERT_EQ(SaveAnswerToDisk(first.data(), (int)first.size()), 1);
  ASSERT_EQ(SaveAnswerToDisk(first.data(), (int)first.size()), 1);  // already there: not doubled
  std::vector<InfoItemRecord> items = List("none");
  ASSERT_EQ(items.size(), 2u);
  // An item without a title takes the first 64 bytes of its text; they are compared by length, not
  // as a terminated string.
  EXPECT_EQ(std::string(items[0].item.szTitle, 64), std::string(64, 'T'));
  // Group 3 and item 4 join into the name of the file that holds the text. The item of kind 1
  // below uses its text as the file name instead.
  EXPECT_STREQ(items[0].item.szFileName, "34.cnt");
  EXPECT_EQ(int(items[0].item.nDate), 3);
  EXPECT_EQ(int(items[0].item.nLoginType), -1);
  EXPECT_STREQ(items[1].item.szTitle, "Own title");
  EXPECT_STREQ(items[1].item.szFileName, "short");
  EXPECT_STREQ(items[0].szLink, "%sF10资讯路径;实时解盘;none; ");
  const CString cnt = GetFavoritesFolder("实时解盘") + "none\\34.cnt";
  EXPECT_EQ(m_folder.Read(Disk(cnt)), text);

  // Group 8 differs from the stored group 3, so the list is emptied before the new item goes in.
  const std::vector<BYTE> next = CommentaryAnswer(11, 1, Item(8, 1, "Next group", 0, ""));
  ASSERT_EQ(SaveAnswerToDisk(next.data(), (int)next.size()), 1);
  items = List("none");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(items[0].item.szTitle, "Next group");
}

TEST_F(LiveCommentaryTest, ItemsCutShortAreNotStored) {
  const std::string whole = Item(3, 4, "A", 0, "abc");
  // Two items are announced but the second ends after 40 bytes: the complete one is kept and the
  // save still returns 1.
  const std::vector<BYTE> cut = CommentaryAnswer(7, 2, whole + whole.substr(0, 40));
  EXPECT_EQ(SaveAnswerToDisk(cut.data(), (int)cut.size()), 1);
  EXPECT_EQ(List("午评").size(), 1u);
  // A count of 0 stores nothing and returns 0, even with a complete item behind it.
  const std::vector<BYTE> none = CommentaryAnswer(7, 0, whole);
  EXPECT_EQ(SaveAnswerToDisk(none.data(), (int)none.size()), 0);
}
