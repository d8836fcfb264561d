// The broker service's part of the sample tree: accounts (each with its own password, so that no
// program holds one), reservable services, stock pools, research reports and announcements with
// attachments, and pushed information items, in "Service\"; and the terminal's screening
// conditions and report page templates in the settings folder.
#include <string>

#include "foundation/ProgramPaths.h"
#include "localdata/SampleData.h"

namespace {

// modeCreate empties an existing file, so writing the tree again replaces the old text. Only a
// failed open answers FALSE.
BOOL WriteText(const CString& path, const std::string& text) {
  CFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  file.Write(text.data(), (UINT)text.size());
  file.Close();
  return TRUE;
}

// Takes exactly six characters of szCode, whether or not a terminator follows them.
std::string Code(WORD market, int index) {
  const CodeInfo code = SampleStockCode(market, index);
  return std::string(code.szCode, 6);
}

}  // namespace

// lastDay is written as plain decimal digits into the date column of both lists. Each write is
// joined with &=, which does not short-circuit, so one failed file does not keep the later ones
// from being tried; the result then is FALSE.
BOOL WriteServiceSample(int lastDay) {
  const CString folder = GetProgramDir() + "Service\\";
  // The empty name comes first because CreateDirectory makes one level only, and the two
  // subfolders need "Service\" to exist. The results are ignored: an existing folder is no error
  // here, and a missing one shows when a file in it cannot be opened.
  for (const char* sub : {"", "reports", "attach"}) CreateDirectory(folder + sub, nullptr);
  BOOL ok = WriteText(folder + "accounts.ini",
                      "; Accounts of the broker's information service: user number, password, name, department.\r\n"
                      "[u01]\r\npassword=Qv-sample-u01\r\nname=张三\r\ndepart=10\r\ndepartname=上海营业部\r\nhq=1\r\n"
                      "rank=1|VIP|金牌\r\n"
                      "[u02]\r\npassword=Qv-sample-u02\r\nname=李四\r\ndepart=1\r\ndepartname=总部\r\nhq=1\r\nrank=2|普通|\r\n");
  ok &= WriteText(folder + "reservations.ini",
                  "[reservations]\r\n1=投资顾问电话回访|专业投资顾问为您解读市场热点,每周一次电话回访。\r\n"
                  "2=融资融券开户预约|预约融资融券业务的开户办理,工作人员会与您确认时间。\r\n"
                  "3=新股申购提醒|新股发行前一日短信提醒。\r\n");
  ok &= WriteText(folder + "services.ini",
                  "[services]\r\n101=资讯中心|晨会纪要|1\r\n102=资讯中心|研究报告|1\r\n103=资讯中心|信息速递|1\r\n");
  const std::string sh0 = Code(0x1100, 0), sh1 = Code(0x1100, 1), sh2 = Code(0x1100, 2), sz0 = Code(0x1200, 0),
                    sz1 = Code(0x1200, 1);
  // The third pool is the union of the first two, so all five codes appear in it.
  ok &= WriteText(folder + "pools.ini", "[pools]\r\n放量上涨=" + sh0 + "," + sh1 + "," + sz0 + "\r\n均线多头=" + sh2 + "," +
                                            sz1 + "\r\n系统股票池=" + sh0 + "," + sh1 + "," + sh2 + "," + sz0 + "," + sz1 + "\r\n");
  const std::string day = std::to_string(lastDay);
  // The title of R1001 holds a comma and quotes, so it is a quoted field with its inner quotes
  // doubled. R1002 has markup in its title and an empty attachment column.
  ok &= WriteText(folder + "reports.csv",
                  "WJ,BT,WZWJ,LX,BBRQ,CC,ZZ,PJ,CODE,JC\r\n"
                  "R1001,\"业绩稳健增长,维持\"\"买入\"\"评级\",A1001.pdf,2," + day + ",研究所,王五,买入," + sh0 + ",浦发样本\r\n"
                  "R1002,<b>四季度</b>经营点评,,0," + day + ",研究所,赵六,增持," + sh0 + ",浦发样本\r\n"
                  "R1003,行业景气回升,A1003.txt,0," + day + ",研究所,王五,中性," + sz0 + ",深市样本\r\n");
  ok &= WriteText(folder + "announcements.csv",
                  "WJ,BT,WZWJ,LX,BBRQ,CODE,JC\r\nG2001,董事会决议公告,A1003.txt,0," + day + "," + sh0 + ",浦发样本\r\n");
  // One page for each WJ value of the two lists above; a row added there needs its id here too.
  for (const char* id : {"R1001", "R1002", "R1003", "G2001"})
    ok &= WriteText(folder + "reports\\" + id + ".htm",
                    std::string("<html><body><h1>") + id + "</h1><p>研究报告正文。</p></body></html>");
  std::string pdf = "%PDF-1.4\n% sample attachment\n";
  // 64 rounds of 16 characters add 1024 bytes after the 29 bytes of the two header lines.
  for (int i = 0; i < 64; ++i) pdf += "0123456789abcdef";
  ok &= WriteText(folder + "attach\\A1001.pdf", pdf);
  ok &= WriteText(folder + "attach\\A1003.txt", "行业景气度回升,附件正文。\r\n");
  // The path of item 302 climbs two levels, so once resolved it names a file beside Info and not
  // one in Info\Push.
  ok &= WriteText(folder + "pushed.ini",
                  "[items]\r\n301=Info\\Push\\晨会纪要.txt|今日晨会纪要:市场情绪回暖\r\n"
                  "302=Info\\Push\\..\\..\\evil.txt|公司公告提示\r\n303=Info\\Push\\信息速递.txt|信息速递:新股申购提醒\r\n");

  const CString setting = GetSpecialPath(SF_SETTING);
  ok &= WriteText(setting + "condition.ini",
                  "[说明]\r\n版本=1\r\n[技术选股]\r\n放量上涨=成交量较前五日均量放大一倍以上且收盘上涨的股票。\r\n"
                  "均线多头=5日、10日、20日均线多头排列的股票。\r\n[基本面选股]\r\n高成长=\r\n");
  // Each template runs from its bracketed name to [END]. Rows take their class from @@@CLASS@@@,
  // and the page's style knows lb5 and lb6.
  ok &= WriteText(setting + "Style_HTML.dat",
                  "[HTML_BODY]<html><head><meta charset=gbk><title>@@@TITLE@@@</title><style>"
                  "body{font-size:12px} .lb5{background:#f7f7ff} .lb6{background:#ffffff} td{padding:2px 6px}"
                  "</style></head><body><h3>@@@TITLE@@@</h3>@@@CODE@@@</body></html>[END]\r\n"
                  "[BODY_TABLE]<table border=1 cellspacing=0>@@@CODE@@@</table>[END]\r\n"
                  "[TABLE_TR]<tr class=@@@CLASS@@@>@@@CODE@@@</tr>[END]\r\n"
                  "[TABLE_TITLETD]<th>@@@CODE@@@</th>[END]\r\n"
                  "[TABLE_CODETD]<td>@@@CODE@@@</td>[END]\r\n"
                  "[TABLE_HREFTD]<td><a href=\"@@@HREFADDRESS@@@\">@@@CODE@@@</a></td>[END]\r\n");
  return ok;
}
