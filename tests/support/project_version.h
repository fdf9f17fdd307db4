// The version and release date that the project declares in its top CMakeLists.txt, read from the file itself, so
// that tests compare what the windows show with the one declaration and not with a copy of it.
#pragma once

#include <QString>

namespace testing_support {

// "1.0.1" from project(korvel VERSION 1.0.1 ...); empty when the file says no version.
QString projectVersion();
// "2007-02-08" from set(KORVEL_RELEASE_DATE "2007-02-08").
QString projectReleaseDate();
// The folder of the project's sources, for tests that read the sources themselves.
QString projectSourceDir();

} // namespace testing_support
