// The sector pair from the server becomes block.def and one member file per sector.
#include "localdata/BlockConvert.h"

#include "NoticeWindow.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one 12-byte record of the member file: 8 bytes of CodeInfo, then 4 bytes that must not
// reach a sector file. The tail bytes are non-zero, so a conversion that copied whole records
// would show up in the comparison.
std::string Member(WORD type, const char* code) {
  CodeInfo c{};
  c.wMarketType = type;
  memcpy(c.szCode, code, 6);
  std::string bytes(reinterpret_cast<const char*>(&c), sizeof(c));
  return bytes + std::string("\x11\x22\x33\x44", 4);  // the tail the conversion drops
}

// Keeps the codes distinct only up to ten members. Index 10 would print "6000010", and since
// Member copies six characters it would become "600001" again, the code of index 1.
std::string Members(int count) {
  std::string all;
  char code[16];
  for (int i = 0; i < count; ++i) {
    snprintf(code, sizeof(code), "60000%d", i);
    all += Member(0x1101, code);
  }
  return all;
}

// Gives the expected sector file: a 4-byte little-endian number, then the first 8 bytes of each
// chosen 12-byte record. The explicit length 4 keeps the two zero bytes, which a plain C string
// would lose.
std::string Sector(const std::string& members, int first, int count) {
  std::string out("\x78\x03\x00\x00", 4);  // 888
  for (int k = first; k < first + count; ++k) out += members.substr(k * 12, 8);
  return out;
}

class BlockConvertTest : public ::testing::Test {
 protected:
  // The folder member is constructed before SetUp and destroyed after TearDown, so both resets
  // happen while it exists. Without them a program folder remembered from one test could be used
  // by the next.
  void SetUp() override { ResetProgramDirCaches(); }
  void TearDown() override { ResetProgramDirCaches(); }

  // Calls the thread function directly, so the conversion is over when Run returns and the files
  // can be read at once. strFile is the definition, strFolder the member file, and strName the
  // output folder with its ending backslash.
  DWORD Run(int window = 0) {
    DownloadedFileInfo info;
    info.strFile = m_folder.Windows("Setting\\sysblock.ini").c_str();
    info.strFolder = m_folder.Windows("Setting\\sysblock.dat").c_str();
    info.strName = (m_folder.Windows("Block") + "\\").c_str();
    info.nDone = 0;
    info.nNotifyWindow = window;
    info.nMessage = WM_USER + 77;
    const DWORD result = BlockConvertThread(&info);
    EXPECT_EQ(info.nDone, 1);
    return result;
  }

  platform::TempFolder m_folder;
};

TEST_F(BlockConvertTest, ConvertsEverySectorAndTellsTheWindow) {
  const std::string members = Members(6);
  m_folder.MakeFolder("Setting");
  // A value is first index and count, so "3,2" takes members 3 and 4, and blanks around the
  // numbers do no harm. A key without a value gets no file, while one number or three numbers
  // still get a file, but without any bytes.
  m_folder.Write("Setting/sysblock.ini",
                 "[Group1]\r\nA\"B=3,2\r\nWide= 0, 5\r\nEmpty=\r\n[Group2]\r\nOne=7\r\nThree=1,2,3\r\nLate=5,1\r\n");
  m_folder.Write("Setting/sysblock.dat", members);
  NoticeWindow window;
  EXPECT_EQ(Run(window.HandleValue()), 1u);

  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"Block/A'B.blk", Sector(members, 3, 2)},
      {"Block/Wide.blk", Sector(members, 0, 5)},
      {"Block/One.blk", ""},
      {"Block/Three.blk", ""},
      {"Block/Late.blk", Sector(members, 5, 1)},
  };
  for (const Case& c : cases) {
    // Existence is asserted before the bytes are compared because One and Three expect an empty
    // file, not even the 4-byte number.
    ASSERT_TRUE(m_folder.Exists(c.file)) << c.file;
    EXPECT_EQ(m_folder.Read(c.file), c.bytes) << c.file;
  }
  EXPECT_EQ(Sector(members, 3, 2).size(), 20u);
  EXPECT_FALSE(m_folder.Exists("Block/Empty.blk"));

  // The quoted key moved to its new name in block.def, same section, same value.
  const std::string def = m_folder.Windows("Block\\block.def");
  CString value;
  EXPECT_TRUE(ReadProfileString("Group1", "A'B", value, def.c_str()));
  EXPECT_EQ(std::string((LPCSTR)value), "3,2");
  EXPECT_FALSE(ReadProfileString("Group1", "A\"B", value, def.c_str()));

  // Five sector files were written, yet the window hears of the conversion once.
  ASSERT_EQ(NoticeWindow::Sent().size(), 1u);
  EXPECT_EQ(NoticeWindow::Sent()[0].message, UINT(WM_USER + 77));
  EXPECT_EQ(NoticeWindow::Sent()[0].wParam, 2u);
  EXPECT_EQ(NoticeWindow::Sent()[0].lParam, 0);
}

// The first two cases lack one of the inputs and leave no block.def. In the third, 25 bytes are
// two records of 12 and one byte over, which is noticed only after block.def was written.
TEST_F(BlockConvertTest, StopsEarlyWithoutWritingSectors) {
  struct Case {
    const char* name;
    bool ini, dat;
    std::string members;
    bool blockDef;
  } cases[] = {
      {"definition only", true, false, "", false},
      {"members only", false, true, Members(2), false},
      {"members not whole records", true, true, std::string(25, '\x01'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps the block.def of one case from being found by another, and the
    // caches are reset after each change of folder.
    platform::TempFolder folder;
    ResetProgramDirCaches();
    folder.MakeFolder("Setting");
    if (c.ini) folder.Write("Setting/sysblock.ini", "[G]\r\nS=0,1\r\n");
    if (c.dat) folder.Write("Setting/sysblock.dat", c.members);
    NoticeWindow window;
    DownloadedFileInfo info;
    info.strFile = folder.Windows("Setting\\sysblock.ini").c_str();
    info.strFolder = folder.Windows("Setting\\sysblock.dat").c_str();
    info.strName = (folder.Windows("Block") + "\\").c_str();
    info.nDone = 0;
    info.nNotifyWindow = window.HandleValue();
    info.nMessage = WM_USER + 77;
    EXPECT_EQ(BlockConvertThread(&info), 0u);
    // nDone becomes 1 on failure too, so it tells only that the work ended. The return value 0 and
    // the absent notice tell that it failed.
    EXPECT_EQ(info.nDone, 1);
    EXPECT_EQ(folder.Exists("Block/block.def"), c.blockDef);
    EXPECT_FALSE(folder.Exists("Block/S.blk"));
    EXPECT_TRUE(NoticeWindow::Sent().empty());
  }
}

TEST_F(BlockConvertTest, EmptyMemberFileAndRangesBeyondItStayInsideTheTable) {
  m_folder.MakeFolder("Setting");
  m_folder.Write("Setting/sysblock.ini", "[G]\r\nNone=0,0\r\nPast=0,3\r\n");
  m_folder.Write("Setting/sysblock.dat", "");
  EXPECT_EQ(Run(), 1u);
  // No members at all is a valid table: the sector file holds just its 4-byte number.
  EXPECT_EQ(m_folder.Read("Block/None.blk"), Sector("", 0, 0));
  EXPECT_EQ(m_folder.Read("Block/Past.blk"), Sector("", 0, 0));

  const std::string members = Members(3);
  // Ranges are cut to the members that exist. "2,9" asks for 2 to 10 and gets member 2 of three;
  // "-1,2" covers -1 and 0 and gets member 0.
  m_folder.Write("Setting/sysblock.ini", "[G]\r\nTail=2,9\r\nBefore=-1,2\r\n");
  m_folder.Write("Setting/sysblock.dat", members);
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(m_folder.Read("Block/Tail.blk"), Sector(members, 2, 1));
  EXPECT_EQ(m_folder.Read("Block/Before.blk"), Sector(members, 0, 1));
}

// A sector that cannot be replaced (its temporary name taken, as a kill or a full disk leaves it)
// keeps its old bytes whole; the others of the same conversion are written.
TEST_F(BlockConvertTest, ASectorThatCannotBeReplacedKeepsItsOldBytes) {
  const std::string members = Members(3);
  m_folder.MakeFolder("Setting");
  m_folder.Write("Setting/sysblock.ini", "[G]\r\nKept=0,3\r\nNew=1,1\r\n");
  m_folder.Write("Setting/sysblock.dat", members);
  m_folder.MakeFolder("Block");
  m_folder.Write("Block/Kept.blk", Sector(members, 0, 2));
  // A folder under the temporary name keeps a file of that name from being created. The old
  // Kept.blk has two members and the new one would have three, so a replacement could not go
  // unnoticed.
  m_folder.MakeFolder("Block/Kept.blk" WHOLE_FILE_TEMP_SUFFIX);
  // One sector that stays old does not turn the result of the conversion into 0.
  EXPECT_EQ(Run(), 1u);
  EXPECT_EQ(m_folder.Read("Block/Kept.blk"), Sector(members, 0, 2));
  EXPECT_EQ(m_folder.Read("Block/New.blk"), Sector(members, 1, 1));
}

}  // namespace
