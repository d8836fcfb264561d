#pragma once
// Menus as the window manager keeps them. Internal to the layer.
#include <string>
#include <vector>

#include "win32/WinUser.h"

namespace platform::user {

struct MenuItem {
  UINT type = 0;   // MFT_* bits
  UINT state = 0;  // MFS_* bits
  UINT id = 0;
  HMENU sub = nullptr;
  std::string text;  // GBK, with '&' mnemonics and an optional "\t" accelerator part
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  HBITMAP bmpChecked = nullptr;
  HBITMAP bmpUnchecked = nullptr;
};

struct Menu {
  HMENU handle = nullptr;
  bool popup = false;
  std::vector<MenuItem> items;
  DWORD helpId = 0;
};

// With the user lock held; the pointers live until the menu changes.
Menu* FindMenu(HMENU h);
MenuItem* FindItem(HMENU h, UINT item, UINT flags, Menu** owner, int* pos);

}  // namespace platform::user
