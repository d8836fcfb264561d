#pragma once
// The registry's tree in memory and its store file. Subkeys are kept in name order (case-blind),
// as the registry lists them; values in the order they were first set.
#include "win32/WinDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RegValue {
  std::string name;
  std::string folded;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegNode : std::enable_shared_from_this<RegNode> {
  std::string name;
  std::string folded;
  RegNode* parent = nullptr;
  bool deleted = false;
  uint64_t lastWrite = 0;  // FILETIME ticks
  std::vector<RegValue> values;
  std::vector<std::shared_ptr<RegNode>> subkeys;

  RegNode* FindSubkey(std::string_view name) const;
  RegNode* AddSubkey(std::string_view name);  // keeps name order
  bool RemoveSubkey(RegNode* child);
  RegValue* FindValue(std::string_view name);
};

// The roots that have a tree of their own.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, Count };

class RegistryStore {
public:
  std::shared_ptr<RegNode> Root(RegRoot root);
  // Loads the file; a file that cannot be read as a store is moved aside (".bad") and the
  // registry starts empty, so nothing stored is ever overwritten unread. False when the file is
  // there but cannot be read (or moved aside): it must then not be written over.
  bool Load(const std::string& path);
  // Writes the whole tree through a temporary file.
  bool Save(const std::string& path) const;
  void Clear();

  // The bytes of the store file, and back.
  std::string Serialize() const;
  bool Deserialize(std::string_view bytes);

private:
  std::shared_ptr<RegNode> m_roots[static_cast<int>(RegRoot::Count)];
};

uint64_t RegistryNow();

}  // namespace platform
