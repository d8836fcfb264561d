#pragma once
// A program folder of the test's own with the data roots read from it, and small markets.
#include "foundation/ProgramPaths.h"
#include "localdata/LocalDataPaths.h"
#include "localdata/Records.h"
#include "market/tests/MarketFixture.h"
#include "win32/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class LocalDataTest : public MarketTest {
 protected:
  void SetUp() override {
    MarketTest::SetUp();
    ResetLocalDataRoots();
    InitLocalDataRoots();
  }
  void TearDown() override {
    ResetLocalDataRoots();
    MarketTest::TearDown();
  }
  // A path below the temporary program folder, relative to it: as the program names it (GBK) and
  // as the test folder's own helpers take it (UTF-8).
  std::string Relative(const CString& windowsPath) const {
    const std::string root = m_folder.WindowsPath();
    std::string path((LPCSTR)windowsPath);
    EXPECT_EQ(path.compare(0, root.size(), root), 0) << path;
    return path.substr(std::min(root.size(), path.size()));
  }
  std::string Disk(const CString& windowsPath) const { return platform::GbkToUtf8(Relative(windowsPath)); }
};

inline CodeInfo Code(WORD type, const char* text) {
  CodeInfo code;
  FillCode(code, type, text);
  return code;
}

inline KLineRecord Bar(int time, int close, int volume = 100) {
  KLineRecord r{};
  r.nTime = time;
  r.nOpen = close - 10;
  r.nHigh = close + 20;
  r.nLow = close - 20;
  r.nClose = close;
  r.nAmount = volume * 3;
  r.nVolume = volume;
  return r;
}

template <class T>
std::string Bytes(const T* items, size_t count) {
  return std::string(reinterpret_cast<const char*>(items), sizeof(T) * count);
}
template <class T>
std::string Bytes(const std::vector<T>& items) {
  return Bytes(items.data(), items.size());
}

// The two usual markets: Shanghai index and A shares, Shenzhen A shares.
inline void AddSmallMarkets(int date = 20240105) {
  AddTestMarket(0x1100, {MakeTypeEntry("指数", 0x1100, 0, 1), MakeTypeEntry("A股", 0x1101, 1, 2)},
                {{0x1100, "1A0001", "上证指数", "SZZS", 300000},
                 {0x1101, "600000", "浦发银行", "PFYH", 10100},
                 {0x1101, "600036", "招商银行", "ZSYH", 20200}},
                date);
  AddTestMarket(0x1200, {MakeTypeEntry("A股", 0x1201, 0, 2)},
                {{0x1201, "000001", "平安银行", "PAYH", 12000}, {0x1201, "000002", "万科A", "WKA", 8000}}, date);
}
