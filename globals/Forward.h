#pragma once
// The types of the global tables, declared for headers that only name them.

struct RegisteredMessageName;
struct StartupObject;
struct DownloadCategoryItem;
struct MenuNameItem;
