#include "win32/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using platform::GbkToUtf8;
using platform::Utf8ToGbk;

TEST(TextCodec, ConvertsBothWays) {
  struct Case {
    const char* gbk;  // literals compile to GBK
    const char* utf8;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"提示", "\xE6\x8F\x90\xE7\xA4\xBA"},
      {"中国a\\b", "\xE4\xB8\xAD\xE5\x9B\xBD" "a\\b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
  }
}

TEST(TextCodec, ReplacesWhatDoesNotConvertAndKeepsTheRest) {
  // A lone lead byte at the end and a lead byte before a byte that cannot follow it.
  EXPECT_EQ(GbkToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("\xFF" "b"), "\xEF\xBF\xBD" "b");
  // Bad UTF-8 and a character GBK lacks become '?', one per bad sequence start.
  EXPECT_EQ(Utf8ToGbk("x\xC3(y"), "x?(y");
  EXPECT_EQ(Utf8ToGbk("\xF0\x9F\x98\x80" "ok"), "?ok");
}

}  // namespace
