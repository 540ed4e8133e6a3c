// Reading a secret (a passphrase) out of a password field without leaving copies behind.
#pragma once

#include <string>

class QLineEdit;

namespace vendrox {

// Moves the field's text into secret (UTF-8, written into secret's own buffer, which the caller wipes with
// wipeSecret) and leaves the field empty with no undo history. The characters the field held are overwritten where
// they lie, also when another QString shares them, so no copy of the text is freed unwiped.
void takeSecretText(QLineEdit& field, std::string& secret);

} // namespace vendrox
