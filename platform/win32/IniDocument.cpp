/*
 * Parses profile text into sections of lines, answers lookups on them and writes the text back.
 * Parse splits the text and hands each line to ParseHeader or ParseLine, which keep the raw line
 * beside its trimmed and folded forms. Lookups compare the folded forms, while Serialize uses the
 * raw ones, so untouched lines keep their spelling and comments. Changes build new lines through
 * the same parser, which keeps the two forms in step.
 */
#include "win32/IniDocument.h"

#include "win32/NameFold.h"

namespace platform {

// The result is a view into the caller's text and must not outlive it. Text made only of blanks
// gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

namespace {

// A header line: '[' name ']' with anything after the bracket ignored; without a closing bracket
// the rest of the line is the name.
bool ParseHeader(std::string_view trimmed, std::string& name) {
  if (trimmed.empty() || trimmed[0] != '[') return false;
  std::string_view rest = trimmed.substr(1);
  // ']' is 0x5D, which can be the second byte of a GBK character, so a plain byte search could cut
  // a name in half. When no bracket is found, substr takes the whole rest.
  size_t close = FindSingleByte(rest, ']');
  name = std::string(TrimBlanks(rest.substr(0, close)));
  return true;
}

}  // namespace

// Blank and comment lines return early with isKey false, so lookups pass over them. Only the first
// '=' splits: "a = b = c" gives key "a" and value "b = c". A line without '=' is a key with an
// empty value, and "=x" is no key at all.
IniDocument::Line IniDocument::ParseLine(std::string_view raw) {
  Line line;
  line.raw = std::string(raw);
  std::string_view t = TrimBlanks(raw);
  if (t.empty() || t[0] == ';') return line;
  size_t eq = t.find('=');  // '=' is never a GBK trail byte
  if (eq == std::string_view::npos) {
    line.key = std::string(t);
  } else {
    line.key = std::string(TrimBlanks(t.substr(0, eq)));
    line.value = std::string(TrimBlanks(t.substr(eq + 1)));
  }
  line.isKey = !line.key.empty();
  line.folded = FoldName(line.key);
  return line;
}

// Going through ParseLine keeps raw, key, value and folded consistent. Blanks around the value
// stay in raw but are trimmed from the parsed value.
IniDocument::Line IniDocument::MakeKeyLine(std::string_view key, std::string_view value) {
  std::string raw;
  raw.reserve(key.size() + value.size() + 1);
  raw.append(key).append("=").append(value);
  return ParseLine(raw);
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  size_t pos = 0;
  // A line end at the very end of the text adds no extra empty line, because the loop stops once
  // pos reaches the size.
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos) {
      pos = text.size();
    } else {
      pos = end + 1;
      // CR LF counts as one line end; a lone CR or LF also ends a line.
      if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    std::string name;
    // The header test comes first, so a line starting with '[' is never a key. Lines before the
    // first header go to the preamble unparsed, and no key lookup reaches them.
    if (ParseHeader(TrimBlanks(raw), name)) {
      Section s;
      s.header = std::string(raw);
      s.folded = FoldName(name);
      s.name = std::move(name);
      doc.m_sections.push_back(std::move(s));
    } else if (doc.m_sections.empty()) {
      doc.m_preamble.emplace_back(raw);
    } else {
      doc.m_sections.back().lines.push_back(ParseLine(raw));
    }
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  auto put = [&](const std::string& line) { out.append(line).append("\r\n"); };
  for (const auto& l : m_preamble) put(l);
  for (const auto& s : m_sections) {
    put(s.header);
    for (const auto& l : s.lines) put(l.raw);
  }
  return out;
}

// Returns the first match in file order. Pointers from here die when m_sections grows or a section
// is erased.
const IniDocument::Section* IniDocument::Find(std::string_view section) const {
  std::string folded = FoldName(TrimBlanks(section));
  for (const auto& s : m_sections)
    if (s.folded == folded) return &s;
  return nullptr;
}

IniDocument::Section* IniDocument::Find(std::string_view section) {
  return const_cast<Section*>(static_cast<const IniDocument*>(this)->Find(section));
}

// The reference holds only until the next section is added, since push_back may move them all.
IniDocument::Section& IniDocument::FindOrAdd(std::string_view section) {
  if (Section* s = Find(section)) return *s;
  Section s;
  std::string_view name = TrimBlanks(section);
  s.header.reserve(name.size() + 2);
  s.header.append(1, '[').append(name).append(1, ']');
  s.name = std::string(name);
  s.folded = FoldName(name);
  m_sections.push_back(std::move(s));
  return m_sections.back();
}

bool IniDocument::HasSection(std::string_view section) const { return Find(section) != nullptr; }

const std::string* IniDocument::FindValue(std::string_view section, std::string_view key) const {
  const Section* s = Find(section);
  if (!s) return nullptr;
  std::string k = FoldName(TrimBlanks(key));
  for (const auto& l : s->lines)
    if (l.isKey && l.folded == k) return &l.value;
  return nullptr;
}

std::string IniDocument::SectionNames() const {
  std::string out;
  for (const auto& s : m_sections) out.append(s.name).push_back('\0');
  return out;
}

std::string IniDocument::KeyNames(std::string_view section) const {
  std::string out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (l.isKey) out.append(l.key).push_back('\0');
  return out;
}

// Items come from the raw line, so blanks around '=' stay as the file has them; comments and blank
// lines are left out.
std::string IniDocument::SectionLines(std::string_view section) const {
  std::string out;
  if (const Section* s = Find(section))
    for (const auto& l : s->lines)
      if (l.isKey) out.append(TrimBlanks(l.raw)).push_back('\0');
  return out;
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = FindOrAdd(section);
  std::string_view k = TrimBlanks(key);
  std::string fk = FoldName(k);
  for (auto& l : s.lines) {
    if (l.isKey && l.folded == fk) {
      // Keep the key as the file spells it.
      l = MakeKeyLine(l.key, value);
      return;
    }
  }
  // New keys go after the section's last non-blank line, so blank lines between sections stay.
  size_t at = s.lines.size();
  while (at > 0 && TrimBlanks(s.lines[at - 1].raw).empty()) --at;
  s.lines.insert(s.lines.begin() + at, MakeKeyLine(k, value));
}

// Removes every duplicate of the key; if only the first went, a later one would become visible to
// FindValue.
bool IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  Section* s = Find(section);
  if (!s) return false;
  std::string fk = FoldName(TrimBlanks(key));
  size_t before = s->lines.size();
  std::erase_if(s->lines, [&](const Line& l) { return l.isKey && l.folded == fk; });
  return s->lines.size() != before;
}

bool IniDocument::DeleteSection(std::string_view section) {
  std::string folded = FoldName(TrimBlanks(section));
  size_t before = m_sections.size();
  std::erase_if(m_sections, [&](const Section& s) { return s.folded == folded; });
  return m_sections.size() != before;
}

// The given views must not point into this section's own lines: clear frees those strings before
// the new ones are parsed.
void IniDocument::ReplaceSection(std::string_view section, const std::vector<std::string_view>& lines) {
  Section& s = FindOrAdd(section);
  s.lines.clear();
  for (auto raw : lines) s.lines.push_back(ParseLine(raw));
}

}  // namespace platform
