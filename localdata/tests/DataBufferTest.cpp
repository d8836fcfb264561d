// Answer buffers: large blocks are global memory, and every block is released by the rule it was
// taken with, also after it grew.
#include "localdata/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(DataBufferTest, LargeBlocksAreGlobalAndGrowOnTheHeap) {
  struct Case {
    int bytes;
    bool global;
  } cases[] = {{20000, false}, {20001, true}, {100000, true}};
  for (const Case& c : cases) {
    CDataBuffer buffer;
    ASSERT_TRUE(buffer.Alloc(c.bytes)) << c.bytes;
    EXPECT_EQ(buffer.GetGlobalHandle() != NULL, c.global) << c.bytes;
    if (c.global) {
      EXPECT_EQ(GlobalHandle(buffer.Data), buffer.GetGlobalHandle());
    }
    memset(buffer.Data, 'a', (size_t)c.bytes);
    ASSERT_TRUE(buffer.Append("xyz", 3)) << c.bytes;
    EXPECT_EQ(buffer.GetGlobalHandle(), (HGLOBAL)NULL);
    ASSERT_EQ(buffer.Length, c.bytes + 3);
    EXPECT_EQ(std::string((const char*)buffer.Data, (size_t)buffer.Length), std::string((size_t)c.bytes, 'a') + "xyz");
  }
  // A global block left to the destructor is released as one, and a failed size holds nothing.
  CDataBuffer left;
  ASSERT_TRUE(left.Alloc(30000));
  CDataBuffer none;
  EXPECT_FALSE(none.Alloc(0));
  EXPECT_EQ(none.Data, nullptr);
  EXPECT_EQ(none.Length, 0);
}
