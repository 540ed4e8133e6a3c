// Secrets typed by the user of a tool: read from the terminal without being shown, or as one line of standard input.
// Never taken from the command line.
#pragma once

#include <string>

namespace vendrox::admin {

// Reads one line from the terminal without showing it; the terminal is restored also on interruption.
bool readHidden(const char* prompt, std::string& line);
// Reads one line of standard input (a trailing carriage return removed). The caller wipes the text.
bool readSecretLine(std::string& line);

} // namespace vendrox::admin
