#pragma once
// The mouse cursor of each image tool: a fine cross with the tool's sign
// beside it, and others while Ctrl (rotate) or Shift (select) is held.

#include <QCursor>

QCursor toolCursor(int tool, bool ctrl, bool shift);
