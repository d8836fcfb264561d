#pragma once
// A fresh program folder and registry per test, and a display settings object of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "chartbase/PublicData.h"
#include "foundation/ProgramPaths.h"
#include "testing/TempFolder.h"
#include "win32/Registry.h"

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramDirCaches();
    platform::SetRegistryStoreFile(m_folder.Linux("registry.dat"));
  }
  void TearDown() override {
    m_settings.reset();
    platform::SetRegistryStoreFile(m_folder.Linux("registry.dat"));
    ResetProgramDirCaches();
  }
  CPublicData& Settings() {
    if (!m_settings) m_settings = std::make_unique<CPublicData>();
    return *m_settings;
  }
  CPublicData& BuiltSettings() {
    if (!m_settings) {
      m_settings = std::make_unique<CPublicData>();
      m_settings->BuildDefaultItems();
    }
    return *m_settings;
  }
  void Reset() { m_settings.reset(); }
  std::string Win(const std::string& relative) const { return m_folder.Windows(relative); }
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(m_folder.Linux(relative)).parent_path());
    m_folder.Write(relative, bytes);
  }
  std::string ReadFile(const std::string& relative) const { return m_folder.Read(relative); }
  bool Exists(const std::string& relative) const { return m_folder.Exists(relative); }

  platform::TempFolder m_folder;
  std::unique_ptr<CPublicData> m_settings;
};
