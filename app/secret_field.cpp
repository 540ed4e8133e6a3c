#include "app/secret_field.h"

#include <QLineEdit>

#include <sodium.h>

#include "store/users.h"

namespace vendrox {

namespace {

// Appends the UTF-8 form of a UTF-16 text to out, one character at a time: no temporary buffer holds the secret.
void appendUtf8(std::string& out, const QChar* text, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

} // namespace

void takeSecretText(QLineEdit& field, std::string& secret)
{
    // text() shares the field's own buffer. setText() makes the field let go of it and drops the field's undo
    // history, which holds every character typed; then the buffer is overwritten in place. QString::fill() would
    // not do: on a shared buffer it detaches and zeroes a copy, leaving the original to be freed as it was.
    QString text = field.text();
    field.setText(QString());
    wipeSecret(secret);
    secret.reserve(static_cast<size_t>(text.size()) * 4 + 1); // no reallocation leaves a partial copy behind
    appendUtf8(secret, text.constData(), text.size());
    if (text.data_ptr().isMutable()) // a text of the program's own constants lies in read-only memory
        sodium_memzero(const_cast<QChar*>(text.constData()), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace vendrox
