// The windows built on a temporary program folder, with recording dialogs and a clock that tests set.
#pragma once

#include <QDateTime>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "register/tform1.h"
#include "register/tform2.h"
#include "register/tform5.h"
#include "startup/app_state.h"
#include "support/recording_dialogs.h"
#include "support/temp_dir.h"

namespace testing_support {

class SettableClock : public platform::Clock
{
public:
    QDateTime now() const override { return value; }
    QDateTime value{QDate(2007, 3, 15), QTime(10, 30)};
};

struct RegisterWindows
{
    // Creates programDir/data unless told not to; the executable is programDir/korvel.
    explicit RegisterWindows(bool withDataFolder = true);
    ~RegisterWindows();

    std::string dataDir() const { return state.dataDir(); }
    // Writes a database of the given records as data/<name> and makes it the logged-in database.
    void useDatabase(const std::string& name);

    TempDir dir;
    SettableClock clock;
    AppState state;
    RecordingDialogs dialogs;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm5> form5;
};

} // namespace testing_support
