// Folding of queued answers: a newer answer to the same request takes the older one's place, the
// older records of stocks it lacks kept ahead of its own; answers of other requests, of unknown
// layouts or of other kinds stay apart.
#include "companions/RecvSend/AnswerFolding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

// An answer of `type` to request (serial, requester) with one 12-byte record per code
// ("600000:price"), the count 16 or 32 bits wide.
Packet Answer(uint16_t type, uint8_t serial, uint32_t requester, const std::vector<std::pair<std::string, int>>& records,
              bool wide) {
  Packet p(20, 0);
  memcpy(p.data(), &type, 2);
  p[2] = serial;
  memcpy(p.data() + 4, &requester, 4);
  p[8] = 0xAB;  // a head byte that may differ between sends
  if (wide) {
    const int32_t n = (int32_t)records.size();
    memcpy(p.data() + 16, &n, 4);
  } else {
    const int16_t n = (int16_t)records.size();
    memcpy(p.data() + 16, &n, 2);
  }
  for (const auto& [code, price] : records) {
    uint8_t record[12] = {0x01, 0x11};
    memcpy(record + 2, code.data(), 6);
    memcpy(record + 8, &price, 4);
    p.insert(p.end(), record, record + sizeof record);
  }
  return p;
}

// A newer whole state of the same request (same stocks, same length) takes the older one's place;
// answers whose records differ are not merged by an even split of their bytes, since a real quote
// record's length follows its market's layout, and nothing folds past an answer queued between.
TEST(AnswerFolding, OnlyTheSameRequestsWholeStateTakesTheOlderOnesPlace) {
  for (const auto& [type, wide] : {std::pair<uint16_t, bool>{0x0A01, true}, {0x0201, false}}) {
    Packet older = Answer(type, 7, 42, {{"600000", 100}, {"600036", 200}}, wide);
    Packet newer = Answer(type, 7, 42, {{"600000", 101}, {"600036", 201}}, wide);
    newer[8] = 0xCD;
    ASSERT_TRUE(companions::FoldAnswer(older, newer, {}, false)) << type;
    EXPECT_EQ(older, newer) << type;

    // Pushes of one request carry other stocks each time: one as long as the older one keeps the
    // older one's stocks (the flood benchmark lost their newest prices).
    Packet others = Answer(type, 7, 42, {{"600000", 100}, {"600036", 200}}, wide);
    const Packet othersBefore = others;
    EXPECT_FALSE(companions::FoldAnswer(others, Answer(type, 7, 42, {{"600519", 300}, {"000001", 400}}, wide), {}, false))
        << type;
    EXPECT_FALSE(companions::FoldAnswer(others, Answer(type, 7, 42, {{"600036", 201}, {"600000", 101}}, wide), {}, false))
        << type;
    EXPECT_EQ(others, othersBefore) << type;

    Packet kept = Answer(type, 7, 42, {{"600000", 100}, {"600036", 200}, {"000001", 300}}, wide);
    const Packet before = kept;
    EXPECT_FALSE(companions::FoldAnswer(kept, Answer(type, 7, 42, {{"600036", 201}, {"600519", 400}}, wide), {}, false))
        << type;
    EXPECT_EQ(kept, before) << type;
    std::set<std::string> codes;
    ASSERT_TRUE(companions::AnswerCodes(Answer(0x0201, 1, 9, {{"600036", 250}}, false), &codes));
    EXPECT_FALSE(companions::FoldAnswer(kept, Answer(type, 7, 42, {{"600000", 1}, {"600036", 2}, {"000001", 3}}, wide),
                                        codes, true))
        << type;
    EXPECT_EQ(kept, before) << type;
  }
  // A ranked page folds only into the page right before it.
  Packet page = Answer(0x0203, 3, 9, {{"600000", 1}}, false);
  EXPECT_FALSE(companions::FoldAnswer(page, Answer(0x0203, 3, 9, {{"600036", 2}}, false), {}, true));
  std::set<std::string> codes;
  EXPECT_FALSE(companions::AnswerCodes(page, &codes));  // a page's records are not told apart here
}

TEST(AnswerFolding, ARankedPageIsReplacedWhole) {
  Packet older = Answer(0x0203, 3, 9, {{"600000", 1}, {"600036", 2}}, false);
  const Packet newer = Answer(0x0203, 3, 9, {{"600519", 3}}, false);
  ASSERT_TRUE(companions::FoldAnswer(older, newer, {}, false));
  EXPECT_EQ(older, newer);
}

TEST(AnswerFolding, AnswersOfOtherRequestsOrLayoutsStayApart) {
  const Packet base = Answer(0x0A01, 7, 42, {{"600000", 100}}, true);
  struct Case {
    const char* what;
    Packet newer;
  } cases[] = {
      {"another requester", Answer(0x0A01, 7, 43, {{"600000", 101}}, true)},
      {"another serial", Answer(0x0A01, 8, 42, {{"600000", 101}}, true)},
      {"another type", Answer(0x0201, 7, 42, {{"600000", 101}}, false)},
      {"a kind not folded", Answer(0x0402, 7, 42, {{"600000", 101}}, true)},
      {"records of another length", [] {
         Packet p = Answer(0x0A01, 7, 42, {{"600000", 101}}, true);
         p.push_back(0);
         return p;
       }()},
      {"a count beyond the bytes", [] {
         Packet p = Answer(0x0A01, 7, 42, {{"600000", 101}}, true);
         const int32_t n = 1000;
         memcpy(p.data() + 16, &n, 4);
         return p;
       }()},
      {"a cut head", Packet(10, 0)},
  };
  for (const Case& c : cases) {
    Packet older = base;
    EXPECT_FALSE(companions::FoldAnswer(older, c.newer, {}, false)) << c.what;
    EXPECT_EQ(older, base) << c.what;
  }
}

}  // namespace
