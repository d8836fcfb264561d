#pragma once
// The types of the join, declared for headers that only name them.

class CTableBaseWnd;
class CTerminalPageFrame;

struct OpenPageEntry;
struct OpenPageList;
