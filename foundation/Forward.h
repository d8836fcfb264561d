#pragma once
// The types of the foundation, declared for headers that only name them.

struct CodeInfo;
struct InfoItem;
struct InfoItemRecord;
struct TextIntPair;
