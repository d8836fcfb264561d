/*
 * Prepares the state that the information tests share: a Setting folder, an application profile
 * inside it and no selected server. SetUp of the base class must run first, because the folder and
 * the profile path are made under its program folder. Derived tests then write and read ini files
 * by bare name, and build zero-filled codes and items to hand to the code under test.
 */
#pragma once
// A program folder with an application whose profile is Setting\Merowlind.ini, and small makers
// of the information records.
#include <cstring>

#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/tests/ProgramFolderFixture.h"
#include "foundation/TextRoutines.h"

class InfoFolderTest : public ProgramFolderTest {
protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    m_folder.MakeFolder("Setting");
    // CWinApp holds this string as a malloc block, so the old one is freed and the new one comes
    // from _strdup.
    free((void*)m_app.m_pszProfileName);
    m_app.m_pszProfileName = _strdup(Win("Setting\\Merowlind.ini").c_str());
    SaveInfoServerSelection("", FALSE);
  }
  void TearDown() override {
    SaveInfoServerSelection("", FALSE);
    ProgramFolderTest::TearDown();
  }
  CString Setting(LPCSTR name) const { return CString(Win(std::string("Setting\\") + name).c_str()); }
  void WriteSetting(LPCSTR file, LPCSTR section, LPCSTR key, LPCSTR value) const {
    WriteProfileStringValue(section, key, value, Setting(file));
  }
  // Also answers "<absent>" for a key whose value is empty, so it can't tell the two apart.
  CString ReadSetting(LPCSTR file, LPCSTR section, LPCSTR key) const {
    return ReadProfileStringCopy(section, key, "<absent>", Setting(file));
  }

  static CodeInfo Code(WORD market, const char* code) {
    CodeInfo c{};
    c.wMarketType = market;
    // Copies at most six characters; a shorter code such as "USD" keeps zeros behind it.
    memcpy(c.szCode, code, strnlen(code, 6));
    return c;
  }
  static InfoItem Item(int date, int key2, const char* title, const char* file = "news\\a.txt",
                       int offset = 0, int length = 0) {
    InfoItem item{};
    item.nDate = date;
    item.nKey2 = key2;
    CopyZeroPadded(item.szTitle, title, sizeof item.szTitle);
    CopyZeroPadded(item.szFileName, file, sizeof item.szFileName);
    item.nOffset = offset;
    item.nLength = length;
    return item;
  }

  CWinApp m_app{"Merowlind"};
};
