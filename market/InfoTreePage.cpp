/*
 * Fills text templates to produce the information tree's HTML page and its ini section.
 * AddInfoTreeService first groups the service lines by site; WriteInfoTreeFiles then walks the
 * sites, writes their ini entries and joins the blocks from BuildInfoTreePage into the main
 * template. A key made from the site's position, such as "KeyId0", ties an ini entry to its block,
 * so both must use the same index.
 */
#include "market/InfoTreePage.h"

#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "market/MarketFiles.h"

namespace {

CString ReadWholeText(LPCSTR path) {
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) return CString();
  return CString(bytes.data(), (int)bytes.size());
}

}  // namespace

CString HexEncodeText(LPCSTR text) {
  static const char digits[] = "0123456789ABCDEF";
  CString out;
  // Bytes are read as unsigned, since a negative char would give an index outside the digits. "A1"
  // becomes "4131"; null gives an empty text.
  for (const BYTE* p = (const BYTE*)text; p && *p; ++p) {
    out += digits[*p >> 4];
    out += digits[*p & 0x0F];
  }
  return out;
}

CString LoadTemplateReplace(LPCSTR path, LPCSTR placeholder, LPCSTR text) {
  CString page = ReadWholeText(path);
  // An unreadable template gives an empty text, and a null replacement removes the placeholder.
  if (!page.IsEmpty() && placeholder && *placeholder) page.Replace(placeholder, text ? text : "");
  return page;
}

CString ServiceColorText(LPCSTR value) {
  if (!value || !*value || strcmp(value, "0") == 0) return "#000000";
  CString bgr;
  // The decimal number holds red in its lowest byte, while HTML wants red first, so the pairs are
  // swapped: 255 formats as "0000FF" and becomes "#FF0000".
  bgr.Format("%06X", (unsigned)strtoll(value, nullptr, 10) & 0xFFFFFF);
  return "#" + bgr.Mid(4, 2) + bgr.Mid(2, 2) + bgr.Mid(0, 2);
}

CString BuildInfoTreePage(LPCSTR siteName, int siteIndex, const CStringArray& serviceLines, LPCSTR folder) {
  static const char* const placeholders[] = {"@@@SubItem@@@", "@@@SubItemID@@@", "@@@FontColor@@@", "@@@ShowType@@@",
                                             "@@@Reservation@@@", "@@@LinkURL@@@", "@@@ShowTitle@@@"};
  CString key;
  key.Format("KeyId%d", siteIndex);
  const CString subTemplate = ReadWholeText(CString(folder) + "SubItem.txt");
  CString services;
  for (int i = 0; i < serviceLines.GetSize(); ++i) {
    CStringArray fields;
    SplitStringByText(serviceLines[i], "|", fields);
    // A line needs seven fields, one per placeholder; further ones are ignored.
    if (fields.GetSize() < 7) continue;
    CString item = subTemplate;
    CString joined;
    for (int f = 0; f < 7; ++f) {
      // Placeholder f takes field f, so the array's order must follow the order of fields in the
      // service line.
      item.Replace(placeholders[f], fields[f]);
      joined += (f ? "&" : "") + fields[f];
    }
    item.Replace("@@@Item@@@", siteName);
    item.Replace("@@@Key@@@", key);
    item.Replace("@@@HEX_Herf_Config@@@", HexEncodeText(joined));
    services += item;
  }
  CString body = LoadTemplateReplace(CString(folder) + "Body.txt", "@@@SubItem@@@", services);
  body.Replace("@@@Item@@@", siteName);
  body.Replace("@@@Key@@@", key);
  return body;
}

void AddInfoTreeService(InfoTreeSites& sites, const CString& site, const CString& line) {
  for (InfoTreeSite& known : sites) {
    // Names must match exactly. A new site goes to the end, so the order of first appearance
    // decides its index and key.
    if (known.name == site) {
      known.lines.Add(line);
      return;
    }
  }
  sites.emplace_back();
  sites.back().name = site;
  sites.back().lines.Add(line);
}

void WriteInfoTreeFiles(const InfoTreeSites& sites, LPCSTR folder) {
  const CString tree = GetSpecialPath(SF_SETTING) + "InfoTree.ini";
  const char section[] = "_系统信息_";
  // A null key removes the whole section, so entries of services no longer listed do not remain.
  WritePrivateProfileString(section, nullptr, nullptr, tree);
  CString blocks;
  int index = 0;
  for (const InfoTreeSite& site : sites) {
    CString key;
    key.Format("KeyId%d", index);
    // Each entry: site\name;number;link\site key.
    for (int i = 0; i < site.lines.GetSize(); ++i) {
      CStringArray fields;
      if (SplitStringByText(site.lines[i], "|", fields) < 7) continue;
      WritePrivateProfileString(section, site.name + "\\" + fields[0],
                                site.name + "\\" + fields[0] + ";" + fields[1] + ";" + fields[5] + "\\" + key, tree);
    }
    if (index) blocks += "\r\n";
    blocks += BuildInfoTreePage(site.name, index, site.lines, folder);
    ++index;
  }
  const CString page = LoadTemplateReplace(CString(folder) + "Main.txt", "@@@Body@@@", blocks);
  WriteFileBytes(CString(folder) + "leftinfo.htm", (LPCSTR)page, page.GetLength());
}
