#pragma once
// The nineteen drawing tools by command id: the section of their defaults, their preset open
// ends and default levels, and the factory the figures create lines through.
#include "mfc/Afx.h"

class CQvBase;
class CUserDrawLine;

enum : int {
  ID_DRAWLINE_SPEED = 30082,
  ID_DRAWLINE_GANN_BOX = 30083,
  ID_DRAWLINE_SEGMENT = 30084,
  ID_DRAWLINE_STRAIGHT = 30085,
  ID_DRAWLINE_PARALLEL = 30086,
  ID_DRAWLINE_GOLDEN = 30087,
  ID_DRAWLINE_BAND = 30088,
  ID_DRAWLINE_PERCENT = 30089,
  ID_DRAWLINE_REGRESSION = 30090,
  ID_DRAWLINE_REGRESSION_BAND = 30091,
  ID_DRAWLINE_REGRESSION_CHANNEL = 30092,
  ID_DRAWLINE_CYCLE = 30093,
  ID_DRAWLINE_FIBONACCI = 30094,
  ID_DRAWLINE_RECT = 30095,
  ID_DRAWLINE_ARC = 30096,
  ID_DRAWLINE_ARCS = 30097,
  ID_DRAWLINE_TEXT = 30098,
  ID_DRAWLINE_UP_ARROW = 30099,
  ID_DRAWLINE_DOWN_ARROW = 30100,
  ID_DRAWLINE_LIST = 30101,
  ID_DRAWLINE_DELETE_ALL = 30102,
  ID_DRAWLINE_PROPERTIES = 30103,
  ID_DRAWLINE_DUPLICATE = 30104,
  ID_DRAWLINE_DELETE = 30105,
  ID_DRAWLINE_SAVE = 30106,
  ID_DRAWLINE_RELOAD = 30107,
};

struct DrawLineToolInfo {
  int command;
  LPCSTR key;    // section of the tool's defaults in the main settings file
  int preset;    // open-end bits its constructor sets
  double levels[12];
};

// Null for an id that is no tool.
const DrawLineToolInfo* FindDrawLineToolInfo(int command);
// A line of the tool on the screen rectangle of the figure; null for any other id.
CUserDrawLine* CreateUserDrawLine(int command, const RECT* rect, CQvBase* figure);
// The figures create their lines through the tools from now on.
void RegisterDrawingTools();
