/*
 * Turns typed text and page links into full addresses, takes addresses apart, and prepares page
 * bytes as text. ResolveAddress joins relative links itself and hands the rest to
 * NormalizeAddress, which passes "file:" addresses through FilePathOf and then through itself
 * again, so that different spellings of a path come out alike. PageToUtf8 settles on one charset
 * and converts with it; MetaRefreshOf and BoundMarkup scan the markup with plain searches and
 * build no tree. The functions share no state, so they can be called in any order.
 */
#include "win32/web/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "win32/TextCodec.h"

namespace platform::web {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast keeps bytes above 0x7F from reaching tolower as negative values, which it does not
  // allow. The length never changes, and MetaRefreshOf relies on that to carry offsets over to the
  // original text.
  for (char& c : out) c = (char)std::tolower((unsigned char)c);
  return out;
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++)
    if (std::tolower((unsigned char)s[i]) != std::tolower((unsigned char)prefix[i])) return false;
  return true;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (unsigned char)s.front() <= ' ') s.remove_prefix(1);
  while (!s.empty() && (unsigned char)s.back() <= ' ') s.remove_suffix(1);
  return s;
}

// The scheme of "scheme:rest" (two characters or more, so "C:\x" is a path), else empty.
std::string SchemeText(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (std::isalnum((unsigned char)s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) i++;
  if (i < 2 || i >= s.size() || s[i] != ':' || !std::isalpha((unsigned char)s[0])) return std::string();
  return Lower(s.substr(0, i));
}

bool IsDrivePath(std::string_view s) {
  // "C:", "C:\a" and "C:/a" count as drive paths; "C:a" does not.
  return s.size() >= 2 && std::isalpha((unsigned char)s[0]) && s[1] == ':' && (s.size() == 2 || s[2] == '\\' || s[2] == '/');
}

std::string Slashes(std::string_view s) {
  std::string out(s);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// "/a/./b/../c" -> "/a/c"; the query and fragment are left alone.
std::string RemoveDots(std::string_view path) {
  size_t tail = path.find_first_of("?#");
  std::string_view rest = tail == std::string_view::npos ? std::string_view() : path.substr(tail);
  std::string_view body = path.substr(0, tail == std::string_view::npos ? path.size() : tail);
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Running up to and including the size makes a trailing slash yield an empty last part: "/a/"
  // splits into "", "a" and "", and joining them brings the slash back.
  while (start <= body.size()) {
    size_t slash = body.find('/', start);
    if (slash == std::string_view::npos) slash = body.size();
    parts.push_back(body.substr(start, slash - start));
    start = slash + 1;
  }
  std::vector<std::string_view> out;
  for (size_t i = 0; i < parts.size(); i++) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == ".") {
      if (last) out.push_back("");
    } else if (parts[i] == "..") {
      // The first part is the empty text before the leading slash. Keeping it holds the path at
      // its root, so "/../x" becomes "/x". A final ".." leaves an empty part behind, so "/a/b/.."
      // becomes "/a/" with its slash.
      if (out.size() > 1) out.pop_back();
      if (last) out.push_back("");
    } else {
      out.push_back(parts[i]);
    }
  }
  std::string result;
  for (size_t i = 0; i < out.size(); i++) {
    if (i) result += '/';
    result += out[i];
  }
  result += rest;
  return result;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    // Both digits must be present and valid, else the "%" is copied as it stands. Decoded text is
    // not read again, so "%2541" gives "%41", not "A".
    if (s[i] == '%' && i + 2 < s.size()) {
      const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += (char)(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Length of the "scheme://host:port" part of a hierarchical address.
size_t OriginLength(std::string_view url) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return 0;
  const size_t slash = url.find_first_of("/?#", sep + 3);
  return slash == std::string_view::npos ? url.size() : slash;
}

}  // namespace

std::string NormalizeAddress(std::string_view typedIn) {
  const std::string_view typed = Trim(typedIn);
  if (typed.empty()) return std::string();
  if (IsDrivePath(typed)) return "file:///" + Slashes(typed);
  if (typed[0] == '/' || typed[0] == '\\') {
    if (typed.size() > 1 && (typed[1] == '/' || typed[1] == '\\')) return "file:" + Slashes(typed);  // a share
    return "file://" + Slashes(typed);
  }
  const std::string scheme = SchemeText(typed);
  if (!scheme.empty()) {
    if (scheme == "file") {
      // The path has lost its "file:" prefix, so each further round works on shorter text and the
      // recursion ends. An address that names a host yields no path and is kept as typed.
      const std::string path = FilePathOf(typed);
      return path.empty() ? std::string(typed) : NormalizeAddress(path);
    }
    return std::string(typed);
  }
  return "http://" + std::string(typed);
}

Scheme SchemeOf(std::string_view url) {
  const std::string scheme = SchemeText(url);
  if (scheme == "http" || scheme == "https") return Scheme::Http;
  if (scheme == "file") return Scheme::File;
  if (scheme == "res") return Scheme::Res;
  if (scheme == "about") return Scheme::About;
  // Text without a scheme ends here too, not just schemes the list above leaves out.
  return Scheme::Refused;
}

std::string WithoutFragment(std::string_view url) {
  const size_t hash = url.find('#');
  return std::string(url.substr(0, hash));
}

std::string FragmentOf(std::string_view url) {
  const size_t hash = url.find('#');
  return hash == std::string_view::npos ? std::string() : std::string(url.substr(hash + 1));
}

std::string ResolveAddress(std::string_view base, std::string_view linkIn) {
  const std::string_view link = Trim(linkIn);
  if (link.empty()) return WithoutFragment(base);
  if (link[0] == '#') return WithoutFragment(base) + std::string(link);
  if (!SchemeText(link).empty() || IsDrivePath(link)) return NormalizeAddress(link);
  const Scheme scheme = SchemeOf(base);
  // A base such as "about:" has no path to join a link to, so the link is treated as if it had
  // been typed.
  if (scheme != Scheme::Http && scheme != Scheme::File && scheme != Scheme::Res) return NormalizeAddress(link);
  const std::string rel = Slashes(link);
  const size_t origin = OriginLength(base);
  if (origin == 0) return NormalizeAddress(link);
  const std::string head(base.substr(0, origin));
  std::string path(base.substr(origin));
  // "//host/x" borrows only the scheme of the base. This test has to come before the one for a
  // single slash, which would take the host for a directory.
  if (rel.compare(0, 2, "//") == 0) return SchemeText(base) + ":" + rel;
  if (rel[0] == '/') return head + RemoveDots(rel);
  const size_t cut = path.find_first_of("?#");
  // A link that is only a query keeps the page's path and replaces its query.
  if (rel[0] == '?') return head + path.substr(0, cut) + rel;
  path = path.substr(0, cut);
  const size_t slash = path.rfind('/');
  path = slash == std::string::npos ? "/" : path.substr(0, slash + 1);
  return head + RemoveDots(path + rel);
}

std::string FilePathOf(std::string_view url) {
  if (!StartsNoCase(url, "file:")) return std::string();
  std::string_view rest = url.substr(5);
  // Cut before decoding, so that an escaped "#" stays part of the name: "a%23b.htm" becomes
  // "a#b.htm".
  const size_t end = rest.find_first_of("?#");
  rest = rest.substr(0, end);
  std::string path = PercentDecode(rest);
  if (path.compare(0, 2, "//") == 0 || path.compare(0, 2, "\\\\") == 0) {
    path.erase(0, 2);
    // "file:///Z:/x" and "file:///tmp/x"; "file://host/x" names a share, not served here.
    if (path.empty() || (path[0] != '/' && path[0] != '\\')) return std::string();
    // "/Z:/x" loses its leading slash to become a drive path; "/tmp/x" keeps it.
    if (IsDrivePath(std::string_view(path).substr(1))) path.erase(0, 1);
  }
  return path;
}

bool ResourceNameOf(std::string_view url, std::string& type, std::string& name) {
  if (!StartsNoCase(url, "res://")) return false;
  std::string_view rest = url.substr(6);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const size_t first = rest.find('/');
  if (first == std::string_view::npos) return false;
  std::string_view tail = rest.substr(first + 1);
  const size_t second = tail.find('/');
  if (second == std::string_view::npos) {
    type = "23";
    name = PercentDecode(tail);
  } else {
    type = PercentDecode(tail.substr(0, second));
    name = PercentDecode(tail.substr(second + 1));
  }
  return !name.empty() && !type.empty();
}

std::string EscapeQuery(std::string_view text, bool spaceAsPlus) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Taken as unsigned so that c >> 4 stays within the 16 digits. A literal plus is escaped, which
  // keeps it apart from a space: "a b+c" becomes "a+b%2Bc".
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += (char)c;
    } else if (c == ' ' && spaceAsPlus) {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string CharsetOfContentType(std::string_view type) {
  const std::string lower = Lower(type);
  const size_t at = lower.find("charset=");
  if (at == std::string::npos) return std::string();
  size_t i = at + 8;
  while (i < lower.size() && (lower[i] == '"' || lower[i] == '\'' || lower[i] == ' ')) i++;
  size_t j = i;
  while (j < lower.size() && (std::isalnum((unsigned char)lower[j]) || lower[j] == '-' || lower[j] == '_')) j++;
  return lower.substr(i, j - i);
}

namespace {

// hasHigh tells whether a byte above 0x7F was met, even when the result is false. Plain ASCII is
// valid but leaves it false, and PageToUtf8 needs that difference.
bool IsValidUtf8(std::string_view s, bool* hasHigh) {
  *hasHigh = false;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      i++;
      continue;
    }
    *hasHigh = true;
    // n is the number of bytes that must follow: 1 after C2 to DF, 2 after E0 to EF, 3 after F0 to
    // F4. Other bytes cannot begin a character, and a sequence cut off by the end of the text
    // fails as well.
    int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? (c <= 0xEF ? 2 : -1) : c >= 0xC2 ? 1 : -1;
    if (n < 0 || i + (size_t)n >= s.size()) return false;
    for (int k = 1; k <= n; k++)
      if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
    i += (size_t)n + 1;
  }
  return true;
}

std::string IconvName(const std::string& charset) {
  // GB18030 contains the older GB sets, so one converter serves all these names. The comparisons
  // expect lower case, which the callers provide.
  if (charset.empty() || charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "gb18030" ||
      charset == "cp936" || charset == "euc-cn")
    return "GB18030";
  if (charset == "big5" || charset == "big5-hkscs" || charset == "x-x-big5") return "BIG5";
  if (charset == "utf8") return "UTF-8";
  return charset;
}

std::string Convert(std::string_view bytes, const std::string& charset) {
  return CharsetToUtf8(bytes, IconvName(charset).c_str());
}

// The charset a page names in a meta element within its first bytes.
std::string DeclaredCharset(std::string_view bytes) {
  const std::string head = Lower(bytes.substr(0, std::min<size_t>(bytes.size(), 4096)));
  size_t at = 0;
  while ((at = head.find("<meta", at)) != std::string::npos) {
    const size_t end = head.find('>', at);
    const std::string tag = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // Finds the name both in a charset attribute and inside a content value such as "text/html;
    // charset=gbk". A tag whose name turns out empty is passed over and the search goes on to the
    // next one.
    const size_t c = tag.find("charset");
    if (c != std::string::npos) {
      size_t i = c + 7;
      while (i < tag.size() && (tag[i] == '=' || tag[i] == ' ' || tag[i] == '"' || tag[i] == '\'')) i++;
      size_t j = i;
      while (j < tag.size() && (std::isalnum((unsigned char)tag[j]) || tag[j] == '-' || tag[j] == '_')) j++;
      if (j > i) return tag.substr(i, j - i);
    }
    at += 5;
  }
  return std::string();
}

}  // namespace

std::string PageToUtf8(std::string_view bytes, std::string_view headerCharset) {
  // The mark outranks even the header's charset and is cut off, so it does not turn up in the
  // text.
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) return Convert(bytes.substr(3), "utf-8");
  std::string charset = Lower(headerCharset);
  if (charset.empty()) charset = DeclaredCharset(bytes);
  if (charset.empty()) {
    bool high = false;
    // The validity test stands first because it fills in high. A page of plain ASCII goes to
    // GB18030, which reads those bytes the same way.
    charset = IsValidUtf8(bytes, &high) && high ? "utf-8" : "gb18030";
  }
  return Convert(bytes, charset);
}

bool MetaRefreshOf(std::string_view html, int& seconds, std::string& url) {
  const std::string head(html.substr(0, std::min<size_t>(html.size(), 8192)));
  const std::string lower = Lower(head);
  size_t at = 0;
  while ((at = lower.find("<meta", at)) != std::string::npos) {
    const size_t end = std::min(lower.find('>', at), lower.size());
    const std::string tag = lower.substr(at, end - at);
    const size_t equiv = tag.find("http-equiv");
    const size_t content = tag.find("content");
    // Moved on before the checks, so a tag that is passed over cannot be found again. The tag's
    // start is from here on at - tag.size().
    at = end;
    if (equiv == std::string::npos || content == std::string::npos || tag.find("refresh", equiv) == std::string::npos) continue;
    // The content value, quoted or not, taken from the page's own spelling.
    size_t i = tag.find('=', content);
    if (i == std::string::npos) continue;
    i++;
    while (i < tag.size() && tag[i] == ' ') i++;
    const char quote = i < tag.size() && (tag[i] == '"' || tag[i] == '\'') ? tag[i] : 0;
    if (quote) i++;
    size_t j = i;
    while (j < tag.size() && (quote ? tag[j] != quote : tag[j] != ' ')) j++;
    // Searching was done in the lowered copy; the same offsets cut the value from head, because
    // the case of an address can matter. A tag of 40 bytes ending at 140 with i = 30 starts its
    // value at 130.
    const std::string value = head.substr(at - tag.size() + i, j - i);
    // strtol gives 0 when there are no digits, a negative delay becomes 0, and anything longer is
    // held to 86400.
    seconds = (int)std::min(86400L, std::max(0L, strtol(value.c_str(), nullptr, 10)));
    url.clear();
    const std::string lowValue = Lower(value);
    const size_t u = lowValue.find("url");
    if (u != std::string::npos) {
      size_t k = lowValue.find('=', u);
      if (k != std::string::npos) url = std::string(Trim(std::string_view(value).substr(k + 1)));
      while (!url.empty() && (url.front() == '\'' || url.front() == '"')) url.erase(url.begin());
      while (!url.empty() && (url.back() == '\'' || url.back() == '"')) url.pop_back();
    }
    return true;
  }
  return false;
}

namespace {

// Expects a lower-case name. These elements have no closing tag, so counting them would raise the
// depth with nothing to lower it again.
bool IsVoidElement(std::string_view name) {
  static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                                      "param", "source", "track", "wbr", "basefont", "frame", "keygen", "isindex"};
  for (const char* v : kVoid)
    if (name == v) return true;
  return false;
}

}  // namespace

std::string BoundMarkup(std::string_view html, int maxDepth, int maxTags) {
  int depth = 0, tags = 0;
  size_t i = 0;
  const size_t n = html.size();
  while (i < n) {
    if (html[i] != '<') {
      i++;
      continue;
    }
    const size_t open = i;
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? n : end + 3;
      continue;
    }
    const bool closing = i + 1 < n && html[i + 1] == '/';
    size_t j = i + (closing ? 2 : 1);
    size_t nameStart = j;
    while (j < n && std::isalnum((unsigned char)html[j])) j++;
    // A "<" with no name after it, as in "a < b" or "<!doctype", is stepped over as text.
    if (j == nameStart) {
      i++;
      continue;
    }
    const std::string name = Lower(html.substr(nameStart, j - nameStart));
    size_t close = html.find('>', j);
    if (close == std::string_view::npos) close = n;
    const bool selfClosing = close > 0 && close < n && html[close - 1] == '/';
    i = close < n ? close + 1 : n;
    if (closing) {
      // Stops at zero, so surplus closing tags cannot give later elements a negative start.
      if (depth > 0) depth--;
      continue;
    }
    // Only opening tags count, and the cut falls before the one too many: with maxTags 2,
    // "<b>x</b><i>y</i><u>" ends after "</i>".
    if (++tags > maxTags) return std::string(html.substr(0, open));
    // Without this, the "<b" of "if (a<b)" in a script would be taken for a tag.
    if (name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp") {
      // Raw text: nothing inside counts as markup.
      const std::string end = "</" + name;
      size_t k = i;
      for (; k + end.size() <= n; k++)
        if (StartsNoCase(html.substr(k), end)) break;
      i = k;
      continue;
    }
    if (IsVoidElement(name) || selfClosing) continue;
    // With maxDepth 2, "<div><p><b>" is cut to "<div><p>". No closing tags are added, so whoever
    // parses the result must close what is still open.
    if (++depth > maxDepth) return std::string(html.substr(0, open));
  }
  return std::string(html);
}

}  // namespace platform::web
