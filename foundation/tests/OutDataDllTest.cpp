// Plug-ins are loaded by name and called through GetOutData; their buffers own or borrow data.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "foundation/OutDataDll.h"
#include "foundation/tests/ProgramFolderFixture.h"

namespace {

// Binary mode keeps the library's bytes unchanged. A path that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Provides one library for each outcome of loading: a working plug-in, a library without the
// GetOutData export, and a file that is no library at all.
class OutDataDllTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Libraries a command names sit in the program folder as "<name>.dll" (here: .so).
    WriteHostFile("QvNews.so", FileBytes(QV_OUTDATA_PLUGIN));
    WriteHostFile("NoEntry.so", FileBytes(QV_PLAIN_PLUGIN));
    WriteHostFile("Broken.so", "this is not a library");
  }
};

TEST_F(OutDataDllTest, LoadsAPluginByNameAndPassesTheCallThrough) {
  // The name given ends in .dll, yet the file found is QvNews.so.
  COutDataDll plugin("QvNews.dll");
  ASSERT_NE(plugin.m_pfnGetOutData, nullptr);
  COutDataBuffer input(TRUE);
  ASSERT_TRUE(input.SetText("abc"));
  // Starts as null, so "pong" can only have come from the plug-in through this pointer.
  void* context = nullptr;
  EXPECT_EQ(plugin.GetOutData(&input, &context, 1), 4);  // three letters and the zero
  EXPECT_STREQ(static_cast<const char*>(context), "pong");
  // Code 2 makes the plug-in answer with the first byte of the input, which proves the buffer
  // arrived. A null context is accepted.
  EXPECT_EQ(plugin.GetOutData(&input, nullptr, 2), 'a');
  // There is no Other.dll in the folder; TRUE only says that a library is loaded.
  EXPECT_TRUE(plugin.Load("Other.dll"));  // already loaded: nothing else is tried
  plugin.Unload();
}

TEST_F(OutDataDllTest, NamesThatAreNoPluginGiveZeroResults) {
  struct Case {
    const char* name;
    BOOL loaded;  // a library without the export stays loaded
  } cases[] = {{"Missing.dll", FALSE}, {"Broken.dll", FALSE}, {"NoEntry.dll", TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COutDataDll plugin(c.name);
    // Handle and entry point are checked separately, because NoEntry.dll has the first without the
    // second.
    EXPECT_EQ(plugin.m_hModule != nullptr, c.loaded != FALSE);
    EXPECT_EQ(plugin.m_pfnGetOutData, nullptr);
    COutDataBuffer input(TRUE);
    input.SetText("x");
    // Without an entry point the call returns 0 instead of jumping through a null pointer.
    EXPECT_EQ(plugin.GetOutData(&input, nullptr, 2), 0);
    plugin.Unload();
  }
}

TEST_F(OutDataDllTest, CommandsNamingADllCallItWithTheirCodeAndText) {
  // Starts as a non-null junk value, so a call that left it untouched would show.
  void* context = reinterpret_cast<void*>(1);
  // The command code arrives as text, "1", and the extension may be in capitals. Five letters and
  // the ending zero make 6.
  EXPECT_EQ(CallPluginCommand("QvNews.DLL", "1", "hello", &context), 6);
  EXPECT_STREQ(static_cast<const char*>(context), "pong");
  EXPECT_EQ(CallPluginCommand("QvNews.dll", "2", "hello", nullptr), 'h');
  // The extension is checked: a command naming an .exe gives 0, as does a library that fails to
  // load.
  EXPECT_EQ(CallPluginCommand("QvNews.exe", "2", "hello", nullptr), 0);
  EXPECT_EQ(CallPluginCommand("Broken.dll", "2", "hello", nullptr), 0);
}

TEST(OutDataBuffer, OwnsOrBorrowsItsBlock) {
  {
    COutDataBuffer buffer(TRUE);
    ASSERT_TRUE(buffer.SetText(""));
    // Even an empty text takes one byte, its ending zero, and so counts as valid.
    EXPECT_EQ(buffer.m_nSize, 1);
    EXPECT_EQ(buffer.m_pData[0], 0);
    EXPECT_TRUE(buffer.IsValid());
    buffer.Resize(8);
    memset(buffer.m_pData, 0x5A, 8);
    BYTE* before = buffer.m_pData;
    buffer.Resize(8);  // same size: the old bytes stay
    EXPECT_EQ(buffer.m_pData, before);
    EXPECT_EQ(buffer.m_pData[7], 0x5A);
    // Size 0 gives the block up, and the buffer is invalid until it is filled again.
    buffer.Resize(0);
    EXPECT_EQ(buffer.m_pData, nullptr);
    EXPECT_FALSE(buffer.IsValid());
  }
  // Lies on the stack, so any attempt to free it would be an error.
  int two = 2;
  {
    COutDataBuffer borrowed(FALSE);
    borrowed.m_pData = reinterpret_cast<BYTE*>(&two);
    borrowed.m_nSize = 0;
    borrowed.Free();  // a borrowed block is never freed (the sanitizer would catch it)
    EXPECT_EQ(borrowed.m_pData, reinterpret_cast<BYTE*>(&two));
    // A pointer alone is not enough: with size 0 the buffer is invalid.
    EXPECT_FALSE(borrowed.IsValid());
  }
  EXPECT_EQ(two, 2);
}

// Stands in for running out of memory.
void* WINAPI FailingAllocator(int, int) { return nullptr; }

TEST(OutDataBuffer, AFailingAllocatorLeavesAnInvalidBuffer) {
  COutDataBuffer buffer(TRUE);
  // Must be set before SetText, which is where the block is allocated.
  buffer.m_pfnAlloc = &FailingAllocator;
  EXPECT_FALSE(buffer.SetText("abc"));
  EXPECT_EQ(buffer.m_pData, nullptr);
  // The size asked for, three letters and the zero, remains although there is no block. Code that
  // looks at m_nSize alone would be misled, so IsValid has to be asked.
  EXPECT_EQ(buffer.m_nSize, 4);
  EXPECT_FALSE(buffer.IsValid());
  BYTE source[4] = {1, 2, 3, 4};
  EXPECT_FALSE(buffer.CopyIn(source));
}

TEST(OutDataBuffer, CopyInFillsTheWholeBlockUnlessSkipped) {
  COutDataBuffer buffer(TRUE);
  buffer.Resize(3);
  const BYTE source[3] = {7, 8, 9};
  // TRUE as second argument skips the copy but still reports success. The 0 read next is what
  // Resize left in the new block.
  EXPECT_TRUE(buffer.CopyIn(source, TRUE));
  EXPECT_EQ(buffer.m_pData[0], 0);
  EXPECT_TRUE(buffer.CopyIn(source));
  EXPECT_EQ(memcmp(buffer.m_pData, source, 3), 0);
  EXPECT_FALSE(buffer.CopyIn(nullptr));
}

}  // namespace

namespace {

// Adds the two plug-in names that GetNewsPlugin and CallInfoPlugin look for; both are copies of
// the same test plug-in.
class NamedPluginTest : public OutDataDllTest {
protected:
  void SetUp() override {
    OutDataDllTest::SetUp();
    WriteHostFile("TevNewsDll.so", FileBytes(QV_OUTDATA_PLUGIN));
    WriteHostFile("infoDll.so", FileBytes(QV_OUTDATA_PLUGIN));
  }
};

TEST_F(NamedPluginTest, TheNewsPluginIsToldOfTheClosingWindowAndGoes) {
  // FALSE asks only for a plug-in that is already there; the call without an argument loads it,
  // and later calls return the same object.
  EXPECT_EQ(GetNewsPlugin(FALSE), nullptr);
  COutDataDll* news = GetNewsPlugin();
  ASSERT_NE(news, nullptr);
  EXPECT_NE(news->m_pfnGetOutData, nullptr);
  EXPECT_EQ(GetNewsPlugin(), news);
  ReleaseNewsPlugin(nullptr);
  EXPECT_EQ(GetNewsPlugin(FALSE), nullptr);
  ReleaseNewsPlugin(nullptr);  // nothing left to release
}

TEST_F(NamedPluginTest, TheInformationPluginGetsACopyOfTheAnswer) {
  const BYTE answer[5] = {1, 2, 3, 4, 9};
  int length = 0;
  int* block[1] = {&length};  // the caller's result block
  // The result is 9, the last byte of the answer, and the length comes back through the caller's
  // block. An answer of length 0 gives 0.
  EXPECT_EQ(CallInfoPlugin(answer, 5, block), 9);
  EXPECT_EQ(length, 5);
  EXPECT_EQ(CallInfoPlugin(answer, 0, block), 0);
}

}  // namespace
