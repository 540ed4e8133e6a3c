// The person form: its checks in order, "ravlo.ini", the key filter, the moves and the age display.
#include "app_fixture.h"

#include <QFile>
#include <QKeyEvent>
#include <QSettings>

#include "app/key_filter.h"

namespace vendrox::testing {
namespace {

class PersonFormTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        click(2);
        ASSERT_EQ(state(), ScreenState::PersonForm);
        ASSERT_EQ(focused(), form()->field(FieldName));
    }

    QLineEdit* field(int n) { return form()->field(n); }

    // "&Fortsett" fails with message id and the focus in the field named.
    void expectStop(int id, int fieldNumber)
    {
        click(2);
        EXPECT_EQ(state(), ScreenState::PersonForm);
        const auto& shown = messenger.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, loadStdString(id));
        EXPECT_EQ(shown[0].caption, "Vendrox");
        EXPECT_EQ(shown[0].icon, MessageIcon::Warning);
        messenger.clear();
        EXPECT_EQ(focused(), field(fieldNumber)) << "message " << id;
    }

    QString iniValue(const QString& key)
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        return ini.value(QStringLiteral("PD/") + key, QStringLiteral("<missing>")).toString();
    }
};

TEST_F(PersonFormTest, ChecksRunInOrderWithTheirMessagesAndFocus)
{
    EXPECT_EQ(field(FieldTestDate)->text(), QStringLiteral("14032024"));
    EXPECT_EQ(field(FieldBirthDate)->text(), QStringLiteral("00000000"));

    expectStop(97, FieldName);
    EXPECT_FALSE(QFile::exists(iniPath())); // nothing is written before the name is there

    typeInto(field(FieldName), QStringLiteral("Kari"));
    typeInto(field(FieldAddress), QStringLiteral("Storgata 1"));
    expectStop(98, FieldTestLeader);
    EXPECT_EQ(iniValue("Namn"), QStringLiteral("Kari"));
    EXPECT_EQ(iniValue("TestadVid"), QString()); // empty texts are written too
    EXPECT_EQ(iniValue("Testledare"), QStringLiteral("<missing>"));

    typeInto(field(FieldTestLeader), QStringLiteral("Ola"));
    typeInto(field(FieldTestDate), QString());
    expectStop(100, FieldTestDate);
    for (const char* bad : {"29022011", "31042011", "00012011", "1234"}) {
        typeInto(field(FieldTestDate), QString::fromLatin1(bad));
        expectStop(99, FieldTestDate);
    }
    typeInto(field(FieldTestDate), QStringLiteral("29022012"));
    expectStop(101, FieldBirthDate); // 00000000
    typeInto(field(FieldBirthDate), QString());
    expectStop(102, FieldBirthDate);
    typeInto(field(FieldBirthDate), QStringLiteral("15061950"));
    expectStop(103, FieldSex);
    EXPECT_EQ(iniValue("TestDate"), QStringLiteral("29022012"));
    EXPECT_EQ(iniValue("BornDate"), QStringLiteral("15061950"));
    EXPECT_EQ(iniValue("Sex"), QStringLiteral("<missing>"));

    typeInto(field(FieldSex), QStringLiteral("M"));
    click(2);
    EXPECT_EQ(state(), ScreenState::RawPage1);
    EXPECT_TRUE(messenger.empty());
    const PersonalData& p = record().personal;
    EXPECT_EQ(p.NAMN, "Kari");
    EXPECT_EQ(p.ADRESS, "Storgata 1");
    EXPECT_EQ(p.TESTLEDARE, "Ola");
    EXPECT_EQ(p.TESTDATE, (Date{2012, 2, 29}));
    EXPECT_EQ(p.BORNDATE, (Date{1950, 6, 15}));
    EXPECT_EQ(p.SEX, 1);
    EXPECT_EQ(p.HANDEDNESS, 0);
    EXPECT_EQ(iniValue("Sex"), QStringLiteral("M"));
    EXPECT_EQ(iniValue("Handedness"), QStringLiteral("<missing>")); // an empty handedness is not written
    EXPECT_EQ(QFile::permissions(iniPath()) &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(PersonFormTest, FillsFromRavloIniWithQuestionMarksForMissingKeys)
{
    {
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue("PD/Namn", "Per Olsen");
        ini.setValue("PD/Sex", "M");
    }
    key(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(field(FieldName)->text(), QStringLiteral("Per Olsen"));
    EXPECT_EQ(field(FieldAddress)->text(), QString());
    EXPECT_EQ(field(FieldTelephone)->text(), QString());
    for (int n : {FieldNationality, FieldMotherTongue, FieldEducation, FieldPlaceOfTesting, FieldTestLeader,
                  FieldRemark, FieldTestDate, FieldBirthDate, FieldHandedness})
        EXPECT_EQ(field(n)->text(), QStringLiteral("?")) << "field " << n;
    EXPECT_EQ(field(FieldSex)->text(), QStringLiteral("M"));
    EXPECT_TRUE(messenger.empty());
    // "?" passes as test leader; the test date stops it.
    expectStop(99, FieldTestDate);
}

TEST_F(PersonFormTest, KeyFilterKeepsDatesSexAndHandednessToTheirCharacters)
{
    const int beeps = warningBeepCount();
    typeInto(field(FieldBirthDate), QStringLiteral("1a5.0-6x1950"));
    EXPECT_EQ(field(FieldBirthDate)->text(), QStringLiteral("15061950"));
    EXPECT_EQ(warningBeepCount() - beeps, 4); // a . - x
    typeInto(field(FieldName), QStringLiteral("a.-x"));
    EXPECT_EQ(warningBeepCount() - beeps, 4);
    typeInto(field(FieldSex), QStringLiteral("x"));
    EXPECT_EQ(field(FieldSex)->text(), QString());
    typeInto(field(FieldSex), QStringLiteral("k"));
    EXPECT_EQ(field(FieldSex)->text(), QStringLiteral("K"));
    typeInto(field(FieldSex), QStringLiteral("1"));
    EXPECT_EQ(field(FieldSex)->text(), QStringLiteral("K"));
    typeInto(field(FieldHandedness), QStringLiteral("z"));
    EXPECT_EQ(field(FieldHandedness)->text(), QString());
    typeInto(field(FieldHandedness), QStringLiteral("a"));
    EXPECT_EQ(field(FieldHandedness)->text(), QStringLiteral("A"));
    // Free text fields take what code page 1252 holds, and no more than their limit.
    field(FieldName)->setFocus();
    field(FieldName)->clear();
    for (QChar c : QStringLiteral("Åse Øyen – «€» \u0416\u4e2d")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field(FieldName), &press);
    }
    EXPECT_EQ(field(FieldName)->text(), QStringLiteral("Åse Øyen – «€» "));
    typeInto(field(FieldTelephone), QString(30, QLatin1Char('9')));
    EXPECT_EQ(field(FieldTelephone)->text().size(), 20);
    // Pasted control characters (a tab, a line break) are refused: they would break the export's columns.
    for (const QString& pasted : {QStringLiteral("Kari\tNordmann"), QStringLiteral("Kari\r\nNordmann")}) {
        field(FieldAddress)->setText(QStringLiteral("Storgata 1"));
        field(FieldAddress)->insert(pasted);
        EXPECT_EQ(field(FieldAddress)->text(), QStringLiteral("Storgata 1"));
    }
    field(FieldAddress)->insert(QStringLiteral(" B"));
    EXPECT_EQ(field(FieldAddress)->text(), QStringLiteral("Storgata 1 B"));
}

TEST_F(PersonFormTest, TabShiftTabAndEnterMoveAroundSkippingTheAge)
{
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field(FieldHandedness));
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), field(FieldName));
    field(FieldBirthDate)->setFocus();
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), field(FieldSex));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field(FieldBirthDate));
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(focused(), field(FieldTestDate));
    key(Qt::Key_Return);
    EXPECT_EQ(focused(), field(FieldBirthDate));
    EXPECT_EQ(state(), ScreenState::PersonForm);
    field(FieldHandedness)->setFocus();
    key(Qt::Key_Return); // continue: the checks run
    EXPECT_EQ(messenger.texts(), std::vector<std::string>{loadStdString(97)});
}

TEST_F(PersonFormTest, AgeIsShownWhenADateFieldIsLeft)
{
    typeInto(field(FieldTestDate), QStringLiteral("14062005"));
    typeInto(field(FieldBirthDate), QStringLiteral("15061950"));
    // Leaving the test date compared it with the birth date as it was, 00000000.
    EXPECT_EQ(field(FieldAge)->text(), QStringLiteral("2005.6.14"));
    key(Qt::Key_Tab);
    EXPECT_EQ(field(FieldAge)->text(), QStringLiteral("54.11.29"));
    EXPECT_EQ(record().personal.BORNDATE, (Date{1950, 6, 15}));

    // Dates of different lengths leave the age alone.
    typeInto(field(FieldBirthDate), QStringLiteral("150619"));
    key(Qt::Key_Tab);
    EXPECT_EQ(field(FieldAge)->text(), QStringLiteral("54.11.29"));
}

} // namespace
} // namespace vendrox::testing
