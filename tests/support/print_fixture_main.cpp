// vendrox-print-fixture FILE: the demo database with a stored test that the printing tests copy, and beside it
// FILE.ids with the two person numbers.
#include <QFile>

#include <cstdio>
#include <filesystem>

#include "print_fixture.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vendrox-print-fixture FILE\n");
        return 2;
    }
    std::filesystem::remove(argv[1]);
    vendrox::testing::PrintDatabase ids;
    if (!vendrox::testing::createPrintDatabase(argv[1], ids)) {
        std::fprintf(stderr, "vendrox-print-fixture: cannot create %s\n", argv[1]);
        return 1;
    }
    QFile idFile(QString::fromLocal8Bit(argv[1]) + QStringLiteral(".ids"));
    if (!idFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    idFile.write(QByteArray::number(ids.testId) + ' ' + QByteArray::number(ids.personWithoutScores) + '\n');
    return 0;
}
