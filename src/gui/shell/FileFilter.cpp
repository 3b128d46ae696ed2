#include "gui/shell/FileFilter.h"

#include <QStringList>

QString qtFileFilter(const std::string& filter) {
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() && patterns.isEmpty()) break;
        // "*.*" would miss files without a dot on this platform.
        QStringList globs = patterns.split(';', Qt::SkipEmptyParts);
        for (QString& g : globs) {
            g = g.trimmed();
            if (g == "*.*") g = "*";
        }
        // Qt reads the patterns from the last parentheses of the name, so drop any
        // pattern list the name already shows and put the real one there.
        if (name.endsWith(')')) {
            qsizetype open = name.lastIndexOf('(');
            if (open >= 0) name = name.left(open).trimmed();
        }
        entries << QString("%1 (%2)").arg(name, globs.join(' '));
    }
    return entries.join(";;");
}
