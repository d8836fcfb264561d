// Command id ranges and the registry key wrapper.
#include <gtest/gtest.h>

#include "docking/UiRegKey.h"
#include "testing/TempFolder.h"

namespace {

// The rows sit at or next to the ends of the ranges, apart from 100, an ordinary id, so a bound
// that is off by one fails on its own row: 0xF1EF still counts as a system command and 0xF1F0 no
// longer does. The combined predicates are checked against values derived from the four flags, so
// a new row needs nothing more.
TEST(UiCommandIdRanges, BoundsAreInclusive) {
  struct Case {
    UINT id;
    bool sys, mdi, mru, ole;
  } cases[] = {
      {0xEFFF, false, false, false, false}, {0xF000, true, false, false, false}, {0xF1EF, true, false, false, false},
      {0xF1F0, false, false, false, false}, {0xFF00, false, true, false, false}, {0xFF09, false, true, false, false},
      {0xFF0A, false, false, false, false}, {0xE110, false, false, true, false}, {0xE11F, false, false, true, false},
      {0xE120, false, false, false, false}, {0xE210, false, false, false, true}, {0xE21F, false, false, false, true},
      {0xE220, false, false, false, false}, {100, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The trace prints the id in decimal, so a failure for 0xEFFF is reported as 61439.
    SCOPED_TRACE(c.id);
    EXPECT_EQ(CUiCommandIdRanges::IsSystemCommand(c.id), c.sys);
    EXPECT_EQ(CUiCommandIdRanges::IsMdiWindowCommand(c.id), c.mdi);
    EXPECT_EQ(CUiCommandIdRanges::IsMruFileCommand(c.id), c.mru);
    EXPECT_EQ(CUiCommandIdRanges::IsOleVerbCommand(c.id), c.ole);
    EXPECT_EQ(CUiCommandIdRanges::IsFrameworkCommand(c.id), c.sys || c.mdi || c.mru || c.ole);
    EXPECT_EQ(CUiCommandIdRanges::IsSystemOrMdiCommand(c.id), c.sys || c.mdi);
    EXPECT_FALSE(CUiCommandIdRanges::IsReservedCommand(c.id));
  }
}

// Points the registry store at a file in a temporary folder for the length of one test. The
// destructor's body runs before the member folder is destroyed, so the store has let go of that
// path while the folder still exists.
struct RegKeyScope {
  platform::TempFolder folder;
  RegKeyScope() { platform::SetRegistryStoreFile(folder.Linux("registry.dat")); }
  ~RegKeyScope() { platform::SetRegistryStoreFile(""); }
};

TEST(UiRegKey, ValuesKeepTheirTypesAndBuffersMustFit) {
  RegKeyScope scope;
  CUiRegKey key;
  ASSERT_TRUE(key.Create("Software\\Test\\Key", HKEY_CURRENT_USER));
  EXPECT_TRUE(key.SetString("Name", "hello"));
  // The static form writes through the path while key holds the same key open; the later read of
  // Count through key shows that both routes reach the same values.
  EXPECT_TRUE(CUiRegKey::SetDword(HKEY_CURRENT_USER, "Software\\Test\\Key", "Count", 42));
  const BYTE blob[3] = {1, 2, 3};
  EXPECT_TRUE(key.SetBinary("Blob", blob, 3));

  // "hello" needs six bytes with its terminator and four are offered. The query has to fail
  // without touching the buffer, so the old "abc" must survive.
  char small[4] = "abc";
  EXPECT_FALSE(key.QueryString("Name", small, sizeof small));
  EXPECT_STREQ(small, "abc");
  char buf[16] = {};
  EXPECT_TRUE(CUiRegKey::QueryString(HKEY_CURRENT_USER, "Software\\Test\\Key", "Name", buf, sizeof buf));
  EXPECT_STREQ(buf, "hello");

  DWORD v = 7;
  EXPECT_FALSE(key.QueryDword("Name", v));  // a string is no 32-bit value
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(key.QueryDword("Count", v));
  EXPECT_EQ(v, 42u);

  BYTE out[3] = {};
  // Two bytes cannot take the three-byte value, so this fails; a buffer of exactly the stored size
  // is enough.
  EXPECT_FALSE(key.QueryBinary("Blob", out, 2));
  EXPECT_TRUE(key.QueryBinary("Blob", out, 3));
  EXPECT_EQ(out[2], 3);
  EXPECT_FALSE(CUiRegKey::QueryDword(HKEY_CURRENT_USER, "Software\\Test\\Missing", "Count", v));
}

TEST(UiRegKey, DeletesNestedSubkeys) {
  RegKeyScope scope;
  CUiRegKey root;
  ASSERT_TRUE(root.Create("Software\\Tree", HKEY_CURRENT_USER));
  // Creating A\B\C also creates A and A\B on the way, so the root ends up with two direct subkeys,
  // A and E, and A holds a tree of its own.
  for (const char* path : {"A\\B\\C", "A\\D", "E"}) {
    CUiRegKey k;
    ASSERT_TRUE(k.Create(path, root));
    k.SetDword("v", 1);
  }
  EXPECT_TRUE(root.DeleteSubKeys());
  // The starting value 99 makes sure that the 0 expected below was really written by the query.
  DWORD subkeys = 99;
  ASSERT_EQ(::RegQueryInfoKey(root, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 0u);
  EXPECT_TRUE(root.DeleteSubKeys());  // nothing left: still true
}

}  // namespace
