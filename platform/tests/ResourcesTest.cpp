/*
 * Checks how program resources are registered, found, loaded and cleared through the Win32
 * resource calls. The fixture registers three resources before each test and clears the set
 * afterwards; since that set outlives the fixture object, SetUp clears it first as well. Data goes
 * from RegisterResource through FindResource to LoadResource and LockResource, and Bytes joins
 * those last two with SizeofResource so that a test can compare contents.
 */
#include "win32/Windows.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

class ResourcesTest : public ::testing::Test {
protected:
  void SetUp() override {
    platform::ClearResources();
    // sizeof counts the literal's closing zero, so one is taken off and 17 bytes are registered.
    platform::RegisterResource(nullptr, RT_RCDATA, MAKEINTRESOURCE(131), kHtml, sizeof kHtml - 1);
    platform::RegisterResource(nullptr, "GIF", "Spinner", kGif, sizeof kGif);
    // Only two of kGif's eight bytes: a found size of 2 proves the registered length is what
    // counts.
    platform::RegisterResource(nullptr, MAKEINTRESOURCE(241), MAKEINTRESOURCE(7), kGif, 2);
  }
  void TearDown() override { platform::ClearResources(); }

  // Gives an empty string when nothing can be locked, so a failed lookup shows as a mismatch
  // instead of a crash.
  static std::string Bytes(HRSRC found) {
    HGLOBAL data = LoadResource(nullptr, found);
    const void* p = LockResource(data);
    return p ? std::string(static_cast<const char*>(p), SizeofResource(nullptr, found)) : std::string();
  }

  static constexpr char kHtml[] = "<html>page</html>";
  static constexpr unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 0, 1};
};

TEST_F(ResourcesTest, FindsByIdTextOrNumberTextWhateverTheCase) {
  // The fields follow FindResource, which takes the name before the type; RegisterResource takes
  // them the other way round. RT_RCDATA is number 10, hence "#10".
  struct Case {
    LPCSTR name, type;
    size_t size;
  } cases[] = {
      {MAKEINTRESOURCE(131), RT_RCDATA, sizeof kHtml - 1},
      {"#131", "#10", sizeof kHtml - 1},
      {"spinner", "gif", sizeof kGif},
      {"SPINNER", "Gif", sizeof kGif},
      {MAKEINTRESOURCE(7), "#241", 2},
  };
  for (const Case& c : cases) {
    HRSRC found = FindResource(GetModuleHandle(nullptr), c.name, c.type);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), c.size);
    EXPECT_EQ(Bytes(found).size(), c.size);
  }
  EXPECT_EQ(Bytes(FindResource(nullptr, "#131", RT_RCDATA)), "<html>page</html>");
}

TEST_F(ResourcesTest, MissingTypeAndMissingNameAreToldApart) {
  // Cleared so that the code read next can only come from the lookup.
  SetLastError(0);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(131), RT_HTML), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_TYPE_NOT_FOUND);
  // The type exists here and only the name is absent, which is what changes the error code.
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(132), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
  // "#" followed by no number is a name, not id 0.
  EXPECT_EQ(FindResource(nullptr, "#", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(nullptr, "#13x", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(nullptr, nullptr, RT_RCDATA), nullptr);
  // Another module does not have the program's resources.
  HMODULE other = (HMODULE)(ULONG_PTR)0x1234;
  EXPECT_EQ(FindResource(other, MAKEINTRESOURCE(131), RT_RCDATA), nullptr);
  // This handle is good for the program itself, so the refusals below come from the module alone.
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(131), RT_RCDATA);
  EXPECT_EQ(LoadResource(other, found), nullptr);
  EXPECT_EQ(SizeofResource(other, found), 0u);
}

TEST_F(ResourcesTest, ReRegisteringReplacesAndClearingInvalidatesHandles) {
  HRSRC before = FindResource(nullptr, "Spinner", "GIF");
  HGLOBAL loaded = LoadResource(nullptr, before);
  ASSERT_NE(LockResource(loaded), nullptr);
  EXPECT_EQ(LoadResource(nullptr, before), loaded);  // one handle per resource
  // FreeResource returns FALSE for success, and the data can still be locked afterwards.
  EXPECT_FALSE(FreeResource(loaded));
  EXPECT_NE(LockResource(loaded), nullptr);

  // Differs from the first registration only in case, so it takes the same entry; the length 4
  // gives "<htm".
  platform::RegisterResource(nullptr, "gif", "spinner", kHtml, 4);
  HRSRC after = FindResource(nullptr, "Spinner", "GIF");
  EXPECT_NE(after, before);
  EXPECT_EQ(Bytes(after), "<htm");
  EXPECT_EQ(LoadResource(nullptr, before), nullptr);

  platform::ClearResources();
  EXPECT_EQ(FindResource(nullptr, "Spinner", "GIF"), nullptr);
  EXPECT_EQ(LoadResource(nullptr, after), nullptr);
  // Taken before the replacement, this handle must be dead too once everything is cleared.
  EXPECT_EQ(LockResource(loaded), nullptr);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

}  // namespace
