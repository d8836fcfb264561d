#pragma once
// Addresses and page text of the browser control: what an address names, how a link resolves
// against its page, and page bytes turned into UTF-8 from the charset they declare.
#include <string>
#include <string_view>

namespace platform::web {

enum class Scheme { Http, File, Res, About, Refused };

// "www.x" and bare host names become http addresses; a Windows or Linux path becomes a "file:"
// address ("file:///Z:/a/b.htm"); anything with a scheme stays as it is.
std::string NormalizeAddress(std::string_view typed);
Scheme SchemeOf(std::string_view url);
// The link as an absolute address against the page's address; "#x" links stay "page#x".
std::string ResolveAddress(std::string_view base, std::string_view link);
// The address without its "#fragment", and the fragment alone.
std::string WithoutFragment(std::string_view url);
std::string FragmentOf(std::string_view url);
// The Windows path of a "file:" address ("%xx" decoded); empty when it names none.
std::string FilePathOf(std::string_view url);
// "res://module/name" (or "res://module/type/name"): type and name; false when malformed.
bool ResourceNameOf(std::string_view url, std::string& type, std::string& name);
// Form values in a query: unreserved bytes kept, space as '+' (or %20 where the value may also
// land in a path), the rest as %XX.
std::string EscapeQuery(std::string_view text, bool spaceAsPlus = true);

// The page as UTF-8: a byte-order mark, then the charset of the answer's headers, then the
// charset the page declares in its first bytes decide; without any, valid UTF-8 is taken as it
// is and anything else as GBK. Bytes that do not convert become U+FFFD.
std::string PageToUtf8(std::string_view bytes, std::string_view headerCharset);
// The charset parameter of a Content-Type value, lower case; empty without one.
std::string CharsetOfContentType(std::string_view contentType);

// A "<meta http-equiv=refresh content="N; url=X">" among the page's first bytes: its delay in
// seconds (bounded to a day) and its address (empty: the page itself). False without one.
bool MetaRefreshOf(std::string_view html, int& seconds, std::string& url);

// Cuts the markup where its element nesting passes maxDepth or its tags pass maxTags, so the
// recursive layout and painting stay within bounds whatever the page holds.
std::string BoundMarkup(std::string_view html, int maxDepth, int maxTags);

}  // namespace platform::web
