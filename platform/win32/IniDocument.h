#pragma once
// One private-profile file held in memory. Lines are kept as they stand, so a write changes only
// the lines it concerns; sections and keys are found without case, and the first of a name wins.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
public:
  static IniDocument Parse(std::string_view text);
  // The whole file, every line ended by CR LF.
  std::string Serialize() const;

  // The value of a key, blanks trimmed, quotes still on; null when the key is absent.
  const std::string* FindValue(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;

  // Lists as the profile calls hand them out: each item followed by a NUL, in file order.
  std::string SectionNames() const;
  std::string KeyNames(std::string_view section) const;
  std::string SectionLines(std::string_view section) const;  // "key=value" items

  // Sets or adds a key, creating the section at the end of the file when needed.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);
  // Replaces every line of the section by the given "key=value" lines (the section stays).
  void ReplaceSection(std::string_view section, const std::vector<std::string_view>& lines);

private:
  struct Line {
    std::string raw;   // as on disk, without its line end
    std::string key;   // trimmed key; empty for blank and comment lines
    std::string folded;
    std::string value; // trimmed value
    bool isKey = false;
  };
  struct Section {
    std::string header;  // the raw header line
    std::string name;
    std::string folded;
    std::vector<Line> lines;
  };

  static Line ParseLine(std::string_view raw);
  static Line MakeKeyLine(std::string_view key, std::string_view value);
  const Section* Find(std::string_view section) const;
  Section* Find(std::string_view section);
  Section& FindOrAdd(std::string_view section);

  std::vector<std::string> m_preamble;  // lines before the first section
  std::vector<Section> m_sections;
};

// Blanks Windows trims around names and values.
std::string_view TrimBlanks(std::string_view s);

}  // namespace platform
