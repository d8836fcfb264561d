/*
 * Supplies the HTML pieces of the left information page and fills in their item and heading texts.
 * LoadLeftInfoTemplate takes a folder and a row of g_LeftInfoTemplateFiles and returns the file's
 * text or the built-in default. The item and heading templates are meant for FillLeftInfoItem and
 * FillLeftInfoEntry, which pass their texts through EscapeHtml. The markers nest: items go into an
 * item list, lists and heading into a table, tables into the body.
 */
#include "globals/LeftInfoTemplates.h"

#include <vector>

#include "foundation/FileRoutines.h"

// The style classes defined here are used by the heading, item list and item templates, so a class
// renamed here must be renamed there too.
const char* const g_LeftInfoBodyTemplate =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
    "<head>\r\n"
    "    <title>无标题文档</title>\r\n"
    "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
    "    <style type=\"text/css\">\r\n"
    "        .title1{font-size:15px; font-weight:bold; color:#6F273B}\r\n"
    "        .title2{font-size:14px;color:#ffffff}\r\n"
    "        .border1 {border-bottom:#FFFFFF thin none;border-top:#FFFFFF thin none;border-left:#FFFFFF thin "
    "none;border-right:#FFFFFF thin none;}\r\n"
    "        .border2 {border-bottom:#95277D 1px solid;border-top:#95277D 1px solid;border-left:#95277D 1px "
    "solid;border-right:#95277D 1px solid; padding-left:1px; padding-bottom:1px; padding-right:1px; "
    "padding-top:1px }\r\n"
    "        .left1{padding-left:1px; padding-bottom:1px; padding-right:1px; padding-top:1px}\r\n"
    "    </style>\r\n"
    "</head>\r\n"
    "<body bgcolor=\"#7c007f\" leftmargin=\"0\" topmargin=\"0\">\r\n"
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
    "    <tr>\r\n"
    "        <td bgcolor=\"#7c007f\">\r\n"
    "DSWHTML_Replace_Body_Table\r\n"
    "        </td>\r\n"
    "    </tr>\r\n"
    "</table>\r\n"
    "</body>\r\n"
    "</html>";

const char* const g_LeftInfoTableTemplate =
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
    "    <tr>\r\n"
    "DSWHTML_Replace_Table_Entry\r\n"
    "    </tr>\r\n"
    "    <tr>\r\n"
    "DSWHTML_Replace_Table_Item\r\n"
    "    </tr>\r\n"
    "</table>\r\n";

const char* const g_LeftInfoEntryTemplate =
    "<td height=\"22\" colspan=\"2\" align=\"center\" background=\"images/back.gif\" "
    "class=\"title1\">DSWHTML_Replace_Entry</td>\r\n";

#define LEFT_INFO_ITEM_LIST                                                                          \
  "<td vAlign=top width=\"43%\" class=\"left1\">\r\n"                                                \
  "    <table vAlign=top width=\"100%\" border=\"1\" cellspacing=\"2\" cellpadding=\"0\" class=\"border1\">\r\n" \
  "DSWHTML_Replace_Item_List\r\n"                                                                    \
  "    </table>\r\n"                                                                                 \
  "</td>"
// Left and right start from one text but have separate names and files, so either column can be
// overridden alone.
const char* const g_LeftInfoItemLeftTemplate = LEFT_INFO_ITEM_LIST;
const char* const g_LeftInfoItemRightTemplate = LEFT_INFO_ITEM_LIST;
#undef LEFT_INFO_ITEM_LIST

const char* const g_LeftInfoItemTemplate =
    "<tr><td class=\"border2 title2\" align=\"center\"><a href=\"DSWHTML_Replace_Item_Href\"><font "
    "color=\"white\">DSWHTML_Replace_Item</font></a></td></tr>";

const LeftInfoTemplateFile g_LeftInfoTemplateFiles[6] = {
    {"leftinfo_body.ini", &g_LeftInfoBodyTemplate},
    {"leftinfo_table.ini", &g_LeftInfoTableTemplate},
    {"leftinfo_table_Entry.ini", &g_LeftInfoEntryTemplate},
    {"leftinfo_table_Item_left.ini", &g_LeftInfoItemLeftTemplate},
    {"leftinfo_table_Item_right.ini", &g_LeftInfoItemRightTemplate},
    {"leftinfo_table_Item.ini", &g_LeftInfoItemTemplate},
};

CString LoadLeftInfoTemplate(LPCSTR folder, const LeftInfoTemplateFile& file) {
  const CString path = CString(folder) + file.fileName;
  const char* fallback = *file.defaultText;
  std::vector<BYTE> data;
  if (!ReadWholeFile(path, data)) {
    WriteFileWhole(path, fallback, strlen(fallback));
    return fallback;
  }
  const std::string bytes(data.begin(), data.end());
  CString joined;
  size_t at = 0;
  // With "a\r\nb" (4 bytes) the passes start at 0 and 3, and at becomes 6, which ends the loop. A
  // text ending in a line break gets one more pass with an empty line, which is skipped.
  while (at <= bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(at, end - at);
    // Lines are joined with nothing between them, so markup split inside a tag needs its own blank
    // at the break. The full-width semicolon is compared as the two bytes it has in GBK.
    if (!line.empty() && line[0] != ';' && line.compare(0, 2, "；") != 0) joined += line.c_str();
    at = end + 2;
  }
  // A file that is empty or holds only comments gives the default and is left as it is on disk.
  return joined.IsEmpty() ? CString(fallback) : joined;
}

// Reads the input once and writes to a new string, so the "&" of an entity just written is not
// escaped again: "a<b&c" gives "a&lt;b&amp;c". Going byte by byte does not damage GBK text, whose
// trail bytes start at 0x40, above all five characters handled here. Null gives an empty text.
CString EscapeHtml(LPCSTR text) {
  CString out;
  for (const char* p = text ? text : ""; *p; ++p) {
    switch (*p) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += *p;
    }
  }
  return out;
}

// Meant for the item template alone: the text's marker is also a prefix of
// DSWHTML_Replace_Item_List, so a list template passed here would lose its own marker.
CString FillLeftInfoItem(const CString& itemTemplate, LPCSTR link, LPCSTR text) {
  CString row = itemTemplate;
  // The link's marker first: the text's marker is a prefix of it.
  row.Replace("DSWHTML_Replace_Item_Href", EscapeHtml(link));
  row.Replace("DSWHTML_Replace_Item", EscapeHtml(text));
  return row;
}

CString FillLeftInfoEntry(const CString& entryTemplate, LPCSTR title) {
  CString cell = entryTemplate;
  cell.Replace("DSWHTML_Replace_Entry", EscapeHtml(title));
  return cell;
}
