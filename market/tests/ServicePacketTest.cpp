// The broker service's packets: the plain request the information tree sends, and the answers
// read into named columns, with every malformed form refused by its code.
#include "market/ServicePacket.h"

#include "ServiceAnswers.h"

#include <gtest/gtest.h>

namespace {

// The values as an array the builder takes.
struct Values : CStringArray {
  Values(std::initializer_list<const char*> list) {
    for (const char* v : list) Add(v);
  }
};

// The packet must hold at least 43 bytes, 24 of requester head and 19 of service head, because the
// unsigned subtraction would otherwise wrap to a huge length.
std::string TextOf(const std::vector<BYTE>& packet) {
  return std::string((const char*)packet.data() + 24 + 19, packet.size() - 24 - 19);
}

TEST(ServicePacket, PlainRequestCarriesTheFilledTableBehindBothHeads) {
  std::vector<BYTE> packet;
  const int length = BuildServiceRequestText(Values({"u01", "0"}), "2,1,\r\nvc_user_no,l_crc_zx,\r\n%s,%d,\r\n", packet,
                                             0x12345678, 20054);
  // 73 is 24 bytes of requester head, 19 of service head and 30 of text. The line breaks of the
  // format are dropped and its commas become 0x01, so they add nothing beyond one byte per field.
  ASSERT_EQ(length, 73);
  ASSERT_EQ(packet.size(), 73u);
  WORD type, total, function;
  DWORD requester, payload, textLength;
  memcpy(&type, &packet[0], 2);
  memcpy(&requester, &packet[4], 4);
  memcpy(&total, &packet[16], 2);
  memcpy(&payload, &packet[20], 4);
  memcpy(&function, &packet[24 + 4], 2);
  memcpy(&textLength, &packet[24 + 11], 4);
  EXPECT_EQ(type, 0x0C0A);
  EXPECT_EQ(requester, 0x12345678u);
  EXPECT_EQ(total, 73);
  // This length starts behind the 24-byte head, so it is 19 + 30 = 49, whereas the total at offset
  // 16 counts the whole packet.
  EXPECT_EQ(payload, 49u);
  EXPECT_EQ(packet[24], 1);
  EXPECT_EQ(function, 20054);
  EXPECT_EQ(std::string((const char*)&packet[24 + 6], 4), "\x08\x08\x08\x08");
  EXPECT_EQ(textLength, 30u);
  // The literal is split before digits because "\x011" would be read as one longer hex escape.
  EXPECT_EQ(TextOf(packet), "2\x01" "1\x01vc_user_no\x01l_crc_zx\x01u01\x01" "0\x01");
}

// A value goes in as it stands, so "50%d%s" is not read as a format again. An empty value for %d
// becomes 0, and a directive without a value is dropped with its comma: "%d,%s,%d," with "" and
// "x" gives two fields. More values than directives build nothing.
TEST(ServicePacket, ValuesAreFilledAsTypedAndSurplusDirectivesDropped) {
  struct Case {
    const char* format;
    std::initializer_list<const char*> values;
    const char* text;  // null: nothing is built
  } cases[] = {
      {"1,1,\r\nname,\r\n%s,\r\n", {"50%d%s"}, "1\x01" "1\x01name\x01" "50%d%s\x01"},
      {"%d,%s,%d,", {"", "x"}, "0\x01x\x01"},
      {"%c,%x,", {"", "7"}, "0\x01"},
      {"%s,", {"a", "b"}, nullptr},
      {"plain", {"a"}, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<BYTE> packet;
    const int length = BuildServiceRequestText(Values(c.values), c.format, packet, 1, 20003);
    if (!c.text) {
      EXPECT_EQ(length, 0) << c.format;
      continue;
    }
    ASSERT_EQ(length, (int)packet.size()) << c.format;
    EXPECT_EQ(TextOf(packet), c.text) << c.format;
  }
}

TEST(ServicePacket, AnswerTableFillsOneArrayPerColumn) {
  // Two columns, two rows, both column names, then the values row by row; the parser has to deal
  // them out so that "name" gets 甲 and 乙 while "no" gets 1 and 2.
  const std::string payload = ServicePayload("2,2,name,no,甲,1,乙,2,");
  CMapStringToPtr map;
  CString error;
  ASSERT_EQ(CheckServicePacket(map, (const BYTE*)payload.data(), (int)payload.size(), error), 0);
  const CStringArray* names = GetServiceColumn(map, "name");
  const CStringArray* numbers = GetServiceColumn(map, "no");
  // A missing column comes back as null, so both pointers are tested before they are used.
  ASSERT_TRUE(names && numbers);
  ASSERT_EQ(names->GetSize(), 2);
  EXPECT_EQ((*names)[1], "乙");
  EXPECT_EQ((*numbers)[0], "1");
  FreeServiceTableMap(map);

  // The same answer behind the "2003" tag.
  std::string tagged = "2003" + std::string(4, '\0') + payload;
  const int rest = (int)payload.size();
  // The tag takes 8 bytes, four characters and then an int in native byte order that counts what
  // follows it.
  memcpy(&tagged[4], &rest, 4);
  EXPECT_EQ(CheckServicePacket(map, (const BYTE*)tagged.data(), (int)tagged.size(), error), 0);
  EXPECT_EQ(GetServiceColumn(map, "name")->GetAt(0), "甲");
  FreeServiceTableMap(map);
}

TEST(ServicePacket, MalformedAnswersAreRefusedWithTheirCode) {
  const std::string good = ServicePayload("1,1,l_crc_zx,7,");
  auto withTag = [](const std::string& p, int claimed) {
    std::string t = "2003" + std::string(4, '\0') + p;
    memcpy(&t[4], &claimed, 4);
    return t;
  };
  std::string badCheck = good;
  // Byte 12 begins the third envelope word, which is computed from the two before it. Flipping one
  // bit there spoils the check and leaves the lengths intact.
  badCheck[12] ^= 1;
  std::string shortLength = good;
  const DWORD tiny = 0x12000000;  // 18, big-endian
  memcpy(&shortLength[4], &tiny, 4);
  DWORD w2;
  memcpy(&w2, &shortLength[8], 4);
  // 18 is one less than the 19-byte service head. The check word is computed again for the new
  // length, otherwise the answer would stop at -4 and never reach the length test.
  const DWORD check = ServiceCheckWord(tiny, w2);
  memcpy(&shortLength[12], &check, 4);
  // An error number in the service head becomes the result itself, here 17, and the message is the
  // value under error_info.
  std::string errorAnswer = ServicePayload("2,1,error_info,x,拒绝,1,", 17);
  struct Case {
    const char* what;
    std::string payload;
    int result;
    const char* error;
  } cases[] = {
      {"tag too short", "2003", -1, ""},
      {"tag length wrong", withTag(good, (int)good.size() + 1), -2, "Worning!!!!"},
      {"no envelope", good.substr(0, 15), -3, "数据Tcp头长度错误"},
      {"check word", badCheck, -4, "数据头校验错误"},
      {"service length", shortLength, -5, "数据包Packet数据长度错误"},
      {"head cut", good.substr(0, 30), -5, "数据包Packet数据长度错误"},
      {"value missing", ServicePayload("2,1,a,b,1,"), -99, "行列返回错误！"},
      {"no columns", ServicePayload("0,1,"), -1, "行列返回错误！"},
      {"negative rows", ServicePayload("2,-1,a,"), -1, "行列返回错误！"},
      {"negative rows, one row of fields", ServicePayload("3,-1,a,b,"), -1, "行列返回错误！"},
      {"rows beyond the fields", ServicePayload("1,2147483647,a,"), -1, "行列返回错误！"},
      {"one field", ServicePayload("失败"), -99, "失败"},
      {"error answer", errorAnswer, 17, "拒绝"},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty map and error text, so nothing from the case before can
    // satisfy it.
    CMapStringToPtr map;
    CString error;
    EXPECT_EQ(CheckServicePacket(map, (const BYTE*)c.payload.data(), (int)c.payload.size(), error), c.result) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    FreeServiceTableMap(map);
  }
}

TEST(ServicePacket, DeclaredTextLengthIsReadOnlyUpToThePayloadEnd) {
  std::string payload = ServicePayload("1,1,a,v,");
  const DWORD claimed = 5000;
  // The text is really 8 bytes long. A claim of 5000 is cut to what the payload holds, and the
  // table still parses.
  memcpy(&payload[16 + 11], &claimed, 4);
  CMapStringToPtr map;
  CString error;
  EXPECT_EQ(CheckServicePacket(map, (const BYTE*)payload.data(), (int)payload.size(), error), 0);
  EXPECT_EQ(GetServiceColumn(map, "a")->GetAt(0), "v");
  FreeServiceTableMap(map);
}

}  // namespace
