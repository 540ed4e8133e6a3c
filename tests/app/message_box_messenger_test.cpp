// The program's message box: texts from drivers, paths and names are shown as plain text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/message_box_messenger.h"

namespace vendrox {
namespace {

TEST(AppMessageBox, TextIsNeverReadAsMarkup)
{
    const std::string texts[] = {
        "<b>fet</b> <img src=\"x\">",
        "<a href=\"file:///etc/passwd\">Klikk</a>",
        "Mappen /tmp/<i>a</i>&amp;b finnes ikke.",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            format = box->textFormat();
            shown = box->text();
            box->accept();
        });
        MessageBoxMessenger messenger;
        messenger.show("Vendrox", text, MessageIcon::Warning, MessageButtons::Ok);
        ASSERT_TRUE(seen);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown.toStdString(), text);
    }
}

} // namespace
} // namespace vendrox
