/*
 * Gives a test a temporary folder that holds both its registry store and its files, plus a
 * settings object made on first use. SetUp clears the cached program folders before it points the
 * registry at the store; TearDown destroys the settings object before it does either again. The
 * file helpers take names relative to the folder.
 */
#pragma once
// A fresh program folder and registry per test, and a display settings object of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/FileRoutines.h"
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
    // The defaults are built only together with the object: after a call to Settings(), this
    // returns that object without building them, until Reset().
    if (!m_settings) {
      m_settings = std::make_unique<CPublicData>();
      m_settings->BuildDefaultItems();
    }
    return *m_settings;
  }
  void Reset() { m_settings.reset(); }
  std::string Win(const std::string& relative) const { return m_folder.Windows(relative); }
  // Files by the name the program sees (GBK), through the layer.
  void WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::string path = Win(relative);
    CreateFolderPath(path.c_str());
    // A failed assertion ends only this helper; the calling test runs on.
    ASSERT_TRUE(WriteFileWhole(path.c_str(), bytes.data(), (int)bytes.size())) << relative;
  }
  std::string ReadFile(const std::string& relative) const {
    std::vector<BYTE> data;
    if (!ReadWholeFile(Win(relative).c_str(), data)) return "<missing>";
    return std::string(data.begin(), data.end());
  }
  bool Exists(const std::string& relative) const { return FileExists(Win(relative).c_str()); }

  platform::TempFolder m_folder;
  std::unique_ptr<CPublicData> m_settings;
};
