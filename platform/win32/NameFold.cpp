/*
 * Folding goes through one byte visitor, so building a folded copy and ordering two names follow
 * the same pairing rule. The byte search repeats that rule itself, without folding.
 */
#include "win32/NameFold.h"

namespace platform {

namespace {

template <class Visit>
void ForEachFolded(std::string_view s, Visit visit) {
  // A lead byte that ends the string has no partner and is passed on unchanged.
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsGbkLeadByte(c) && i + 1 < s.size()) {
      visit(c);
      visit(static_cast<unsigned char>(s[++i]));
      continue;
    }
    visit(c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c);
  }
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  ForEachFolded(name, [&](unsigned char c) { out.push_back(static_cast<char>(c)); });
  return out;
}

int CompareNames(std::string_view a, std::string_view b) {
  std::string fa = FoldName(a), fb = FoldName(b);
  int r = fa.compare(fb);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Folding keeps the byte count, so names of different length can't match.
bool NamesEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNames(a, b) == 0;
}

// `from` must lie on a character boundary, or a trail byte could be taken for a lead byte.
size_t FindSingleByte(std::string_view text, char c, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(b) && i + 1 < text.size()) {
      ++i;
      continue;
    }
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace platform
