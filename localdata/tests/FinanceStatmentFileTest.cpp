/*
 * Installs finance packages into one statement file per stock code and checks what can be loaded
 * back. Report and Package build a package in memory, Install writes it to hisfinance.dat and runs
 * the installer on it, and Values loads one code's statements. Each record carries one float as a
 * tag, so comparing lists of floats shows which records survived and in which order. The highest
 * stamp of the installed records is kept in the store profile, which two tests read back.
 */
#include "LocalDataFixture.h"
#include "localdata/FinanceStatmentFile.h"
#include "localdata/StoreFile.h"

#include <cstddef>
#include <cstring>

namespace {

// The stamp goes into the first four bytes of the unused area and the value 12 bytes into fields,
// the same place Values reads. Everything else stays zero, so this value alone makes a record
// count as filled.
FinanceRecord Report(const char* code, int date, int stamp, float value) {
  FinanceRecord r{};
  memcpy(r.szCode, code, 6);
  r.nDate = date;
  memcpy(r.unused, &stamp, 4);
  memcpy(reinterpret_cast<BYTE*>(&r) + offsetof(FinanceRecord, fields) + 12, &value, 4);
  return r;
}

std::string Package(const std::vector<FinanceRecord>& records, int type = FINANCE_PACKAGE_TYPE, int version = 2) {
  FinancePackageHead head{type, 0, version, 0};
  return Bytes(&head, 1) + Bytes(records);
}

}  // namespace

class FinanceStatmentFileTest : public LocalDataTest {
 protected:
  CString Install(const std::string& bytes, int* flag = nullptr) {
    m_folder.Write("hisfinance.dat", bytes);
    return CFinanceStatmentFile().Install(m_folder.Windows("hisfinance.dat").c_str(), nullptr, flag);
  }
  std::vector<float> Values(const char* code) {
    CDataBuffer buffer;
    std::vector<float> values;
    // A failed load and a code without statements both give an empty list, so tests cannot tell
    // the two apart here.
    if (!CFinanceStatmentFile::LoadFinanceStatements(code, &buffer)) return values;
    for (int i = 0; i < buffer.Length / 486; ++i) {
      float v;
      memcpy(&v, buffer.Data + i * 486 + offsetof(FinanceRecord, fields) + 12, 4);
      values.push_back(v);
    }
    return values;
  }
};

TEST_F(FinanceStatmentFileTest, InstallReplacesEveryStockFileAndIgnoresTheTail) {
  m_folder.MakeFolder("FinancialData");
  m_folder.Write("FinancialData/000002.dat", Bytes(std::vector<FinanceRecord>{Report("000002", 20230630, 1, 5)}));
  // The 100 extra bytes are less than one 486-byte record, so they must not become a fourth
  // statement.
  const CString text = Install(Package({Report("600000", 20231231, 7, 1), Report("600000", 20230630, 3, 2),
                                        Report("000001", 20231231, 9, 3)}) + std::string(100, 'x'));
  // Left counts bytes: five Chinese characters of two bytes each and one digit make 11. The number
  // is of statements, not codes.
  EXPECT_EQ(text.Left(11), CString("成功安装了3"));
  EXPECT_EQ(Values("600000"), std::vector<float>({2, 1}));  // sorted by date
  EXPECT_EQ(Values("000001"), std::vector<float>({3}));
  EXPECT_TRUE(Values("000002").empty());
  EXPECT_EQ(ReadStoreProfileInt(FINANCE_STAMP_SECTION, FINANCE_STAMP_KEY, 0), 9);
}

TEST_F(FinanceStatmentFileTest, SameDateReplacesOnlyWithANewerStampAndEmptyRecordsAreSkipped) {
  // For one date, stamp 4 loses to the stored 5 and stamp 6 then replaces it, leaving value 3. The
  // 0.0004 counts as empty, and its stamp of 50 must not reach the stored maximum.
  Install(Package({Report("600000", 20231231, 5, 1), Report("600000", 20231231, 4, 2), Report("600000", 20231231, 6, 3),
                   Report("600036", 20231231, 50, 0.0004f)}));
  EXPECT_EQ(Values("600000"), std::vector<float>({3}));
  EXPECT_TRUE(Values("600036").empty());
  EXPECT_EQ(ReadStoreProfileInt(FINANCE_STAMP_SECTION, FINANCE_STAMP_KEY, 0), 6);
}

TEST_F(FinanceStatmentFileTest, PackagesThatAreRefusedOrFailLeaveTheInstalledStatements) {
  Install(Package({Report("600000", 20231231, 5, 1)}));
  const struct {
    const char* what;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"wrong type and version", Package({Report("600000", 1, 1, 9)}, 1, 3), "试图安装错误类型"},
      {"no records", Package({}) + std::string(485, 'x'), "试图安装没有数据的文件,失败!"},
  };
  // The refused record carries 9, so an install by mistake would show up as a changed value. The
  // 485 bytes of the second case are one short of a record.
  for (const auto& c : cases) {
    const CString text = Install(c.bytes);
    EXPECT_EQ(text.Left((int)strlen(c.text)), CString(c.text)) << c.what;
    EXPECT_EQ(Values("600000"), std::vector<float>({1})) << c.what;
  }
  EXPECT_EQ(CFinanceStatmentFile().Install(m_folder.Windows("none.dat").c_str(), nullptr, nullptr).Left(4), CString("无法"));
  // A package of type 20040401 and another version is taken.
  Install(Package({Report("600000", 20240331, 8, 4)}, FINANCE_PACKAGE_TYPE, 3));
  // The statement of 20231231 is gone, because an install replaces the old set and does not merge
  // with it.
  EXPECT_EQ(Values("600000"), std::vector<float>({4}));
}

TEST_F(FinanceStatmentFileTest, StoppingKeepsWhatWasInstalledOrTheOldStatements) {
  Install(Package({Report("600000", 20231231, 5, 1)}));
  // Zero in the flag means stop, so this job is cancelled before its first statement.
  int stop = 0;
  EXPECT_EQ(Install(Package({Report("000001", 20231231, 5, 2)}), &stop), CString("被用户强制终止, 没有安装任何数据!"));
  EXPECT_EQ(Values("600000"), std::vector<float>({1}));
  EXPECT_FALSE(m_folder.Exists("FinancialData.new"));
}

TEST_F(FinanceStatmentFileTest, LoadingMapsCodesAndRefusesBrokenFiles) {
  m_folder.MakeFolder("FinancialData");
  // The later date is stored first, so the expected {1, 2} also proves that loading sorts. Code
  // 003123 is served from the file of 600123.
  m_folder.Write("FinancialData/600123.dat",
                 Bytes(std::vector<FinanceRecord>{Report("600123", 20231231, 1, 2), Report("600123", 20230630, 1, 1)}));
  EXPECT_EQ(Values("003123"), std::vector<float>({1, 2}));
  // 500 is not a multiple of 486, so the whole file is refused rather than read up to its first
  // record.
  m_folder.Write("FinancialData/600124.dat", std::string(500, 'x'));
  EXPECT_TRUE(Values("600124").empty());
  EXPECT_TRUE(Values("").empty());
}

// A package of more codes than files are kept open at once: each code's file is closed in its
// batch and opened again for its later statements, and every code ends with all of its own.
TEST_F(FinanceStatmentFileTest, APackageOfManyCodesInstallsEveryOne) {
  std::vector<FinanceRecord> records;
  char code[8];
  for (int i = 0; i < 1200; ++i) {
    snprintf(code, sizeof code, "%06d", 600000 + i);
    records.push_back(Report(code, 20230630, 1, (float)(i + 1)));
  }
  // The first code comes back after 1199 others, so its file has to be reopened and appended to,
  // not started again.
  records.push_back(Report("600000", 20231231, 2, 2.5f));
  EXPECT_EQ(Install(Package(records)).Left(14), CString("成功安装了1201"));
  EXPECT_EQ(Values("600000"), std::vector<float>({1, 2.5f}));
  EXPECT_EQ(Values("600777"), std::vector<float>({778}));
  EXPECT_EQ(Values("601199"), std::vector<float>({1200}));
}
