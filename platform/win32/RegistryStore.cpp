/*
 * Holds the registry tree in memory and turns it into the bytes of one file and back. Saving
 * writes the roots in enum order, each one depth first; loading checks the leading magic, rebuilds
 * the trees through Reader and swaps them in only when every byte has been accounted for. Subkeys
 * are found by binary search on their folded names, so whatever adds one must keep that order.
 * Nothing here takes a lock, so calls on one store must be serialised by the caller.
 */
#include "win32/RegistryStore.h"
#include "win32/FolderNames.h"

#include "win32/Clock.h"
#include "win32/NameFold.h"
#include "win32/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr char kMagic[8] = {'Q', 'V', 'R', 'E', 'G', 1, 0, 0};
// Bounds the recursion of Reader::Node, so that a damaged file cannot run the stack out. A root is
// depth 0, and a node deeper than 512 fails the whole read.
constexpr int kMaxDepth = 512;

// Numbers go out low byte first whatever the host's own order: 0x1234 becomes the bytes 34 12.
void PutU16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8 & 0xFF));
}
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// Reader::Node reads these fields in exactly this order, so the two must change together. Folded
// names and parent links are left out because the reader derives them again.
void PutNode(std::string& out, const RegNode& node) {
  PutU16(out, static_cast<uint32_t>(node.name.size()));
  out.append(node.name);
  PutU64(out, node.lastWrite);
  PutU32(out, static_cast<uint32_t>(node.values.size()));
  for (const auto& v : node.values) {
    PutU16(out, static_cast<uint32_t>(v.name.size()));
    out.append(v.name);
    PutU32(out, v.type);
    PutU32(out, static_cast<uint32_t>(v.data.size()));
    out.append(reinterpret_cast<const char*>(v.data.data()), v.data.size());
  }
  PutU32(out, static_cast<uint32_t>(node.subkeys.size()));
  for (const auto& k : node.subkeys) PutNode(out, *k);
}

// Reads the store format; every length is checked against what is left.
class Reader {
public:
  explicit Reader(std::string_view b) : m_b(b) {}
  bool Bytes(size_t n, std::string_view& out) {
    // m_pos never passes the end, so the subtraction cannot wrap, as adding a huge n to m_pos
    // could.
    if (m_b.size() - m_pos < n) return false;
    out = m_b.substr(m_pos, n);
    m_pos += n;
    return true;
  }
  bool Uint(int size, uint64_t& v) {
    std::string_view s;
    if (!Bytes(static_cast<size_t>(size), s)) return false;
    v = 0;
    // Starts at the highest byte: 34 12 gives 0x12, then 0x1234.
    for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[static_cast<size_t>(i)]);
    return true;
  }
  bool Name(std::string& out) {
    uint64_t n;
    std::string_view s;
    if (!Uint(2, n) || !Bytes(n, s)) return false;
    out.assign(s);
    return true;
  }
  bool Node(RegNode& node, int depth) {
    if (depth > kMaxDepth || !Name(node.name) || !Uint(8, node.lastWrite)) return false;
    node.folded = FoldName(node.name);
    uint64_t count;
    if (!Uint(4, count)) return false;
    // The count is not used to reserve memory. A value takes at least 10 bytes, so a false count
    // runs out of input and fails.
    for (uint64_t i = 0; i < count; ++i) {
      RegValue v;
      uint64_t type, size;
      std::string_view data;
      if (!Name(v.name) || !Uint(4, type) || !Uint(4, size) || !Bytes(size, data)) return false;
      v.folded = FoldName(v.name);
      v.type = static_cast<DWORD>(type);
      v.data.assign(data.begin(), data.end());
      node.values.push_back(std::move(v));
    }
    if (!Uint(4, count)) return false;
    for (uint64_t i = 0; i < count; ++i) {
      auto child = std::make_shared<RegNode>();
      if (!Node(*child, depth + 1)) return false;
      child->parent = &node;
      node.subkeys.push_back(std::move(child));
    }
    // FindSubkey relies on this order, so it is restored here whatever order the file has. Only
    // the shared pointers move, not the nodes, so the parent links stay right.
    std::sort(node.subkeys.begin(), node.subkeys.end(),
              [](const auto& a, const auto& b) { return a->folded < b->folded; });
    return true;
  }
  bool AtEnd() const { return m_pos == m_b.size(); }

private:
  std::string_view m_b;
  size_t m_pos = 0;
};

}  // namespace

// One second after the Unix epoch, 1000000 microseconds, gives 116444736010000000.
uint64_t RegistryNow() {
  // FILETIME counts 100 ns from 1601-01-01.
  return static_cast<uint64_t>(CurrentClock().UnixMicros()) * 10 + 116444736000000000ULL;
}

RegNode* RegNode::FindSubkey(std::string_view name) const {
  std::string f = FoldName(name);
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), f,
                             [](const auto& k, const std::string& x) { return k->folded < x; });
  // lower_bound stops at the first key not less than the name, which may be a different key, hence
  // the comparison.
  return it != subkeys.end() && (*it)->folded == f ? it->get() : nullptr;
}

// Does not check for an existing key of that name, so look with FindSubkey first. The node belongs
// to this key's list; the returned pointer does not keep it alive.
RegNode* RegNode::AddSubkey(std::string_view name) {
  auto child = std::make_shared<RegNode>();
  child->name.assign(name);
  child->folded = FoldName(name);
  child->parent = this;
  child->lastWrite = RegistryNow();
  auto it = std::lower_bound(subkeys.begin(), subkeys.end(), child->folded,
                             [](const auto& k, const std::string& x) { return k->folded < x; });
  return subkeys.insert(it, std::move(child))->get();
}

// The child is marked before the erase, which may drop its last reference. Whoever still shares
// the node can tell from the mark that it is gone; nodes below it are not marked.
bool RegNode::RemoveSubkey(RegNode* child) {
  auto it = std::find_if(subkeys.begin(), subkeys.end(), [&](const auto& k) { return k.get() == child; });
  if (it == subkeys.end()) return false;
  (*it)->deleted = true;
  (*it)->parent = nullptr;
  subkeys.erase(it);
  return true;
}

RegValue* RegNode::FindValue(std::string_view name) {
  std::string f = FoldName(name);
  // Values stand in the order they were set, so the search is linear. The pointer goes into the
  // vector and is void once a value is added or removed.
  for (auto& v : values)
    if (v.folded == f) return &v;
  return nullptr;
}

std::shared_ptr<RegNode> RegistryStore::Root(RegRoot root) {
  auto& r = m_roots[static_cast<int>(root)];
  if (!r) r = std::make_shared<RegNode>();
  return r;
}

void RegistryStore::Clear() {
  for (auto& r : m_roots) {
    // Holders of an old root see the mark; the next Root call makes a new, empty one.
    if (r) r->deleted = true;
    r.reset();
  }
}

std::string RegistryStore::Serialize() const {
  std::string out(kMagic, sizeof kMagic);
  RegNode empty;
  // A root never asked for is written as an empty node, so the reader can count on one tree per
  // root.
  for (const auto& r : m_roots) PutNode(out, r ? *r : empty);
  return out;
}

bool RegistryStore::Deserialize(std::string_view bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  Reader reader(bytes.substr(sizeof kMagic));
  // Built aside, so a failure at any point leaves the present trees untouched.
  std::shared_ptr<RegNode> roots[static_cast<int>(RegRoot::Count)];
  for (auto& r : roots) {
    r = std::make_shared<RegNode>();
    if (!reader.Node(*r, 0)) return false;
  }
  if (!reader.AtEnd()) return false;
  Clear();
  for (int i = 0; i < static_cast<int>(RegRoot::Count); ++i) m_roots[i] = std::move(roots[i]);
  return true;
}

bool RegistryStore::Load(const std::string& path) {
  Clear();
  std::string bytes;
  struct stat st {};
  // Only a missing file counts as an empty registry; after other stat failures the read below
  // decides.
  if (stat(path.c_str(), &st) != 0 && errno == ENOENT) return true;  // no store yet
  if (!ReadWholeFile(path, bytes)) return false;
  if (!Deserialize(bytes)) {
    if (std::rename(path.c_str(), (path + ".bad").c_str()) != 0) return false;
    NoteNameGone(path);
    NoteNameMade(path + ".bad");
  }
  return true;
}

bool RegistryStore::Save(const std::string& path) const {
  return ReplaceWholeFile(path, Serialize());
}

}  // namespace platform
