// The information tree page: colours, hexadecimal link configuration and site blocks.
#include "market/InfoTreePage.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Red is the low byte of the number: 16711680 is 0xFF0000, so only blue is set and the text is
// #0000FF. An empty value counts as 0.
TEST(InfoTreePage, ColoursTurnBlueHighIntoRedGreenBlue) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {{"255", "#FF0000"}, {"0", "#000000"}, {"", "#000000"}, {"16711680", "#0000FF"}, {"65280", "#00FF00"}};
  for (const auto& c : cases) EXPECT_EQ(ServiceColorText(c.value), c.text) << c.value;
  // 0xB0 is negative where char is signed and must still give just two digits.
  EXPECT_EQ(HexEncodeText("a&\xB0"), "6126B0");
}

TEST(InfoTreePage, SiteBlockHoldsItsServicesInOrderAndSkipsShortLines) {
  platform::TempFolder folder;
  folder.Write("SubItem.txt", "<li id=@@@SubItemID@@@ c=@@@FontColor@@@ k=@@@Key@@@ h=@@@HEX_Herf_Config@@@>@@@SubItem@@@</li>");
  folder.Write("Body.txt", "<ul @@@Key@@@ t=@@@Item@@@>@@@SubItem@@@</ul>");
  CStringArray lines;
  lines.Add("News|7|#FF0000|1|0|about:blank|1");
  lines.Add("Short|8|#000000");
  lines.Add("Data|9|#000000|1|0|x|1");
  const CString page = BuildInfoTreePage("Site", 2, lines, folder.WindowsPath().c_str());
  // Short has only three fields and is left out. The configuration is the whole line with & in
  // place of | before it is encoded.
  EXPECT_EQ(page,
            "<ul KeyId2 t=Site><li id=7 c=#FF0000 k=KeyId2 h=" + HexEncodeText("News&7&#FF0000&1&0&about:blank&1") +
                ">News</li><li id=9 c=#000000 k=KeyId2 h=" + HexEncodeText("Data&9&#000000&1&0&x&1") + ">Data</li></ul>");
  // A missing template gives empty text, not the replacement.
  EXPECT_EQ(LoadTemplateReplace((folder.WindowsPath() + "missing.txt").c_str(), "@@@Body@@@", "x"), "");
}

}  // namespace
