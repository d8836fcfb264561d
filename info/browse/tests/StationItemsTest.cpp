// The station's store of published items, driven by the packets the publishing and maintenance
// windows send, built here byte by byte from their layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "info/browse/tools/StationItems.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies bytes instead of casting the pointer because fields lie at unaligned offsets, such as the
// state at 203 within a title. There is no bounds check: the caller must have sized the packet
// first.
template <typename T>
void PutAt(Bytes& p, size_t at, T v) {
  memcpy(p.data() + at, &v, sizeof v);
}
template <typename T>
T GetAt(const Bytes& p, size_t at) {
  T v;
  memcpy(&v, p.data() + at, sizeof v);
  return v;
}

// A 0x0C06 packet: head, zero, title, body length, sizes, text CR LF, 82-byte names, data, zero.
Bytes PublishPacket(const std::string& title, const std::string& text, const std::vector<std::pair<std::string, std::string>>& files,
                    int state = 0) {
  std::string body = text + "\r\n";
  for (const auto& f : files) {
    // A name is padded with zeros to 80 bytes and CR LF makes the entry 82. The name must not be
    // longer than 80 bytes, since it is copied without a check.
    std::string entry(80, '\0');
    memcpy(entry.data(), f.first.data(), f.first.size());
    body += entry + "\r\n";
  }
  size_t dataSize = 0;
  for (const auto& f : files) dataSize += f.second.size();
  // 285 is 4 leading bytes, the 256-byte title, 4 for the text length, 20 for the sizes and one
  // closing zero. The size table therefore has room for five files at most.
  const size_t length = 285 + body.size() + dataSize;
  // The body is padded to a multiple of 8 after the 20-byte head, while the head keeps the
  // unpadded length. Text "text" with one 5-byte file gives 285 + 88 + 5 = 378, padded to 384, so
  // a packet of 404 bytes.
  Bytes p(20 + (length + 7) / 8 * 8, 0);
  PutAt<uint16_t>(p, 0, 0x0C06);
  PutAt<uint32_t>(p, 4, (uint32_t)length);
  PutAt<uint16_t>(p, 16, 0xFFFF);
  const size_t t = 24;
  PutAt<int>(p, t + 3, 20261216);
  PutAt<int>(p, t + 7, 93005);
  memcpy(p.data() + t + 11, title.data(), title.size());
  PutAt<int>(p, t + 203, state);
  // Every packet proposes ids from 7000 upwards, so two publications with attachments always
  // collide; the test on shared ids depends on this.
  for (size_t i = 0; i < files.size(); ++i) PutAt<int>(p, t + 211 + 4 * i, 7000 + (int)i);
  PutAt<int>(p, 20 + 260, (int)body.size());
  for (size_t i = 0; i < files.size(); ++i) PutAt<uint32_t>(p, 20 + 264 + 4 * i, (uint32_t)files[i].second.size());
  memcpy(p.data() + 20 + 284, body.data(), body.size());
  size_t at = 20 + 284 + body.size();
  for (const auto& f : files) {
    memcpy(p.data() + at, f.second.data(), f.second.size());
    at += f.second.size();
  }
  return p;
}

// A 420-byte information request of a type for a path, through a link naming an ini file.
Bytes InfoRequest(uint16_t type, const std::string& path, const std::string& iniFile) {
  Bytes p(420, 0);
  PutAt<uint16_t>(p, 0, type);
  PutAt<uint32_t>(p, 4, 0x1234);
  // The last part of the link tells the store who is asking: "ServiceTree.ini" gets the reviewers'
  // list, "InfoTree.ini" the readers'.
  const std::string link = " ;资讯类别;1;" + iniFile;
  memcpy(p.data() + 36, link.data(), link.size());
  memcpy(p.data() + 228, path.data(), path.size());
  return p;
}

// Asks for the list of category 1 and cuts the answer into titles. The body length is at 416 and
// the body at 420, with 16 bytes before the first 256-byte title; a length of 272 therefore means
// one title, at 436.
std::vector<Bytes> ListTitles(CStationItems& store, const std::string& iniFile) {
  const auto answers = store.Answer(InfoRequest(0x0502, "1\\1", iniFile));
  EXPECT_EQ(answers.size(), 1u);
  std::vector<Bytes> titles;
  if (answers.empty()) return titles;
  const Bytes& a = answers[0];
  const uint32_t n = GetAt<uint32_t>(a, 416);
  EXPECT_EQ((n - 16) % 256, 0u);
  EXPECT_EQ(a.size(), 420 + n);
  for (size_t at = 420 + 16; at + 256 <= a.size(); at += 256) titles.emplace_back(a.begin() + at, a.begin() + at + 256);
  return titles;
}

// Sends a whole title back with only its state replaced, the way a maintenance window does. The
// title starts at 28, 8 bytes into the 264-byte body.
Bytes StatePacket(const Bytes& title, int state) {
  Bytes p(20 + 264, 0);
  PutAt<uint16_t>(p, 0, 0x0C08);
  PutAt<uint32_t>(p, 4, 264);
  memcpy(p.data() + 28, title.data(), 256);
  PutAt<int>(p, 28 + 203, state);
  return p;
}

TEST(StationItemsTest, APublishedItemIsReviewedThenReadWithItsAttachments) {
  CStationItems store;
  const auto ack = store.Answer(PublishPacket("[要闻] 午后观察", "<H1>标题</H1>", {{"a.txt", "alpha"}, {"b.bin", std::string("\0\1\2", 3)}}));
  ASSERT_EQ(ack.size(), 1u);
  EXPECT_EQ(GetAt<uint16_t>(ack[0], 0), 0x0C06);

  // The reviewers see it at once, readers only once it is reviewed.
  auto review = ListTitles(store, "ServiceTree.ini");
  ASSERT_EQ(review.size(), 1u);
  EXPECT_TRUE(ListTitles(store, "InfoTree.ini").empty());
  const Bytes title = review[0];
  // 127 marks an item with attachments; an item without them has 0 here, as the next test shows.
  EXPECT_EQ(title[0], 127);
  // Offset 199 holds the item's id and offset 75 its path, the category followed by a number. The
  // path is what a text request names later on.
  EXPECT_EQ(GetAt<int>(title, 199), CStationItems::kFirstId);
  EXPECT_EQ(std::string((const char*)title.data() + 75), "1\\1001");
  EXPECT_EQ(GetAt<int>(title, 211), 7000);
  EXPECT_EQ(GetAt<int>(title, 215), 7001);
  // Attachment ids start at 211, four bytes each, and an unused slot stays zero.
  EXPECT_EQ(GetAt<int>(title, 219), 0);

  store.Answer(StatePacket(title, 1));
  const auto read = ListTitles(store, "InfoTree.ini");
  ASSERT_EQ(read.size(), 1u);

  const auto text = store.Answer(InfoRequest(0x0503, "1\\1001", ""));
  ASSERT_EQ(text.size(), 1u);
  const std::string body((const char*)text[0].data() + 420, GetAt<uint32_t>(text[0], 416));
  const std::string heading = "<H1>标题</H1>\r\n";
  EXPECT_EQ(body.substr(0, heading.size()), heading);
  // The answer is the published text, its CR LF and the two 82-byte name entries. The attachments'
  // data is not in it and has to be asked for by id.
  EXPECT_EQ(body.size(), strlen("<H1>标题</H1>") + 2 + 2 * 82);

  // The second attachment starts with a zero byte, so a store that treated data as text would
  // return it empty.
  for (const auto& [slot, data] : std::vector<std::pair<std::string, std::string>>{{"7000", "alpha"}, {"7001", std::string("\0\1\2", 3)}}) {
    const auto got = store.Answer(InfoRequest(0x0507, "1\\" + slot, ""));
    ASSERT_EQ(got.size(), 1u) << slot;
    EXPECT_EQ(std::string((const char*)got[0].data() + 420, GetAt<uint32_t>(got[0], 416)), data);
  }
  // Another category's folder does not reach the item.
  EXPECT_TRUE(store.Answer(InfoRequest(0x0507, "2\\7000", "")).empty());

  // Deleted: gone from the readers' list, kept for the reviewers (it can be restored).
  store.Answer(StatePacket(read[0], 1 | 2));
  EXPECT_TRUE(ListTitles(store, "InfoTree.ini").empty());
  EXPECT_EQ(ListTitles(store, "ServiceTree.ini").size(), 1u);
}

TEST(StationItemsTest, AStateChangeTakesOnlyStateLevelAndReviewer) {
  CStationItems store;
  // The bracketed word in the title chooses the category: this one lands in category 2, hence the
  // list path and the item path below.
  store.Answer(PublishPacket("[个股] 公告", "x", {}));
  Bytes title;
  const auto answers = store.Answer(InfoRequest(0x0502, "2\\2", "ServiceTree.ini"));
  ASSERT_EQ(answers.size(), 1u);
  title.assign(answers[0].begin() + 436, answers[0].begin() + 436 + 256);
  EXPECT_EQ(title[0], 0);  // no attachments: not an item with parts
  Bytes forged = title;
  // Ten bytes are the nine characters and the terminator, so the forged path would read as a
  // complete string if the store took it over.
  memcpy(forged.data() + 75, "..\\..\\etc", 10);
  PutAt<int>(forged, 207, 0x2000000);
  PutAt<int>(forged, 243, 8);
  store.Answer(StatePacket(forged, 1));
  const auto after = store.Snapshot();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(std::string((const char*)after[0].title.data() + 75), "2\\1001");
  EXPECT_EQ(GetAt<int>(after[0].title, 203), 1);
  EXPECT_EQ(GetAt<int>(after[0].title, 207), 0x2000000);
  EXPECT_EQ(GetAt<int>(after[0].title, 243), 8);
}

TEST(StationItemsTest, TwoItemsNeverShareAnAttachmentId) {
  CStationItems store;
  store.Answer(PublishPacket("[要闻] 原稿", "x", {{"a.txt", "first"}}));
  store.Answer(PublishPacket("[要闻] 审核稿", "x", {{"a.txt", "second"}}));
  const auto items = store.Snapshot();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(GetAt<int>(items[0].title, 211), 7000);
  // The first item already holds 7000, so the store has to give the second item's attachment
  // another id and write it into the title.
  const int second = GetAt<int>(items[1].title, 211);
  EXPECT_NE(second, 7000);
  const auto got = store.Answer(InfoRequest(0x0507, "1\\" + std::to_string(second), ""));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::string((const char*)got[0].data() + 420, GetAt<uint32_t>(got[0], 416)), "second");
}

TEST(StationItemsTest, MalformedPublicationsAreRefusedWhole) {
  // Each case overwrites one 32-bit field of a packet that is otherwise valid, so a refusal can
  // only come from that field.
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
  };
  // Offsets in the packet: 4 the body length, 280 the body's declared text length, 284 the first size.
  const Case cases[] = {
      {"body length beyond the packet", 4, 0x7FFFFFF0},
      {"item body beyond the body", 280, 0x100000},
      {"item body too short for its table", 280, 10},
      {"attachment beyond the body", 284, 4000},
      {"attachment above the limit", 284, CStationItems::kMaxAttachment + 1},
  };
  for (const Case& c : cases) {
    // A fresh store for each case keeps the count meaningful: zero shows that nothing of the
    // refused packet was kept.
    CStationItems store;
    Bytes p = PublishPacket("[要闻] t", "text", {{"a.txt", "alpha"}});
    PutAt<uint32_t>(p, c.at, c.value);
    EXPECT_TRUE(store.Answer(p).empty()) << c.what;
    EXPECT_EQ(store.Count(), 0u) << c.what;
  }
  CStationItems store;
  // Twelve bytes are less than the 20-byte head.
  EXPECT_TRUE(store.Answer(Bytes(12, 0)).empty());
  EXPECT_TRUE(store.Answer(InfoRequest(0x0503, "1\\..\\x", "")).empty());
}

// A text request carries the asker's number at 4, the text length at 16 and the text from 20; the
// answer uses the same layout.
TEST(StationItemsTest, TextRequestsAnswerTheActionsWithTheAskersNumber) {
  CStationItems store;
  const std::string text = "Action=getServiceDetail\r\n";
  Bytes p(20 + text.size(), 0);
  PutAt<uint16_t>(p, 0, 0x0C0A);
  PutAt<uint32_t>(p, 4, 0xABCD);
  PutAt<uint32_t>(p, 16, (uint32_t)text.size());
  memcpy(p.data() + 20, text.data(), text.size());
  const auto answers = store.Answer(p);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(GetAt<uint16_t>(answers[0], 0), 0x0C0A);
  EXPECT_EQ(GetAt<uint32_t>(answers[0], 4), 0xABCDu);
  const std::string reply((const char*)answers[0].data() + 20, GetAt<uint32_t>(answers[0], 16));
  // The action name comes back in lower case: 7 characters for "Action=", 16 for the name and 2
  // for CR LF make the 25 compared.
  EXPECT_EQ(reply.substr(0, 25), "Action=getservicedetail\r\n");
  // The number 1 accompanies a reply that does carry the data, so it does not signal a failure
  // here.
  EXPECT_EQ(StationTextField(reply, "errorno"), "1");
  EXPECT_NE(StationTextField(reply, "getservicedetail").find("1|要闻|101|要闻,0|要闻"), std::string::npos);
}

}  // namespace
