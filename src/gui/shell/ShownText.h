#pragma once
// A text kept in a document file, as the windows show it (older files hold Windows-1252).

#include "core/shell/StoredText.h"

#include <QString>

inline QString shownText(const std::string& stored) {
    return QString::fromStdString(storedTextAsUtf8(stored));
}
