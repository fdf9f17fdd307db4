#include <QSignalSpy>
#include <gtest/gtest.h>

#include "session/school_names.h"

TEST(SchoolNames, AListReadWholeStandsAsIfEveryNameHadBeenInsertedInTurn)
{
    // Names equal but for letter case keep the order in which they came, as each new name went after its equals.
    QStringList names{"zso",   "SP 2", "Łódź SP",   "sp 2",      "Lodz SP", "ZSO",
                      "SP 10", "SP 1", "ŚWIETLICA", "SWIETLICA", "sp 1"};
    for (int i = 0; i < 600; ++i)
        names.append(QStringLiteral("%1 NR %2").arg(i % 3 ? "SP" : "Sp").arg((i * 7919) % 400));
    SchoolNames oneByOne;
    for (const QString& name : names)
        oneByOne.insert(name);

    SchoolNames whole;
    QSignalSpy changes(&whole, &SchoolNames::changed);
    whole.setNames(names);
    EXPECT_EQ(whole.names(), oneByOne.names());
    EXPECT_EQ(whole.names().mid(0, 3), (QStringList{"Lodz SP", "Łódź SP", "SP 1"}));
    EXPECT_EQ(changes.count(), 1);
}
