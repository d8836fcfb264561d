// The station's side of the server bar editor: a modify request's bar replaces the bar of its day
// or joins the file in date order; requests for unknown codes, cut short, or over a damaged file
// change nothing and say why.
#include "LocalDataFixture.h"

#include <cstring>

#include "localdata/KLineFile.h"
#include "localdata/ServerDataServing.h"

namespace {

constexpr uint16_t kServerDataType = 0x0403, kNoticeType = 0x0104;

// The request as the download dialog builds it: op 2 at 20, period at 22, the code at 46, the byte
// count at 304, the bars from 308.
std::vector<uint8_t> ModifyRequest(const CodeInfo& code, uint32_t period, const std::vector<KLineRecord>& bars,
                                   uint32_t claimedBytes = 0) {
  const uint32_t bytes = (uint32_t)(bars.size() * sizeof(KLineRecord));
  std::vector<uint8_t> request(325 + bytes, 0);
  memcpy(request.data(), &kServerDataType, 2);
  const uint32_t requester = 77;
  memcpy(request.data() + 4, &requester, 4);
  const uint16_t op = 2;
  memcpy(request.data() + 20, &op, 2);
  memcpy(request.data() + 22, &period, 4);
  memcpy(request.data() + 46, &code, sizeof code);
  const uint32_t claimed = claimedBytes ? claimedBytes : bytes;
  memcpy(request.data() + 304, &claimed, 4);
  if (bytes) memcpy(request.data() + 308, bars.data(), bytes);
  return request;
}

std::string NoticeText(const std::vector<std::vector<uint8_t>>& answers) {
  for (const auto& answer : answers) {
    uint16_t type;
    memcpy(&type, answer.data(), 2);
    if (type != kNoticeType || answer.size() < 20) continue;
    uint32_t length;
    memcpy(&length, answer.data() + 16, 4);
    return std::string(reinterpret_cast<const char*>(answer.data() + 20), length);
  }
  return std::string();
}

class ServerDataModifyTest : public LocalDataTest {
 protected:
  void SetUp() override {
    LocalDataTest::SetUp();
    AddSmallMarkets();
    path = GetLocalDataFileName(&code, 16, NAME_NORMAL, "", nullptr);
    ASSERT_FALSE(path.IsEmpty());
    const KLineRecord bars[] = {Bar(20240102, 10000), Bar(20240103, 10100), Bar(20240105, 10300)};
    ASSERT_TRUE(WriteKLineFile(path, bars, 3));
  }
  std::vector<KLineRecord> Bars() {
    std::vector<KLineRecord> bars;
    EXPECT_TRUE(ReadKLineFile(path, bars));
    return bars;
  }
  std::vector<std::vector<uint8_t>> Serve(const std::vector<uint8_t>& request) {
    return ServeServerData(request.data(), request.size());
  }
  const CodeInfo code = Code(0x1101, "600000");
  CString path;
};

TEST_F(ServerDataModifyTest, ABarReplacesItsDayOrJoinsTheFileInDateOrder) {
  KLineRecord changed = Bar(20240103, 12345, 999);
  auto answers = Serve(ModifyRequest(code, 0x10, {changed}));
  EXPECT_EQ(NoticeText(answers), "服务器数据已修改。");
  std::vector<KLineRecord> bars = Bars();
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(memcmp(&bars[1], &changed, sizeof changed), 0);
  EXPECT_EQ(bars[0].nClose, 10000);
  EXPECT_EQ(bars[2].nClose, 10300);

  const KLineRecord added = Bar(20240104, 10200);
  Serve(ModifyRequest(code, 0x10, {added}));
  bars = Bars();
  ASSERT_EQ(bars.size(), 4u);
  for (size_t i = 1; i < bars.size(); ++i) EXPECT_LT(bars[i - 1].nTime, bars[i].nTime);
  EXPECT_EQ(bars[2].nClose, 10200);
  // The download's end follows, so the dialog stops waiting.
  uint16_t type, subCode;
  memcpy(&type, answers.back().data(), 2);
  memcpy(&subCode, answers.back().data() + 16, 2);
  EXPECT_EQ(type, kServerDataType);
  EXPECT_EQ(subCode, 0x1000);
}

TEST_F(ServerDataModifyTest, RequestsThatCannotBeTakenChangeNothing) {
  const std::string before = m_folder.Read(Disk(path));
  std::vector<uint8_t> cut = ModifyRequest(code, 0x10, {Bar(20240103, 1)});
  cut.resize(308 + sizeof(KLineRecord) - 4);  // the bar itself cut short
  const struct {
    std::vector<uint8_t> request;
    const char* notice;
  } cases[] = {
      {ModifyRequest(Code(0x1101, "600999"), 0x10, {Bar(20240103, 1)}), "没有这个代码，未作修改。"},
      {cut, "修改服务器数据的请求不完整，未作修改。"},
      {ModifyRequest(code, 0x10, {Bar(20240103, 1)}, 41), "修改服务器数据的请求不完整，未作修改。"},
      {ModifyRequest(code, 0x10, {}), "修改服务器数据的请求不完整，未作修改。"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NoticeText(Serve(c.request)), c.notice);
    EXPECT_EQ(m_folder.Read(Disk(path)), before);
  }
  // A file that is not whole bars is left on disk as it is.
  m_folder.Write(Disk(path), before.substr(0, before.size() - 3));
  EXPECT_EQ(NoticeText(Serve(ModifyRequest(code, 0x10, {Bar(20240103, 1)}))), "服务器数据文件已损坏，未作修改。");
  EXPECT_EQ(m_folder.Read(Disk(path)), before.substr(0, before.size() - 3));
}

}  // namespace
