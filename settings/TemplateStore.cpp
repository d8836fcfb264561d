/*
 * Reads and writes named sets of colours, display options, fonts and report columns as ini
 * sections, and applies them to the settings object from GetPublicData. Saving turns an item into
 * one text split by ";" whose first field tells what it is; applying splits the text and acts on
 * that field, so the Format and Apply functions must agree on field order. The kind picks the
 * file, while the set in use is named by the window style or the profile.
 */
#include "settings/TemplateStore.h"

#include <cmath>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "grid/table/ColumnCatalogue.h"
#include "settings/IniSectionReaders.h"
#include "uikit/SettingsListBox.h"

namespace template_store_detail {

constexpr LPCSTR kCurrentSection = "system";

CString ProfilePath() { return GetProfileIniPath(); }

// Fonts are stored at zoom 1 and scaled when applied. A zoom of zero or less, or no settings
// object, counts as 1, which also keeps FormatFontEntry from dividing by zero.
float Zoom() {
  const float zoom = GetPublicData() ? GetPublicData()->GetFontZoom() : 1.0f;
  return zoom > 0.0f ? zoom : 1.0f;
}

void ClearSection(LPCSTR name, int kind) {
  ::WritePrivateProfileString(name, nullptr, nullptr, GetTemplateFilePath(kind));
}

BOOL WriteEntry(LPCSTR section, LPCSTR key, LPCSTR value, int kind) {
  return ::WritePrivateProfileString(section, key, value, GetTemplateFilePath(kind));
}

// Entry "1;5;0;1;255" gives colour item 5 pen style 0, width 1 and colour 255, which is pure red
// because a COLORREF keeps red in its low byte. Entries that are too short or name an unknown item
// are passed over, so one bad line does not stop the rest.
void ApplyColorEntries(LPCSTR name) {
  TemplateEntries entries;
  ReadTemplate(name, entries, TEMPLATE_COLORS);
  CPublicData* settings = GetPublicData();
  for (const std::vector<CString>& fields : entries) {
    if (fields.empty()) continue;
    if (fields[0] == "1" && fields.size() >= 5) {
      if (ColorSetting* item = settings->GetColorItem(atol(fields[1]))) {
        item->penStyle = atol(fields[2]);
        item->penWidth = atol(fields[3]);
        item->color = (COLORREF)strtoul(fields[4], nullptr, 10);
      }
    } else if (fields[0] == "8" && fields.size() >= 4) {
      COptionItem* option = settings->GetOptionItemAt(atol(fields[1]));
      if (!option) continue;
      // Field 2 tells a switch from a text: "8;3;1;0" clears the switch of option 3, while another
      // value there makes field 3 the option's new text.
      if (fields[2] == "1") {
        if (atol(fields[3]) != 0)
          settings->AddSwitches((DWORD)option->key, 0);
        else
          settings->RemoveSwitches((DWORD)option->key, 0);
      } else {
        option->text = fields[3];
      }
    }
  }
}

void ApplyFontEntries(LPCSTR name) {
  TemplateEntries entries;
  ReadTemplate(name, entries, TEMPLATE_FONTS);
  CPublicData* settings = GetPublicData();
  const float zoom = Zoom();
  for (const std::vector<CString>& fields : entries) {
    // The sixteen fields are the mark 2, the item id, thirteen LOGFONT numbers and the face name;
    // a shorter entry would be read past its end.
    if (fields.size() < 16 || fields[0] != "2") continue;
    CFontItem* item = settings->GetFontItem(atol(fields[1]));
    if (!item) continue;
    LOGFONT font{};
    font.lfHeight = (LONG)(atol(fields[2]) * zoom);
    font.lfWidth = (LONG)(atol(fields[3]) * zoom);
    font.lfEscapement = atol(fields[4]);
    font.lfOrientation = atol(fields[5]);
    font.lfWeight = atol(fields[6]);
    font.lfItalic = (BYTE)atol(fields[7]);
    font.lfUnderline = (BYTE)atol(fields[8]);
    font.lfStrikeOut = (BYTE)atol(fields[9]);
    font.lfCharSet = (BYTE)atol(fields[10]);
    font.lfOutPrecision = (BYTE)atol(fields[11]);
    font.lfClipPrecision = (BYTE)atol(fields[12]);
    font.lfQuality = (BYTE)atol(fields[13]);
    font.lfPitchAndFamily = (BYTE)atol(fields[14]);
    // A face longer than the field holds is cut to its 31 characters.
    lstrcpyn(font.lfFaceName, fields[15], LF_FACESIZE);
    auto* made = new CFont;
    if (!made->CreateFontIndirect(&font)) {
      delete made;
      made = nullptr;
    }
    // The item owns its font, so the old one is deleted before being replaced. When creation
    // failed the item is left with a null font, which FormatFontEntry allows for.
    delete item->font;
    item->font = made;
  }
}

}  // namespace template_store_detail
using namespace template_store_detail;

// Hot keys are compared whole, the others as bits in this order, so 9 (colours with options) gives
// the colour file. TEMPLATE_OPTIONS alone matches no test and falls through to the column file, so
// option entries must be written with TEMPLATE_COLORS.
CString GetTemplateFileName(int kind) {
  if (kind == TEMPLATE_HOTKEYS) return "快键模板";
  if (kind & TEMPLATE_COLORS) return "ColorTempl.cfg";
  if (kind & TEMPLATE_FONTS) return "FontTempl.cfg";
  if (kind & TEMPLATE_EXTERNAL) return "外部程序";
  return "TableColGroup.cfg";
}

CString GetTemplateFilePath(int kind) {
  const CString path = GetSpecialPath(SF_SETTING) + GetTemplateFileName(kind);
  if (!FileExists(path)) WriteFileWhole(path, "", 0);
  return path;
}

int GetTemplateNameList(CStringArray& names, int kind) { return ReadIniSectionNames(GetTemplateFilePath(kind), names); }

// Appends to entries and returns the total size, so rows already there count too. The keys are
// dropped.
int ReadTemplate(LPCSTR name, TemplateEntries& entries, int kind) {
  if (!name || !*name) return (int)entries.size();
  CStringArray keys, values;
  ReadIniSectionEntries(GetTemplateFilePath(kind), name, keys, &values);
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    CStringArray fields;
    // Empty fields count: an option emptied by the user is restored empty.
    SplitStringByText(values[i], ";", fields);
    std::vector<CString> row;
    for (INT_PTR f = 0; f < fields.GetSize(); ++f) row.push_back(fields[f]);
    entries.push_back(std::move(row));
  }
  return (int)entries.size();
}

CString GetCurrentTemplateName(int kind) {
  char value[256] = {};
  ::GetPrivateProfileString(kCurrentSection, GetTemplateFileName(kind), "", value, sizeof value, ProfilePath());
  return value;
}

void SetCurrentTemplateName(int kind, LPCSTR name) {
  ::WritePrivateProfileString(kCurrentSection, GetTemplateFileName(kind), name && *name ? name : nullptr,
                              ProfilePath());
}

// Any kind other than fonts and hot keys is answered with the style's colour name, so column lists
// must ask GetCurrentTemplateName instead.
CString GetStyleTemplateName(int kind) {
  CString colour, font, hotKeys;
  GetPublicData()->ReadStyleTemplates(colour, font, hotKeys);
  const CString styled = kind == TEMPLATE_FONTS ? font : kind == TEMPLATE_HOTKEYS ? hotKeys : colour;
  return styled.IsEmpty() ? GetCurrentTemplateName(kind) : styled;
}

void RecordStyleTemplateName(int kind, LPCSTR name) {
  if (!name || !*name) return;
  CPublicData* settings = GetPublicData();
  if (kind == TEMPLATE_FONTS)
    settings->WriteStyleTemplates("", name, "");
  else if (kind == TEMPLATE_HOTKEYS)
    settings->WriteStyleTemplates("", "", name);
  else
    settings->WriteStyleTemplates(name, "", "");
  SetCurrentTemplateName(kind, name);
}

BOOL WriteTemplateValue(LPCSTR key, LPCSTR value, int kind) {
  const CString current = GetCurrentTemplateName(kind);
  if (current.IsEmpty()) return FALSE;
  return WriteEntry(current, key, value, kind);
}

CString TemplateEntryKey(LPCSTR name, int id) {
  CString key;
  key.Format("%s-%i", name ? name : "", id);
  return key;
}

CString FormatColorEntry(short id) {
  const ColorSetting* item = GetPublicData()->GetColorItem(id);
  if (!item) return CString();
  CString text;
  text.Format("1;%i;%i;%i;%u", (int)item->id, item->penStyle, item->penWidth, (unsigned)item->color);
  return text;
}

CString FormatFontEntry(short id) {
  const CFontItem* item = GetPublicData()->GetFontItem(id);
  if (!item) return CString();
  LOGFONT font{};
  if (item->font && item->font->GetSafeHandle()) item->font->GetLogFont(&font);
  const float zoom = Zoom();
  CString text;
  text.Format("2;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%s", (int)item->id, (int)(font.lfHeight / zoom),
              (int)(font.lfWidth / zoom), (int)font.lfEscapement, (int)font.lfOrientation, (int)font.lfWeight,
              font.lfItalic, font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
              font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily, font.lfFaceName);
  return text;
}

// For a switch only the option's own bits are kept: key 0x40 gives 64 when set and 0 when clear,
// and ApplyColorEntries tests for non-zero. writerKind becomes field 0, and only entries with 8
// there are applied as options.
CString FormatOptionEntry(const COptionItem* option, int writerKind) {
  CString text;
  if (!option) return text;
  if (option->kind == COptionItem::KIND_VALUE)
    text.Format("%i;%i;%i;%s", writerKind, (int)option->id, (int)option->kind, (LPCSTR)option->text);
  else
    text.Format("%i;%i;1;%u", writerKind, (int)option->id, (unsigned)(option->key & GetPublicData()->m_switches[0]));
  return text;
}

// For a switch, m_switches must already hold the new state, because the entry is built from it and
// value is ignored. With no colour set in use, nothing is written to the file.
void SaveOptionItem(COptionItem* option, int writerKind, LPCSTR value) {
  if (!option) return;
  if (option->kind != COptionItem::KIND_SWITCH && value) option->text = value;
  WriteTemplateValue(TemplateEntryKey(option->name, option->id), FormatOptionEntry(option, writerKind),
                     TEMPLATE_COLORS);
}

void SaveTemplate(LPCSTR name, CListBox* list, int kind) {
  if (!name || !*name || !list || !::IsWindow(list->m_hWnd)) return;
  const int lines = list->GetCount();
  if (kind == TEMPLATE_FIELDS) {
    ClearSection(name, TEMPLATE_FIELDS);
    for (int i = 0; i < lines; ++i) {
      const int column = (int)list->GetItemData(i);
      if (!GetColumnDefinition(column)) continue;
      CString key, value;
      // The row number is the key, so a skipped column leaves a gap, such as 0 and 2. Reading goes
      // by file order and ignores the keys, so the columns keep their order.
      key.Format("%i", i);
      value.Format("%i", column);
      WriteEntry(name, key, value, TEMPLATE_FIELDS);
    }
    return;
  }
  auto* settingsList = dynamic_cast<CSettingsListBox*>(list);
  CPublicData* settings = GetPublicData();
  int effective = 0;
  BOOL coloursCleared = FALSE, fontsCleared = FALSE;
  for (int i = 0; settingsList && i < lines; ++i) {
    const SettingsListItem* line = settingsList->GetRecord(i);
    if (!line) continue;
    const short id = (short)line->nId;
    switch (line->nKind) {
      case SLK_COLOR: {
        const ColorSetting* item = settings->GetColorItem(id);
        if (!item) break;
        // The old section is cleared once, at the first known colour line, so items no longer
        // listed do not linger and a list without colours wipes nothing. The font branch does the
        // same with its own file.
        if (!coloursCleared) ClearSection(name, TEMPLATE_COLORS), coloursCleared = TRUE;
        WriteEntry(name, TemplateEntryKey(item->name, id), FormatColorEntry(id), TEMPLATE_COLORS);
        effective = TEMPLATE_COLORS;
        break;
      }
      case SLK_FONT: {
        const CFontItem* item = settings->GetFontItem(id);
        if (!item) break;
        if (!fontsCleared) ClearSection(name, TEMPLATE_FONTS), fontsCleared = TRUE;
        WriteEntry(name, TemplateEntryKey(item->name, id), FormatFontEntry(id), TEMPLATE_FONTS);
        effective = TEMPLATE_FONTS;
        break;
      }
      case SLK_OPTION: {
        const COptionItem* option = settings->GetOptionItemAt(id);
        if (!option) break;
        WriteEntry(name, TemplateEntryKey(option->name, id), FormatOptionEntry(option, TEMPLATE_OPTIONS),
                   TEMPLATE_COLORS);
        break;
      }
      default:
        break;
    }
  }
  if (lines > 0) {
    // The last colour or font line decides which kind is recorded as in use; a list with options
    // alone records nothing.
    if (effective == TEMPLATE_COLORS || effective == TEMPLATE_FONTS) RecordStyleTemplateName(effective, name);
    return;
  }
  // Reached with an empty list: no section is written, and the profile stops naming this set if it
  // was the one in use.
  if (GetCurrentTemplateName(kind).Compare(name) == 0) SetCurrentTemplateName(kind, nullptr);
  WriteRunLog(FormatErrorReport("Corvanex", "DlgColorSetting", 957, "色彩出错喽"));
}

int ApplyColorFontTemplate(LPCSTR colorName, LPCSTR fontName, int kind, CDWordArray* fields) {
  CString colour = colorName ? colorName : "", font = fontName ? fontName : "";
  const CString styleColour = GetStyleTemplateName(TEMPLATE_COLORS), styleFont = GetStyleTemplateName(TEMPLATE_FONTS);
  // Fonts alone need no colour set: the font page applies its own set whatever colours are in use.
  if (kind == TEMPLATE_FONTS) {
    if (font.IsEmpty()) font = styleFont;
    if (font.IsEmpty()) return -1;
    ApplyFontEntries(font);
    return 0;
  }
  // Without the colour bit the style's name would be that of a colour set, so the kind's own name
  // in the profile is taken. For a column list, colour thus holds the list's name.
  if (colour.IsEmpty()) colour = (kind & TEMPLATE_COLORS) ? styleColour : GetCurrentTemplateName(kind);
  if (colour.IsEmpty()) return -1;
  if (font.IsEmpty()) font = styleFont;
  if ((kind & TEMPLATE_FIELDS) && fields) {
    TemplateEntries entries;
    ReadTemplate(colour, entries, TEMPLATE_FIELDS);
    for (const std::vector<CString>& entry : entries)
      if (!entry.empty()) fields->Add((DWORD)atol(entry[0]));
    // Columns are appended, so the count includes what the caller already had in the array.
    return (int)fields->GetSize();
  }
  if (kind & TEMPLATE_COLORS) ApplyColorEntries(colour);
  if ((kind & TEMPLATE_FONTS) && !font.IsEmpty()) ApplyFontEntries(font);
  return 0;
}

// A lone name counts as the colour set unless the kind is exactly fonts; with colours and fonts
// together (3) the font set comes from the style or profile.
int ApplyTemplate(LPCSTR name, int kind, CDWordArray* fields) {
  if (kind == TEMPLATE_FONTS) return ApplyColorFontTemplate("", name, kind, fields);
  return ApplyColorFontTemplate(name, "", kind, fields);
}

BOOL DeleteTemplate(LPCSTR name, int kind) {
  if (!name || !*name) return FALSE;
  return ::WritePrivateProfileString(name, nullptr, nullptr, GetTemplateFilePath(kind));
}
