#pragma once
// A fresh program folder per test; the foundation's folder caches are computed from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"

class ProgramFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetProgramDirCaches();
    m_dir = m_folder.WindowsPath();
  }
  void TearDown() override { ResetProgramDirCaches(); }

  // The Windows path the program sees, and the Linux path of the same file.
  std::string Win(const std::string& relative) const { return m_folder.Windows(relative); }
  std::filesystem::path Host(const std::string& relative) const { return m_folder.Linux(relative); }
  void WriteHostFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(Host(relative).parent_path());
    m_folder.Write(relative, bytes);
  }
  std::string ReadHostFile(const std::string& relative) const { return m_folder.Read(relative); }
  bool HostExists(const std::string& relative) const { return m_folder.Exists(relative); }

  platform::TempFolder m_folder;
  std::string m_dir;
};
