#pragma once
// The shell's hooks answered by the page-tab bar's neighbours: page commands and market classes of
// the active page, market and sector menus, the page frames' own bars and floating window.
namespace terminal {

void BindPageTabServices();

}  // namespace terminal
