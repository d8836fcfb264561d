// Publishing packets, item bodies with their stamps and attachment tables, and the title line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "info/web/InfoPublish.h"

namespace {

// Writes the numbers as consecutive 4-byte values from TITLE_SLOTS_AT, so {501, 502} lands at
// offsets 0 and 4 from there. The title is zeroed first, so the slots not given stay 0.
InfoTitle ItemWithSlots(std::initializer_list<int> slots) {
  InfoTitle t{};
  t.byKind = 127;
  int i = 0;
  for (int s : slots) SetTitleInt(t, TITLE_SLOTS_AT + 4 * i++, s);
  return t;
}

// Gives a stamp as the raw bytes of its object, which is the form in which it stands in a body;
// the tests can then simply join stamps and text.
std::string StampBytes(int kind, const char* role, const char* name) {
  InfoStamp s;
  s.Set(kind, role, name);
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// One table entry is 82 bytes: the name padded with zeros to 80, then CR LF. A name longer than 80
// bytes would be damaged by the line end or overrun the entry.
std::string AttachmentEntry(const char* name) {
  std::string entry(82, '\0');
  memcpy(&entry[0], name, strlen(name));
  entry[80] = '\r';
  entry[81] = '\n';
  return entry;
}

}  // namespace

TEST(InfoPublishPackets, PacketIsHeadBodyAndZeroPaddingToEightBytes) {
  struct Case {
    int body;
    size_t packet;
  } cases[] = {{264, 284}, {265, 292}, {1, 28}, {8, 28}, {9, 36}};
  // The body is rounded up to a multiple of 8 and the 20-byte head is added: 264 gives 284, while
  // 265 is padded to 272 and gives 292.
  for (const Case& c : cases) {
    std::string body(c.body, 'x');
    const std::vector<BYTE> p = BuildInfoPacket(INFO_PACKET_STATE, body.data(), c.body);
    ASSERT_EQ(p.size(), c.packet) << c.body;
    WORD type, marker;
    DWORD length;
    memcpy(&type, p.data(), 2);
    memcpy(&length, p.data() + 4, 4);
    memcpy(&marker, p.data() + 16, 2);
    EXPECT_EQ(type, INFO_PACKET_STATE);
    // The head holds the length without the padding, so a receiver can tell the body from the
    // zeros after it.
    EXPECT_EQ(length, (DWORD)c.body);
    EXPECT_EQ(marker, 0xFFFF);
    EXPECT_EQ(memcmp(p.data() + 20, body.data(), c.body), 0);
    for (size_t i = 20 + c.body; i < p.size(); ++i) EXPECT_EQ(p[i], 0) << i;
  }
  // Neither a missing body nor a length of zero makes a packet; the result is empty, not a bare
  // head.
  EXPECT_TRUE(BuildInfoPacket(INFO_PACKET_PUBLISH, nullptr, 10).empty());
  EXPECT_TRUE(BuildInfoPacket(INFO_PACKET_PUBLISH, "x", 0).empty());
}

TEST(InfoPublishBody, AttachmentTableIsCutFromTheEndByTheTitlesSlots) {
  const InfoTitle item = ItemWithSlots({501, 502});
  // 1000 bytes: 834 of text, CR LF, then the two 82-byte entries.
  std::string body = std::string(834, 'h') + "\r\n" + AttachmentEntry("a.doc") + AttachmentEntry("b.xls");
  ASSERT_EQ(body.size(), 1000u);
  CString text;
  std::vector<InfoAttachment*> attachments;
  // Without stamps to look for, the text keeps its own CR LF and gets another one, hence the two
  // line ends expected below.
  ASSERT_EQ(ParseInfoBody(&item, body.data(), (int)body.size(), text, &attachments, nullptr, nullptr), 1);
  EXPECT_EQ(std::string(text, text.GetLength()), std::string(834, 'h') + "\r\n\r\n");
  // Looking for stamps too leaves the text without its CR LF.
  InfoStamp byline, second;
  std::vector<InfoAttachment*> again;
  ParseInfoBody(&item, body.data(), (int)body.size(), text, &again, &byline, &second);
  EXPECT_EQ(std::string(text, text.GetLength()), std::string(834, 'h'));
  FreeInfoAttachments(again);
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_STREQ(attachments[0]->szName, "a.doc");
  EXPECT_STREQ(attachments[1]->szName, "b.xls");
  // The low bits count the attachments from 1 and 0x80 is set in both. The ids come from the
  // title's slots, in the same order as the table.
  EXPECT_EQ(attachments[0]->byFlags, 0x81);
  EXPECT_EQ(attachments[1]->byFlags, 0x82);
  EXPECT_EQ(attachments[1]->dwId, 502u);
  EXPECT_FALSE(attachments[0]->IsDownloaded());
  // The parser fills the list with plain pointers that the caller has to free, which is why both
  // lists are released separately.
  FreeInfoAttachments(attachments);
}

TEST(InfoPublishBody, AWildSlotCountNeverReadsPastTheBody) {
  InfoTitle item = ItemWithSlots({1000000});
  SetTitleInt(item, TITLE_COUNT_IN_SLOT_AT, 1);  // the count stands in the first slot
  const std::string body(200, 'q');
  CString text;
  std::vector<InfoAttachment*> attachments;
  // A million entries of 82 bytes would start far in front of a 200-byte body. The call still
  // succeeds: the table is ignored and the whole body is taken as text.
  ASSERT_EQ(ParseInfoBody(&item, body.data(), (int)body.size(), text, &attachments, nullptr, nullptr), 1);
  EXPECT_TRUE(attachments.empty());
  EXPECT_EQ(text.GetLength(), 200);
}

TEST(InfoPublishBody, StampsAreFoundFromTheEndOfTheText) {
  struct Case {
    const char* name;
    std::string body;
    const char* text;
    int bylineKind;
    int secondKind;
  };
  const std::string one = StampBytes(1, "作者", "张三"), two = StampBytes(2, "编辑", "李四"), three = StampBytes(3, "x", "y");
  const std::string noMagic(70, 'z');
  const Case cases[] = {
      {"byline then second", "<p>hi</p>" + one + two + "\r\n", "<p>hi</p>", 1, 2},
      {"a kind 3 between is passed over", "<p>hi</p>" + one + three + two + "\r\n", "<p>hi</p>", 1, 2},
      {"a run without magic ends the scan", "<p>hi</p>" + one + noMagic + two + "\r\n", nullptr, 255, 2},
      {"the text is exactly one stamp", one + "\r\n", nullptr, 1, 255},
      {"no stamp", "<p>plain</p>\r\n", "<p>plain</p>", 255, 255},
  };
  for (const Case& c : cases) {
    CString text;
    InfoStamp byline, second;
    ASSERT_EQ(ParseInfoBody(nullptr, c.body.data(), (int)c.body.size(), text, nullptr, &byline, &second), 1) << c.name;
    // A null text means that the case checks the stamps alone; for those two bodies the text is
    // compared after the loop.
    if (c.text) { EXPECT_EQ(std::string(text, text.GetLength()), c.text) << c.name; }
    // 255 is the kind of a newly made stamp, so it stands for "not found". The stamps are declared
    // inside the loop so that no result is carried over from the case before.
    EXPECT_EQ(byline.kind, c.bylineKind) << c.name;
    EXPECT_EQ(second.kind, c.secondKind) << c.name;
  }
  // Text cut before the last non-stamp run: everything up to and with the run stays.
  CString text;
  InfoStamp byline, second;
  // From the end, the second stamp is found first; the 70 z's then stop the scan, so the byline in
  // front of them is never reached. It stays in the text, which is 9 + 70 + 70 = 149 bytes long.
  const std::string body = "<p>hi</p>" + one + noMagic + two + "\r\n";
  ParseInfoBody(nullptr, body.data(), (int)body.size(), text, nullptr, &byline, &second);
  EXPECT_EQ(std::string(text, text.GetLength()), "<p>hi</p>" + one + noMagic);
  CString whole;
  const std::string single = one + "\r\n";
  ParseInfoBody(nullptr, single.data(), (int)single.size(), whole, nullptr, &byline, &second);
  // When the stamp is all there is, it is still reported but not cut off, so the text keeps the
  // stamp and its CR LF.
  EXPECT_EQ(std::string(whole, whole.GetLength()), single);
  EXPECT_EQ(ParseInfoBody(nullptr, nullptr, 10, text, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ParseInfoBody(nullptr, "x", 0, text, nullptr, nullptr, nullptr), 0);
}

TEST(InfoPublishBody, StampSetFillsBlanksAndCutsLongTexts) {
  InfoStamp s;
  s.Set(1, "作者", "一个非常非常非常非常非常非常非常非常非常非常非常长的名字");
  EXPECT_TRUE(IsInfoStamp(&s));
  // The two characters take four bytes in the code page used here; the other sixteen of the field
  // must be spaces, not zeros.
  EXPECT_EQ(memcmp(s.text1, "作者", 4), 0);
  for (int i = 4; i < 20; ++i) EXPECT_EQ(s.text1[i], ' ');
  // The name is longer than its field and is cut, so the stamp keeps its fixed 70 bytes, on which
  // the scan from the end depends.
  EXPECT_EQ(s.ToText().GetLength(), 70);
  InfoStamp blank;
  EXPECT_EQ(blank.kind, 255);
  EXPECT_EQ(std::string(blank.text2, 40), std::string(40, ' '));
}

TEST(InfoPublishTitle, TitleLineLevelMaskAndStateTexts) {
  InfoTitle t{};
  t.nDate = 20060315;
  t.nTime = 93005;
  strcpy(t.szTitle, "abc");
  // The time is a number without its leading zero: 93005 is filled up to 09:30:05.
  EXPECT_STREQ(FormatInfoTitle(t), "2006年03月15日09:30:05  abc");
  t.nDate = 0;
  t.nTime = 0;
  // A zero date is left out altogether, and a zero time is shown as one second past midnight.
  EXPECT_STREQ(FormatInfoTitle(t), "00:00:01  abc");
  memset(t.szTitle, 'x', sizeof t.szTitle);  // 64 characters without terminator
  // Eight characters of time, two spaces and 64 of title make 74. A title that fills its field has
  // no terminator, so the reading must stop at the field's size.
  EXPECT_EQ(FormatInfoTitle(t).GetLength(), 8 + 2 + 64);

  struct Level {
    int bits, mask;
  } levels[] = {{0x3000000, 0x2000000}, {0x0F800000, 0x8000000}, {0x800000, 0x800000}, {0x1, 0}, {0, 0}};
  // The highest level bit is the one kept: 0x3000000 has two bits set and gives 0x2000000. Bit 0
  // is no level and gives 0.
  for (const Level& l : levels) EXPECT_EQ(GetInfoLevelMask(l.bits), l.mask) << std::hex << l.bits;

  EXPECT_STREQ(ReviewStateText(1), "已审核");
  // The same number means different things to the three functions: 8 is "not reviewed" here but
  // "returned" for ReturnStateText.
  EXPECT_STREQ(ReviewStateText(8), "未审核");
  EXPECT_STREQ(VoidStateText(12), "已作废");
  EXPECT_STREQ(VoidStateText(1), "");
  EXPECT_STREQ(ReturnStateText(8), "已退回");
  EXPECT_STREQ(ReturnStateText(4), "");
}

TEST(InfoPublishRequest, PublishBodyCarriesTextNamesAndData) {
  InfoTitle title{};
  strcpy(title.szTitle, "[要闻] 标题");
  InfoAttachment doc;
  strcpy(doc.szName, "x.doc");
  doc.data.assign(300, 7);
  doc.dwSize = 300;
  const CString text = "<p>正文</p>";
  // The attachment is a local object passed by address, so the request may copy its data but must
  // not free it.
  const std::vector<BYTE> body = BuildPublishRequest(title, text, {&doc});
  const int L = text.GetLength() + 2 + 82;
  // 284 bytes come before the text, then L bytes of text, CR LF and the 82-byte name entry, then
  // the 300 bytes of data and one closing zero.
  ASSERT_EQ(body.size(), (size_t)(285 + L + 300));
  int length, size0, size1;
  memcpy(&length, body.data() + 260, 4);
  memcpy(&size0, body.data() + 264, 4);
  memcpy(&size1, body.data() + 268, 4);
  EXPECT_EQ(length, L);
  EXPECT_EQ(size0, 300);
  // The second size stays zero because there is one attachment.
  EXPECT_EQ(size1, 0);
  // The title takes bytes 4 to 259, directly in front of the length at 260.
  EXPECT_EQ(memcmp(body.data() + 4, &title, 256), 0);
  EXPECT_EQ(memcmp(body.data() + 284, (LPCSTR)text, text.GetLength()), 0);
  EXPECT_EQ(memcmp(body.data() + 284 + text.GetLength(), "\r\n", 2), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(body.data() + 284 + text.GetLength() + 2), "x.doc");
  EXPECT_EQ(body[284 + L], 7);
  EXPECT_EQ(body.back(), 0);
}

TEST(InfoPublishRequest, ListEntryAssignCopiesOnlyAWholeEntry) {
  InfoListEntry source;
  source.nId = 5;
  source.nPosition = 2;
  source.pTitle = new InfoTitle{};
  source.pTitle->nDate = 20070105;
  InfoListEntry copy;
  copy.Assign(source);
  ASSERT_NE(copy.pTitle, nullptr);
  // The copy must have a title of its own; with a shared pointer, changing or releasing one
  // entry's title would affect the other.
  EXPECT_NE(copy.pTitle, source.pTitle);
  EXPECT_EQ(copy.pTitle->nDate, 20070105);
  InfoListEntry empty, target;
  target.Assign(empty);
  EXPECT_EQ(target.pTitle, nullptr);
  // Assigning from an entry without a title changes nothing, so the target still has the id of a
  // new entry.
  EXPECT_EQ(target.nId, -1);
}

TEST(InfoPublishAssociation, NamesWithoutAnExtensionNeedNoRegistry) {
  EXPECT_EQ(OpenWithAssociatedProgram(""), 0);
  EXPECT_EQ(OpenWithAssociatedProgram("report"), 0);
  // This name does have an extension, but one that no program is expected to be registered for, so
  // the lookup fails and the answer is 0 as well.
  EXPECT_EQ(OpenWithAssociatedProgram(".qv-unknown-extension"), 0);
}
