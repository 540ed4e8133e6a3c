// The numbered string table of every user text (resources/strings.txt, built into the program).
#pragma once

#include <QString>

namespace vendrox {

// The string of the given number; an unknown number gives an empty text.
QString loadString(int id);
// UTF-8 form of loadString, for the messenger.
std::string loadStdString(int id);
// Reads the table from a file (the built-in one by default); false when it cannot be read.
bool loadStringTable(const QString& path = QStringLiteral(":/strings.txt"));

} // namespace vendrox
