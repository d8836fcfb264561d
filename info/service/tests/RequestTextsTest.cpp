/*
 * Checks the request texts field by field and then the bytes of one complete enveloped request.
 * Expected texts are written with commas, which Wire turns into the 0x01 the builders produce. The
 * second test walks the layers from the outside in, reading each field at its fixed offset, and
 * ends with the empty inputs that must build nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "info/service/RequestTexts.h"
#include "info/service/ServiceRequest.h"

namespace {

std::string Wire(const char* commaText) {
  std::string s = commaText;
  for (char& c : s)
    if (c == ',') c = '\x01';
  return s;
}

TEST(RequestTextsTest, BuildersFillTheirFormatsAndSeparateEveryComma) {
  struct Case {
    CString built;
    const char* expected;
  } cases[] = {
      {BuildUserRequest("u01"), "1,1,vc_user_no,u01,"},
      {BuildUserRequest(""), "1,1,vc_user_no,,"},
      {BuildOperatorsRequest("", 10000, '0', "", "", 'a', "", 0),
       "8,1,vc_operator_no,l_depart_no,c_operator_kind,l_registe_date_begin,l_registe_date_end,c_status,vc_audit_no,"
       "vc_audit_depart,,10000,0,,,a,,0,"},
      {BuildReservationListRequest(3), "1,1,l_reservation_no,3,"},
      {BuildUserServiceTreeRequest(10000, "u01", 0), "3,1,l_depart_no,vc_user_no,l_crc_zx,10000,u01,0,"},
      {BuildReservationRequest(10, "u01", 2, "010-1234567", "a@b.cn", "", 1),
       "7,1,l_depart_no,vc_user_no,l_reservation_no,vc_tel_no,vc_e_mail,vc_comments,l_action_in,10,u01,2,"
       "010-1234567,a@b.cn,,1,"},
  };
  // Built with an explicit length, so the comparison covers the text's full size.
  for (const Case& c : cases) EXPECT_EQ(std::string((LPCSTR)c.built, c.built.GetLength()), Wire(c.expected));
  // Two counts of 2 bytes each, the name with 11 and the value with 4 make 19, end marks included.
  EXPECT_EQ(BuildUserRequest("u01").GetLength(), 19);
  // A comma inside a value becomes one more field of the request.
  const CString advice = BuildAdviceRequest(1, "u", 2, "good,fast", "", "", 1);
  int separators = 0;
  for (int i = 0; i < advice.GetLength(); ++i) separators += advice[i] == '\x01';
  // Two counts, seven names and seven values make 16 marks; the comma in "good,fast" adds the
  // seventeenth.
  EXPECT_EQ(separators, 9 + 7 + 1);
}

TEST(RequestTextsTest, EnvelopedRequestCarriesTheAskerAndAZeroCheckWord) {
  std::vector<BYTE> out;
  const CString text = BuildUserRequest("u01");
  const int length = BuildEnvelopedServiceRequest(text, SERVICE_USER, 0x01020304, out);
  // Request head 24, envelope 16, service head 19 and text 19 make 78 bytes.
  ASSERT_EQ(length, 24 + 16 + 19 + 19);
  ASSERT_EQ((int)out.size(), length);
  WORD type, total;
  DWORD asker, payload, inner, textLength, error;
  SHORT function;
  memcpy(&type, &out[0], 2);
  memcpy(&asker, &out[4], 4);
  memcpy(&total, &out[16], 2);
  memcpy(&payload, &out[20], 4);
  EXPECT_EQ(type, 0x0C0A);
  EXPECT_EQ(asker, 0x01020304u);
  EXPECT_EQ(total, length);
  // The total counts the request head, the payload length does not: 78 against 54.
  EXPECT_EQ(payload, (DWORD)length - 24);
  for (int i = 24; i < 40; ++i) EXPECT_EQ(out[i], 0) << i;  // rotl(0) ^ rotl(0) is zero too
  // The service head begins behind the request head and the envelope, at 24 + 16 = 40.
  const BYTE* head = &out[40];
  EXPECT_EQ(head[0], 1);
  EXPECT_EQ(head[2], 1);
  memcpy(&function, head + 4, 2);
  // The asker stands here a second time, besides the one in the request head.
  memcpy(&inner, head + 6, 4);
  memcpy(&textLength, head + 11, 4);
  memcpy(&error, head + 15, 4);
  EXPECT_EQ(function, (SHORT)20056);
  EXPECT_EQ(inner, 0x01020304u);
  EXPECT_EQ(textLength, 19u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(memcmp(head + 19, (LPCSTR)text, 19), 0);
  EXPECT_EQ(BuildServiceRequest("", 1, 1, out), 0);
  std::vector<BYTE> none;
  EXPECT_EQ(WrapServiceEnvelope(none, out), 0);
}

}  // namespace
