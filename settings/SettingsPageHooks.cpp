/*
 * Holds the one shared hook table, empty until someone fills it.
 */
#include "settings/SettingsPageHooks.h"

SettingsPageHooks& GetSettingsPageHooks() {
  static SettingsPageHooks hooks;
  return hooks;
}
