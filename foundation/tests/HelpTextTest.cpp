/*
 * Checks the help lookup, which finds a key in the file and returns the text up to the next key. A
 * lookup can also write: an unknown key is appended to an existing file, so the tests compare the
 * file's content as well as the answer.
 */
#include "foundation/HelpText.h"

#include <gtest/gtest.h>

#include "ProgramFolderFixture.h"

namespace {

class HelpTextTest : public ProgramFolderTest {
protected:
  CString Lookup(const char* key) { return LookupHelpId(Win("Setting\\HelpID.cfg").c_str(), key); }
};

TEST_F(HelpTextTest, TextRunsToTheNextKey) {
  WriteHostFile("Setting/HelpID.cfg", "[A]\r\nAlpha\r\n[B]\r\nBeta");
  EXPECT_STREQ(Lookup("[A]"), "Alpha\r\n");
  EXPECT_STREQ(Lookup("[B]"), "Beta");
  EXPECT_EQ(ReadHostFile("Setting/HelpID.cfg"), "[A]\r\nAlpha\r\n[B]\r\nBeta");
}

TEST_F(HelpTextTest, UnknownKeyIsAppendedOnce) {
  const std::string start = "[A]\r\nAlpha\r\n";
  WriteHostFile("Setting/HelpID.cfg", start);
  EXPECT_STREQ(Lookup("[新窗口]"), HELP_TEXT_MISSING);
  // The appended entry is a line break, the key and another line break, with no text; the second
  // lookup finds it and must not append again.
  CString grown = CString(start.c_str()) + "\r\n[新窗口]\r\n";
  EXPECT_EQ(ReadHostFile("Setting/HelpID.cfg"), std::string((LPCSTR)grown));
  EXPECT_STREQ(Lookup("[新窗口]"), "这是什么?");
  EXPECT_EQ(ReadHostFile("Setting/HelpID.cfg"), std::string((LPCSTR)grown));
  EXPECT_EQ(CString(HELP_TEXT_MISSING).GetLength(), 9);
}

TEST_F(HelpTextTest, FirstOccurrenceAnywhereWins) {
  WriteHostFile("Setting/HelpID.cfg", "[A]\r\nsee [B] here\r\n[B]\r\nBeta");
  // The search is a plain substring match, so the mention inside the first entry hides the real
  // one.
  EXPECT_STREQ(Lookup("[B]"), " here\r\n");
}

TEST_F(HelpTextTest, EmptyKeyAndMissingFileTouchNothing) {
  WriteHostFile("Setting/HelpID.cfg", "[A]\r\nAlpha");
  EXPECT_STREQ(Lookup(""), HELP_TEXT_MISSING);
  EXPECT_EQ(ReadHostFile("Setting/HelpID.cfg"), "[A]\r\nAlpha");
  CString out;
  LookupHelpId(out, Win("Setting\\none.cfg").c_str(), "[A]");
  EXPECT_STREQ(out, HELP_TEXT_MISSING);
  EXPECT_FALSE(HostExists("Setting/none.cfg"));
}

}  // namespace
