// Title records: page kinds, part counts, sort keys, star levels and the row text.
#include "info/browse/InfoTitles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/RecordSort.h"

namespace {

// Parts beyond the fifth are dropped because the record has five places; places not given stay
// zero and do not count as parts.
InfoTitle Title(BYTE kind, BYTE format, std::vector<int> parts = {}) {
  InfoTitle t{};
  t.byKind = kind;
  t.byFormat = format;
  for (size_t i = 0; i < parts.size() && i < 5; ++i) t.nParts[i] = parts[i];
  return t;
}

TEST(InfoTitlesTest, PageKindsAndPartCounts) {
  struct Case { BYTE kind, format; std::vector<int> parts; BOOL page, mht; int count; };
  // The count is of nonzero places, not of a run from the start: 7, 0, 9, 0, 0 gives 2. Both the
  // kind and the format decide whether a record is a page, and format 2 is the MHT form.
  const Case cases[] = {
      {127, 0, {7, 0, 9, 0, 0}, TRUE, FALSE, 2},
      {127, 2, {1, 2, 3, 4, 5}, TRUE, TRUE, 5},
      {127, 1, {7, 8, 9}, FALSE, FALSE, 0},   // another format is no page, whatever its parts
      {127, 3, {}, FALSE, FALSE, 0},
      {0, 0, {7, 8}, FALSE, FALSE, 0},
  };
  for (const Case& c : cases) {
    const InfoTitle t = Title(c.kind, c.format, c.parts);
    EXPECT_EQ(InfoTitleOps::IsHtmlPage(&t), c.page) << (int)c.kind << "/" << (int)c.format;
    EXPECT_EQ(InfoTitleOps::IsMht(&t), c.mht) << (int)c.kind << "/" << (int)c.format;
    EXPECT_EQ(InfoTitleOps::CountParts(&t), c.count) << (int)c.kind << "/" << (int)c.format;
  }
}

TEST(InfoTitlesTest, SortEntryKeepsAtMost63BytesAndLeavesKeyForEmptyText) {
  TitleSortEntry entry;
  InfoTitle t{};
  entry.Set(&t, "");
  EXPECT_EQ(entry.pTitle, &t);
  for (char c : entry.szKey) EXPECT_EQ(c, 0);
  entry.Set(&t, CString('x', 70));
  // A text of 70 bytes is cut to 63, so a terminator still fits behind it.
  EXPECT_EQ(strlen(entry.szKey), 63u);
  entry.Set(&t, "abc");
  // Setting a shorter text over the 63 bytes must not leave the old ones showing.
  EXPECT_STREQ(entry.szKey, "abc");
}

TEST(InfoTitlesTest, EntriesSortByKeyTextBothWays) {
  InfoTitle t[4]{};
  const char* keys[] = {"pear", "apple", "zebra", "mango"};
  std::vector<TitleSortEntry> entries(4);
  for (int i = 0; i < 4; ++i) entries[i].Set(&t[i], keys[i]);
  RecordSortDesc desc{};
  DescribeTitleSort(desc, entries.data(), 4);
  SortFixedRecords(&desc);
  const char* up[] = {"apple", "mango", "pear", "zebra"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(entries[i].szKey, up[i]);
  // The sort moves whole entries, so the pointer stays with its key: apple was given to the second
  // title and is now first.
  EXPECT_EQ(entries[0].pTitle, &t[1]);
  // The descriptor is filled again before the second sort, so nothing the first one did to it
  // carries over.
  DescribeTitleSort(desc, entries.data(), 4);
  SortFixedRecordsDesc(&desc);
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(entries[i].szKey, up[3 - i]);
}

TEST(InfoTitlesTest, StarLevelsByPowerOfTwoCodesOnly) {
  FillStarLevelMap();
  FillStarLevelMap();  // refilled, not doubled
  EXPECT_EQ(StarLevelMap().GetCount(), 5);
  EXPECT_EQ(LookupCodeName(0x800000, StarLevelMap()), CString("★        "));
  EXPECT_EQ(LookupCodeName(0x8000000, StarLevelMap()), CString("★★★★★"));
  // The codes are single bits from 0x800000 upwards, and nCode is the number of shifts: 0x2000000
  // is 0x800000 shifted twice. 0x3000000 has two bits set and matches no entry.
  EXPECT_EQ(StarLevelMap().Lookup(0x2000000)->nCode, 2);
  EXPECT_TRUE(LookupCodeName(0x3000000, StarLevelMap()).IsEmpty());
  // Names have one width so that columns line up: one star takes 2 bytes and its 8 blanks make 10,
  // the same as five stars.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(LookupCodeName(0x800000 << i, StarLevelMap()).GetLength(), 10) << i;
}

TEST(InfoTitlesTest, RowTextHasDateTimeTwoBlanksAndTitle) {
  InfoTitle t{};
  t.nDate = 20261215;
  t.nTime = 93005;
  strcpy(t.szTitle, "公告");
  EXPECT_EQ(FormatInfoTitle(&t), CString("2026年12月15日09:30:05  公告"));
  t.nDate = 0;
  t.nTime = 0;
  memset(t.szTitle, 'A', sizeof t.szTitle);  // a full field has no terminator
  // With no date and time just the two blanks remain in front. The title must be read by the size
  // of its field, 64 bytes, and not up to a zero.
  EXPECT_EQ(FormatInfoTitle(&t), CString("  ") + CString('A', 64));
}

}  // namespace
