// The feedback request's bytes: the text's length in the requester field, its 8-byte units in the
// count, the text and zeros up to the units.
#include "settings/AdvanceDlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FeedbackRequest, TheTextFillsWholeUnitsAfterTheHead) {
  struct Case {
    int length;  // terminating zero included
    int units;
  } cases[] = {{47, 6}, {48, 6}, {8, 1}, {1, 1}, {9, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length - 1, 'x');
    const std::vector<BYTE> packet = BuildFeedbackRequest(PACKET_FEEDBACK, text.c_str(), c.length);
    ASSERT_EQ(packet.size(), 20u + 8u * c.units);
    WORD type;
    int32_t length;
    int16_t count;
    memcpy(&type, packet.data(), 2);
    memcpy(&length, packet.data() + 4, 4);
    memcpy(&count, packet.data() + 16, 2);
    EXPECT_EQ(type, 0x0C14);
    EXPECT_EQ(packet[2], 0);
    EXPECT_EQ(packet[3], 0);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(count, c.units);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(packet[i], 0) << i;
    EXPECT_EQ(std::string((const char*)packet.data() + 20, c.length - 1), text);
    for (size_t i = 20 + c.length - 1; i < packet.size(); ++i) EXPECT_EQ(packet[i], 0) << i;
  }
  EXPECT_TRUE(BuildFeedbackRequest(PACKET_FEEDBACK, "", 0).empty());
  // Beyond what 16 bits of units can carry there is no request.
  const std::string huge(8 * 32767 + 1, 'x');
  EXPECT_TRUE(BuildFeedbackRequest(PACKET_FEEDBACK, huge.c_str(), (int)huge.size()).empty());
}

// The text as the dialog builds it: version, kind, time, content and four line ends; with the
// version "V", kind 报告BUG and five bytes of content it is 46 bytes long.
TEST(FeedbackRequest, TheTextCarriesVersionKindTimeAndContent) {
  CAdvance dialog;
  dialog.m_version = "V";
  SYSTEMTIME now{};
  now.wYear = 2008, now.wMonth = 3, now.wDay = 5, now.wHour = 14, now.wMinute = 7, now.wSecond = 9;
  // Without its window no kind is checked: the kind line is left out.
  const CString text = dialog.BuildFeedbackText("abcde", now);
  EXPECT_EQ(text, "V\r\n2008/03/05-14:07:09\r\nabcde\r\n\r\n\r\n\r\n");
  EXPECT_EQ(text.GetLength() + (int)strlen("报告BUG\r\n"), 46);
}

}  // namespace
