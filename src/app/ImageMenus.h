#pragma once
// The image windows' menus: the commands of the image and dimension tables.

class CBasicMainFrame;
class QMenuBar;

void addImageMenus(CBasicMainFrame& frame, QMenuBar* bar);
