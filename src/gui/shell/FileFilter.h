#pragma once
// File dialog filters are written as "Name (*.a;*.b)|*.a;*.b|...||"; Qt wants
// "Name (*.a *.b);;...".

#include <QString>

QString qtFileFilter(const std::string& filter);
