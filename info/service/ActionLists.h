#pragma once
// Lists in the information server's "Action" answers (ranks, departments, operators, services):
// a list line "name=" then elements separated by the byte 0x02, each "code|rest", turned into
// code-name maps and combo boxes of the publishing windows.
#include "info/service/ServiceText.h"

// Header "Action=<name>\r\n", and the elements' codes and rests; 1 when one element was found.
int ParseActionText(const CString& line, CString& header, CStringArray& codes, CStringArray& rests);
// Names (the rest up to its first "|") by code, in the answer's order, into the map and the combo.
int FillCodeNameCombo(CodeNameMap& map, const CStringArray& codes, const CStringArray& rests, CComboBox* combo);
// The combo filled with the map's names in position order (item data: the code), then the
// selection set when inside the list. 1 when the map has items and a combo is given.
int ParseAnswerToCodeNameMap(const CodeNameMap& map, CComboBox* combo, int selection);
// Ranks: elements of at least 10 fields; the two row tables keep each rank's fields 1 and 2.
void FillRankList(CodeNameMap& ranks, CStringArray& firstRows, CStringArray& secondRows, const CStringArray& codes,
                  const CStringArray& rests);
// Services by category: a service whose flag (after the "," of field 2) is above 0 is left out.
void FillServiceList(CMap<int, int, int, int>& serviceCategory, CodeNameMap& services, CodeNameMap& categories,
                     const CStringArray& codes, const CStringArray& rests);
