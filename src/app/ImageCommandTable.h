#pragma once
// The image windows' commands: their menu entries and the menus that hold them.

#include "app/CommandTable.h"

#include <vector>

class CBasicMainFrame;
class QMenuBar;

const std::vector<CommandInfo>& imageCommandTable();
void addImageMenus(CBasicMainFrame& frame, QMenuBar* bar);
