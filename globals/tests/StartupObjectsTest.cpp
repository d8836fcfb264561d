// Global objects are built in their start-up order, once, and destroyed in reverse.
#include <gtest/gtest.h>

#include <string>

#include "globals/StartupObjects.h"

namespace {

// At namespace scope because the lambdas below capture nothing and still have to write to it.
std::string g_trace;

TEST(StartupObjectsTest, BuiltInOrderOnceAndDestroyedInReverse) {
  ClearStartupObjects();
  g_trace.clear();
  // Added as 30, 22, 10, 22 and built by rising number; the two with 22 keep the order they were
  // added in, so app comes before second.
  AddStartupObject({30, "settings", [] { g_trace += "+settings"; }, [] { g_trace += "-settings"; }});
  AddStartupObject({22, "application", [] { g_trace += "+app"; }, [] { g_trace += "-app"; }});
  AddStartupObject({10, "formula", [] { g_trace += "+formula"; }, nullptr});
  AddStartupObject({22, "second", [] { g_trace += "+second"; }, [] { g_trace += "-second"; }});
  ConstructStartupObjects();
  ConstructStartupObjects();  // nothing new: nothing built twice
  EXPECT_EQ(g_trace, "+formula+app+second+settings");
  LPCSTR names[8] = {};
  ASSERT_EQ(GetConstructedStartupObjects(names, 8), 4);
  EXPECT_STREQ(names[0], "formula");
  EXPECT_STREQ(names[3], "settings");
  g_trace.clear();
  DestroyStartupObjects();
  // formula has no destroy function, so it leaves no trace here.
  EXPECT_EQ(g_trace, "-settings-second-app");
  EXPECT_EQ(GetConstructedStartupObjects(names, 8), 0);
  ClearStartupObjects();
}

}  // namespace
