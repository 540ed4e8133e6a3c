// A drop-down list under a drawn caption, read by assistive technology as the caption (its accessible name) with
// the chosen entry as its value. Qt's own reading of a combo box names it by its current entry on Linux and
// leaves the caption to a label widget beside it; these lists have a drawn caption instead.
#pragma once

#include <QAccessibleWidget>
#include <QComboBox>

namespace vendrox {

class CaptionedList : public QComboBox
{
    Q_OBJECT
public:
    explicit CaptionedList(QWidget* parent = nullptr);
};

class CaptionedListAccessible : public QAccessibleWidget
{
public:
    explicit CaptionedListAccessible(CaptionedList* list);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QComboBox* list() const;
};

} // namespace vendrox
