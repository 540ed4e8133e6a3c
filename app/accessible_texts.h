// What assistive technology reads for the screens' controls, made in one place from the numbered strings the
// screens draw, so that a field's spoken name and its drawn label cannot drift apart: a field's name is its
// label, its description the range or hint beside it; a list's name is its caption; a screen's name its title.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vendrox {

struct AccessibleText
{
    QString name;
    QString description;
};

// Gives widget its accessible name and description.
void setAccessibleText(QWidget* widget, const AccessibleText& text);

// A label and the range in parentheses that ends it: "Totale råpoeng (0-14)" -> {"Totale råpoeng", "(0-14)"}; a
// label without a range keeps its whole text and an empty description.
AccessibleText splitRange(const QString& label);

// A person form field: its label (string labelString); its description the hint drawn beside it (hintString, 0
// for none) and, for a field that must be filled in, the form's note of required fields.
AccessibleText personFieldText(int labelString, int hintString, bool required);

// A raw score field: the subtest heading above it and its label without the range ("Logisk hukommelse I:
// Historie A Gjenkalling Enhetspoeng"); its description the range ("(0-25)").
AccessibleText rawFieldText(int headingString, int labelString);

// A control under a drawn caption (the results screen's lists): the caption, without the colon it may end in.
AccessibleText captionText(int captionString);

// A screen: its title, and the warnings it shows (said with it when it comes up).
AccessibleText screenText(int titleString, const QStringList& warnings = {});
AccessibleText screenText(const QString& title, const QStringList& warnings = {});

} // namespace vendrox
