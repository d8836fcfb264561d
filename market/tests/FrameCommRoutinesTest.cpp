// The page frame's small connection routines: the site-information request of a login, network
// byte order, hexadecimal digits and the frame's object list.
#include "foundation/InfoRecords.h"
#include "foundation/ProgramPaths.h"
#include "market/CommSiteSettings.h"
#include "market/FrameCommRoutines.h"
#include "market/Packets.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameCommRoutinesTest, SiteInfoRequestCarriesTheVersionAndTheLoginsClass) {
  platform::TempFolder folder;
  // The program paths are cached, so they must be forgotten once the temporary folder exists and
  // before the ini path is asked for. The reset at the end keeps later tests from using this
  // folder's paths.
  ResetProgramDirCaches();
  WritePrivateProfileString("站点公共信息", "当前版本号", "7", GetCommunicationIniPath());
  CPtrArray requests;
  CWordArray lengths;
  requests.Add(nullptr);  // what the caller had stays in front
  lengths.Add(0);
  ASSERT_EQ(SendSiteInfoRequest(5, requests, lengths, LOGIN_INFO), 1);
  ASSERT_EQ(requests.GetSize(), 2);
  ASSERT_EQ(lengths[1], (WORD)sizeof(SiteInfoRequest));
  const auto* request = static_cast<const SiteInfoRequest*>(requests[1]);
  EXPECT_EQ(request->wType, 0x0405);
  EXPECT_EQ(request->bySerial, 5);
  // The class sits in bits 2 to 4 of the flags, and the login kind passed in comes out as its
  // connection class.
  EXPECT_EQ((request->byFlags >> 2) & 7, COMM_CLASS_INFO);
  EXPECT_EQ(request->nValue, 4);
  EXPECT_EQ(request->nVersion, 7);
  EXPECT_STREQ(request->szFile, GetCommunicationIniPath());
  // The pointer array doesn't free its elements, so the request belongs to the caller and is
  // released as the byte array it was allocated as.
  delete[] static_cast<BYTE*>(requests[1]);
  ResetProgramDirCaches();
}

TEST(FrameCommRoutinesTest, NetworkOrderAndHexDigits) {
  struct Case {
    int size;
    BYTE expected[4];  // 0xEE: left as it was
  };
  // Four bytes give the whole value, high byte first. Two give the low word 0x5678. Size 3 also
  // writes just those two bytes, yet 3 is returned.
  const Case cases[] = {{4, {0x12, 0x34, 0x56, 0x78}}, {2, {0x56, 0x78, 0xEE, 0xEE}}, {3, {0x56, 0x78, 0xEE, 0xEE}}};
  for (const Case& c : cases) {
    BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(SwapNetValue(out, 0x12345678, c.size), c.size);
    EXPECT_EQ(memcmp(out, c.expected, 4), 0) << c.size;
  }
  // Values outside 0 to 15 give '0'.
  const std::pair<int, char> digits[] = {{0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, '0'}, {-1, '0'}};
  for (auto [value, digit] : digits) EXPECT_EQ(HexDigitChar(value), digit) << value;
}

TEST(FrameCommRoutinesTest, ObjectOfClassIsTheFirstOfItsClassOrADerivedOne) {
  CFile plain;
  CMemFile memory;
  CObArray objects;
  EXPECT_EQ(FindObjectOfClass(objects, RUNTIME_CLASS(CFile)), nullptr);
  objects.Add(nullptr);
  objects.Add(&memory);
  objects.Add(&plain);
  // The null entry is passed over, and the memory file wins because it comes before the plain one
  // and derives from CFile.
  EXPECT_EQ(FindObjectOfClass(objects, RUNTIME_CLASS(CFile)), &memory);
  EXPECT_EQ(FindObjectOfClass(objects, RUNTIME_CLASS(CMemFile)), &memory);
  // The match goes one way: a plain CFile doesn't count as a CStdioFile, so the result is null, as
  // for an empty list.
  EXPECT_EQ(FindObjectOfClass(objects, RUNTIME_CLASS(CStdioFile)), nullptr);
}

}  // namespace
