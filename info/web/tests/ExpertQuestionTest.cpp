// The expert question record, the day's question file and the export of answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/IniAccess.h"
#include "foundation/tests/InfoFixture.h"
#include "info/web/ExportOnlineFile.h"

namespace {

class ExpertQuestionTest : public InfoFolderTest {};

// Fills the record in place and returns a reference to the same object. Nothing is moved out, so a
// named record passed through std::move keeps the fields. For a temporary, the reference is good
// only until the end of the full expression.
CExpertQuestion& Asked(CExpertQuestion&& q, const char* name, const char* code, const char* question, int date) {
  q.m_strName = name;
  q.m_strCode = code;
  q.m_strQuestion = question;
  q.m_nDate = date;
  return q;
}

// Percent-encoding by the form rules, from the bytes.
std::string PlainEncode(const std::string& text) {
  std::string out;
  // The bytes must be unsigned: a negative char is not a valid argument for isalnum, and %02X
  // would print it sign-extended. An & becomes %26, and each byte of a Chinese character gets its
  // own escape.
  for (unsigned char c : text) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') out += (char)c;
    else if (c == ' ') out += '+';
    else {
      char hex[4];
      snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

TEST_F(ExpertQuestionTest, AnswerLinesFillTheRecord) {
  // A line holds number, user, question, expert, answer and time, with an optional stock code at
  // the end. 200701051432 splits into the date 20070105 and 14:32; 0905 shows as 9:5 because the
  // parts are not padded. Square brackets in the question become round ones. The last case has no
  // time field and must leave the record empty.
  struct Case {
    const char* line;
    const char* name;
    const char* code;
    const char* question;
    const char* answer;
    int date;
  } cases[] = {
      {"7/u01/[600000]后市如何/e01/持有/200701051432", "u01", "", "(600000)后市如何", "持有 (14:32)", 20070105},
      {"8/u02/[a][b]/e01/看多/200701050905", "u02", "", "(a)[b]", "看多 (9:5)", 20070105},
      {"9/u03/能买吗/e02/等待/200701051000/000001", "u03", "000001", "能买吗", "等待 (10:0)", 20070105},
      {"1/u04/q/e/a", "", "", "", "", 0},
  };
  for (const Case& c : cases) {
    CExpertQuestion q;
    q.ParseAnswerLine(c.line);
    EXPECT_STREQ(q.m_strName, c.name) << c.line;
    EXPECT_STREQ(q.m_strCode, c.code) << c.line;
    EXPECT_STREQ(q.m_strQuestion, c.question) << c.line;
    if (c.date) {
      EXPECT_STREQ(q.m_strAnswer, c.answer) << c.line;
      EXPECT_EQ(q.m_nDate, c.date) << c.line;
    } else {
      EXPECT_FALSE(q.IsValid()) << c.line;
    }
  }
  // The key of an answered line equals the one saved when the question was sent with its code.
  CExpertQuestion answered;
  // The code stays part of the question here and m_strCode is empty, yet both records give a key
  // with (600000) before the question. That match lets an answer find the question it belongs to.
  answered.ParseAnswerLine("7/u01/[600000]后市如何/e01/持有/200701051432");
  EXPECT_STREQ(answered.FormatQuestionKey(), Asked(CExpertQuestion(), "u01", "600000", "后市如何", 20070105).FormatQuestionKey());
}

TEST_F(ExpertQuestionTest, PostBodyEncodesEveryValue) {
  CExpertQuestion q;
  Asked(std::move(q), "u01&x=1", "600000", "后市如何? a&b=c", 20070105);
  // No expert was chosen, so the record's default name is sent. The & and = inside the values must
  // arrive escaped, or the receiver would split them into further fields.
  const std::string expected = "name=" + PlainEncode("u01&x=1") + "&specialname=" + PlainEncode("全部专家") +
                               "&stockcode=600000&content=" + PlainEncode("后市如何? a&b=c") + "&isfrom=2";
  const CString body = q.FormatPostBody();
  EXPECT_EQ(std::string(body, body.GetLength()), expected);
  // Exactly the form's own five separators remain.
  int ampersands = 0;
  for (char c : expected) ampersands += c == '&';
  EXPECT_EQ(ampersands, 4);
}

TEST_F(ExpertQuestionTest, TheFileKeepsOneDayAndKnowsWhatWasAsked) {
  const CString file = CExpertQuestion::QuestionFilePath();
  CExpertQuestion first;
  Asked(std::move(first), "u01", "600000", "后市如何", 20070105);
  first.Save();
  // State 1 is a question saved without an answer; 2, further down, is one with its answer.
  EXPECT_EQ(first.GetAnswerState(), 1);
  CExpertQuestion again;
  EXPECT_EQ(again.SetQuestion("u01", "600000", "后市如何"), 0) << "the same question was asked today";
  EXPECT_EQ(again.SetQuestion("u01", "600000", "明天呢"), 1);

  CExpertQuestion next;
  Asked(std::move(next), "u01", "", "下周呢", 20070106);
  next.m_strExpert = "e01";
  next.m_strAnswer = "观望";
  next.Save();
  // Saving a record of the 6th drops the entries of the 5th, so just one key remains.
  EXPECT_EQ(ReadProfileIntDefault("Setting", "Date", 0, file), 20070106);
  CStringArray keys;
  ReadProfileSectionKeys("Data", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_STREQ(keys[0], "u01 问: 下周呢");
  EXPECT_EQ(next.GetAnswerState(), 2);

  int length = 0, date = 0;
  char* text = CExpertQuestion::LoadHistoryText(&length, &date);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "u01 问: 下周呢\r\ne01 答: 观望\r\n\r\n");
  // The length includes the terminating zero.
  EXPECT_EQ(length, (int)strlen(text) + 1);
  EXPECT_EQ(date, 20070106);
  // The caller owns the text and releases it with delete[].
  delete[] text;
}

TEST_F(ExpertQuestionTest, AnEmptyDayHasNoHistory) {
  int length = -1;
  EXPECT_EQ(CExpertQuestion::LoadHistoryText(&length, nullptr), nullptr);
  // Without history the pointer is null but the length is still 1, so callers must test the
  // pointer, not the length. A null date pointer is accepted.
  EXPECT_EQ(length, 1);
}

TEST_F(ExpertQuestionTest, ExportSavesEveryLineAndExportsTheUsersPairs) {
  CStringArray lines;
  lines.Add("1/u01/q1/e01/a1/200701051000/600000");
  lines.Add("2/u02/q2/e01/a2/200701051001/600001");
  lines.Add("bad line");
  lines.Add("3/u01/q3/e02/a3/200701061100/600002");
  BYTE record[520] = {};
  // U01 finds the lines of u01, so the user is compared without regard to case. The malformed line
  // is skipped and does not stop the export.
  EXPECT_EQ(CExpertQuestion::ExportAnswers(&lines, record, "U01"), 1);
  // The last date processed empties the day's file again: only its lines stay.
  const CString file = CExpertQuestion::QuestionFilePath();
  EXPECT_EQ(ReadProfileIntDefault("Setting", "Date", 0, file), 20070106);
  CStringArray keys;
  ReadProfileSectionKeys("Data", keys, file);
  ASSERT_EQ(keys.GetSize(), 1);
  int date = 0;
  // The record has the date at 3, the title at 11 and the file name at 75; the date is unaligned
  // and therefore copied out.
  memcpy(&date, record + 3, 4);
  EXPECT_EQ(date, 20070106);
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 11), "我的专家");
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 75), "20070106.cnt");
  std::string html;
  {
    // The file is closed at the end of this block, before the later exports write to the same
    // folder.
    CFile content;
    ASSERT_TRUE(content.Open(GetFavoritesFolder("我的专家\\") + "我的专家\\20070106.cnt", CFile::modeRead | CFile::shareDenyNone));
    html.resize((size_t)content.GetLength());
    content.Read(&html[0], (UINT)html.size());
  }
  // The pair of the 5th is found in the file named after the 6th, the latest date among the lines.
  EXPECT_NE(html.find("u01 问: (600000)q1<br>e01 答: a1 (10:0)<br><br>"), std::string::npos);
  EXPECT_EQ(html.find("u02"), std::string::npos) << "another user's pair";
  // Another day's export appends to its own files; the same day is not listed twice.
  EXPECT_EQ(CExpertQuestion::ExportAnswers(&lines, nullptr, "u01"), 0);
  // Nobody's pairs match: nothing is exported, but the lines are still saved.
  EXPECT_EQ(CExpertQuestion::ExportAnswers(&lines, nullptr, "nobody"), -1);
  // A missing line array gives the same -1 as an export without matches.
  EXPECT_EQ(CExpertQuestion::ExportAnswers(nullptr, nullptr, "u01"), -1);
}

}  // namespace
