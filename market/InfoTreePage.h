#pragma once
// The left-hand information tree page "leftinfo.htm": one block per site of the user's
// information services, filled into the HTML templates of the settings folder.
#include "mfc/Afx.h"

#include <deque>

// Uppercase hexadecimal, two digits per byte, high nibble first.
CString HexEncodeText(LPCSTR text);
// The whole file with every occurrence of the placeholder replaced; "" for a missing or empty file.
CString LoadTemplateReplace(LPCSTR path, LPCSTR placeholder, LPCSTR text);
// "#RRGGBB" of a colour value kept blue in the high byte; "#000000" for "0" or nothing.
CString ServiceColorText(LPCSTR value);
// The HTML of one site: "Body.txt" around the site's services, each from "SubItem.txt". A line
// is the seven service fields joined by "|"; shorter lines are skipped.
CString BuildInfoTreePage(LPCSTR siteName, int siteIndex, const CStringArray& serviceLines, LPCSTR folder);

// The services of one site in the order they came, each as a line of the seven fields.
struct InfoTreeSite {
  CString name;
  CStringArray lines;
};
// Adds the line to its site, a new site going after those seen before.
using InfoTreeSites = std::deque<InfoTreeSite>;
void AddInfoTreeService(InfoTreeSites& sites, const CString& site, const CString& line);
// Rewrites the tree bar's entries ("_系统信息_" of "InfoTree.ini" in the settings folder) and the
// page "leftinfo.htm" from the templates of the folder (the settings folder and the user's prefix).
void WriteInfoTreeFiles(const InfoTreeSites& sites, LPCSTR folder);
