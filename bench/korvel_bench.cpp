// Measures the program's own handlers at 1,000, 10,000 and 65,536 records against the least work that gives
// the same result (bench/baselines.h), alternating the two in one process, and prints the median of each; then
// the growth per record, the targets, and the storage operations with and without the file locks.
//   korvel_bench [repetitions]     the ratio, list, growth, target and locks lines
//   korvel_bench N WORKLOAD[,WORKLOAD...]  those workloads at 65,536 records, N times (for a profiler; "sql": the SQL
//                                  comparisons); N locks: the locks lines
//   korvel_bench --memory N        logs in to a database of N records and stays logged in (for /usr/bin/time)
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "baselines.h"
#include "bench_data.h"
#include "sql_register.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/look.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "register/register_window.h"
#include "session/app_state.h"
#include "session/daily_copy.h"
#include "session/register_session.h"
#include "session/school_names.h"
#include "startup/program.h"
#include "startup/login_window.h"
#include "storage/record_store.h"
#include "storage/school_list.h"

namespace {

// Boxes are counted, not shown; every question is answered Yes.
class QuietDialogs : public platform::Dialogs
{
public:
    void information(const QString& text) override { last = text; }
    void warning(const QString& text) override { throw std::runtime_error("warning: " + text.toStdString()); }
    void error(const QString& text) override { throw std::runtime_error("error: " + text.toStdString()); }
    bool question(const QString&) override { return true; }
    QString last;
};

class NoNotices : public baza::StorageNotices
{
public:
    void note(const baza::Note& note) override
    {
        throw std::runtime_error("storage noted problem " + std::to_string(static_cast<int>(note.problem)) + " " +
                                 note.path + " " + note.cause.systemText);
    }
};

double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Two contenders of one workload; each prepare runs untimed before its own contender.
struct Workload
{
    const char* name;
    std::function<void()> prepare;
    std::function<void()> ours;
    std::function<void()> floorPrepare;
    std::function<void()> floor;
};

struct Medians
{
    double ours = 0;
    double floor = 0;
    // What the program's last run read from the database and the files beside it (the store's own counter), as a
    // network share would carry it.
    std::uint64_t bytesRead = 0;
    double ratio() const { return ours / floor; }
};

// Alternates the two, the one that goes first changing with every repetition, and takes the medians.
Medians alternate(const Workload& w, int repetitions)
{
    std::vector<double> ours;
    std::vector<double> floor;
    std::uint64_t bytesRead = 0;
    auto runOurs = [&] {
        if (w.prepare)
            w.prepare();
        const std::uint64_t before = baza::bytesRead();
        ours.push_back(milliseconds(w.ours));
        bytesRead = baza::bytesRead() - before;
    };
    auto runFloor = [&] {
        if (w.floorPrepare)
            w.floorPrepare();
        floor.push_back(milliseconds(w.floor));
    };
    for (int i = 0; i < repetitions; ++i) {
        if (i % 2) {
            runFloor();
            runOurs();
        } else {
            runOurs();
            runFloor();
        }
    }
    return {median(ours), median(floor), bytesRead};
}

// Every workload's medians by size, for the growth and target lines at the end.
std::map<std::string, std::map<std::size_t, Medians>> results;

// The slowest keystroke of the quick filter (its median) by size.
std::map<std::size_t, double> filterTargets;

// When not empty, only the workloads of these names are measured ("sql" stands for the SQL comparisons).
std::set<std::string> onlyWorkloads;

bool wanted(const std::string& name)
{
    return onlyWorkloads.empty() || onlyWorkloads.count(name) ||
           (name.starts_with("sql") && onlyWorkloads.count("sql"));
}

void measure(const Workload& w, std::size_t records, int repetitions)
{
    if (!wanted(w.name))
        return;
    const Medians m = alternate(w, repetitions);
    results[w.name][records] = m;
    std::printf("ratio %s %zu %.2f %.2f %.2f read %.1f KiB\n", w.name, records, m.ours, m.floor, m.ratio(),
                static_cast<double>(m.bytesRead) / 1024);
    std::fflush(stdout);
}

template <typename T> T* child(QObject& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::runtime_error(std::string("no control ") + name);
    return found;
}

// The whole program on one data folder, logged in to one database with the right password.
struct Session
{
    Session(const std::string& folder, const std::string& database, bool logInNow = true)
    {
        state.executablePath = folder + "korvel";
        program = std::make_unique<Program>(state, dialogs);
        if (logInNow) {
            logIn(database);
            waitForTheDaysCopy();
        }
    }

    void logIn(const std::string& database)
    {
        LoginWindow& login = program->loginWindow();
        auto* base = child<QComboBox>(login, "ComboBox1");
        base->setCurrentIndex(base->findText(QString::fromStdString(database)));
        child<QLineEdit>(login, "Edit1")->setText(QStringLiteral("haslo"));
        QTest::mouseClick(child<QPushButton>(login, "Button1"), Qt::LeftButton);
        if (program->loginWindow().isVisible())
            throw std::runtime_error("login failed: " + dialogs.last.toStdString());
    }

    // The day's first login copies the files beside the clerk's work; no workload is timed while it runs.
    void waitForTheDaysCopy() { program->registerWindow().session()->finishDayCopy(); }

    AppState state;
    QuietDialogs dialogs;
    std::unique_ptr<Program> program;
};

void truncateTo(const std::string& path, std::size_t records, const std::string& header)
{
    if (::truncate(path.c_str(), static_cast<off_t>(baza::recordOffset(records))) != 0)
        throw std::runtime_error("truncate failed");
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    std::fwrite(header.data(), 1, header.size(), file);
    std::fclose(file);
}

// The heap the program holds now, for the list's own share: what a fill adds over an empty list.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

int runMemory(const std::string& folder, std::size_t records)
{
    const std::string name = "m" + std::to_string(records) + ".dbx";
    bench::writeDatabase(folder + "data/" + name, records, "haslo");
    Session session(folder, name);
    QApplication::processEvents();
    struct rusage usage
    {
    };
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("memory %zu records: rows %d, peak resident %ld KiB, file %zu KiB\n", records,
                session.program->registerWindow().listPage().rowCount(), usage.ru_maxrss,
                static_cast<std::size_t>(baza::recordOffset(records)) / 1024);
    return 0;
}

QString plain(const auto& field)
{
    return platform::fromStored(baza::fieldText(field));
}

// What opening needs besides the read: every box of the show/change page set from the record.
void fillShowPage(RegisterWindow& form, const baza::RequestRecord& r)
{
    const std::pair<const char*, QString> edits[] = {{"Edit12", plain(r.firstName)},   {"Edit13", plain(r.lastName)},
                                                     {"Edit14", plain(r.schoolClass)}, {"Edit17", plain(r.examReason)},
                                                     {"Edit16", plain(r.number)},      {"ed18", plain(r.decision)},
                                                     {"ed17", plain(r.remarks)}};
    for (const auto& [name, text] : edits)
        child<QLineEdit>(form, name)->setText(text);
    const std::pair<const char*, QString> memos[] = {
        {"me1", plain(r.applicant)}, {"me2", plain(r.district)}, {"me3", plain(r.attachments)}};
    for (const auto& [name, text] : memos)
        child<QPlainTextEdit>(form, name)->setPlainText(text);
    const std::pair<const char*, QString> dates[] = {{"DateTimePicker3", plain(r.birthDate)},
                                                     {"DateTimePicker5", plain(r.receivedDate)}};
    for (const auto& [name, text] : dates)
        child<QDateEdit>(form, name)->setDate(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
    const std::pair<const char*, QString> choices[] = {{"ComboBox5", plain(r.school)}, {"ComboBox6", plain(r.status)}};
    for (const auto& [name, text] : choices) {
        auto* box = child<QComboBox>(form, name);
        box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
    }
}

// The five handlers through the windows, at one size, against their floors.
void measureHandlers(const std::string& folder, std::size_t records, int repetitions)
{
    const std::string name = std::to_string(records) + ".dbx";
    const std::string path = folder + "data/" + name;
    const std::string schoolList = folder + "data/szkoly.dbp";
    bench::writeDatabase(path, records, "haslo");
    const std::string header = bench::readWholeFile(path).substr(0, baza::headerSize);
    bench::Floors floors;
    Session session(folder, name);
    RegisterWindow& form = session.program->registerWindow();
    ListPage& list = form.listPage();

    measure({"refill", nullptr, [&] { list.refillList(); }, nullptr, [&] { floors.compactRefill(path); }}, records,
            repetitions);
    // The full list ordered by surname, then by school, as two clicks on the captions order it; against filling it.
    QHeaderView* captions = list.view()->header();
    measure({"sort", [&] { list.refillList(); },
             [&] {
                 captions->setSortIndicator(1, Qt::AscendingOrder);
                 captions->setSortIndicator(3, Qt::AscendingOrder);
                 QApplication::processEvents();
             },
             nullptr, [&] { floors.compactRefill(path); }},
            records, repetitions);
    list.refillList();
    const std::size_t full = heapInUse();
    list.clearRows();
    const std::size_t empty = heapInUse();
    list.refillList();
    const double listBytes = full > empty ? double(full - empty) : 0.0;
    std::printf("list %zu %.0f KiB %.1f bytes a row\n", records, listBytes / 1024, listBytes / double(records));

    // The quick filter, typed into its box a key at a time over the full list: each keystroke's filtering with the
    // list shown again, as the median of the runs, one line per key.
    if (records >= 10000 && wanted("filter")) {
        list.refillList();
        form.setActivePage(RegisterWindow::ListTab);
        QLineEdit* filterBox = list.filterBox();
        const std::string typed = "zdzieblowska";
        // Each key's time, and its two parts: the key's handling (the filtering) and the view shown again.
        std::vector<std::vector<double>> keyTimes(typed.size()), filtering(typed.size()), showing(typed.size());
        for (int run = 0; run < repetitions; ++run) {
            filterBox->clear();
            QApplication::processEvents();
            for (std::size_t key = 0; key < typed.size(); ++key) {
                filtering[key].push_back(milliseconds([&] { QTest::keyClick(filterBox, typed[key]); }));
                showing[key].push_back(milliseconds([&] { QApplication::processEvents(); }));
                keyTimes[key].push_back(filtering[key].back() + showing[key].back());
            }
        }
        if (list.rowCount() != 10)
            throw std::runtime_error("the filter showed " + std::to_string(list.rowCount()) + " rows");
        double slowest = 0;
        for (std::size_t key = 0; key < typed.size(); ++key) {
            const double m = median(keyTimes[key]);
            slowest = std::max(slowest, m);
            std::printf("filter %zu key %zu \"%s\" %.2f ms (key handled %.2f, shown %.2f)\n", records, key + 1,
                        typed.substr(0, key + 1).c_str(), m, median(filtering[key]), median(showing[key]));
        }
        filterTargets[records] = slowest;
        filterBox->clear();
        QApplication::processEvents();
        std::fflush(stdout);
    }

    // Each search empties a full list.
    auto* surname = child<QLineEdit>(form, "Edit10");
    auto* search = child<QPushButton>(form, "Button10");
    const QString searched = platform::fromStored(bench::searchedSurname());
    measure({"search",
             [&] {
                 list.refillList();
                 form.setActivePage(RegisterWindow::SearchTab);
                 surname->setText(searched);
                 QApplication::processEvents();
             },
             [&] { QTest::mouseClick(search, Qt::LeftButton); }, nullptr,
             [&] { floors.search(path, bench::searchedSurname()); }},
            records, repetitions);
    if (results["search"].count(records) && list.rowCount() != 10)
        throw std::runtime_error("the search found " + std::to_string(list.rowCount()) + " rows");

    // Each run adds one more application to a file that starts a few records short of the size measured, so the
    // file changes only as this program's saves change it and the copy in memory follows it from the change log.
    // The floor appends to a file of its own, cut back to one record short before each of its runs.
    const std::string floorPath = folder + "data/floor-" + name;
    // Put back whole after the runs that change the file.
    const std::string original = bench::readWholeFile(path);
    bench::writeWholeFile(floorPath, original);
    truncateTo(path, records - static_cast<std::size_t>(repetitions) - 1, header);
    list.refillList();
    form.setActivePage(RegisterWindow::AddTab);
    int added = 0;
    // A saved application empties the page: each run types it again, untimed, with its own birth date and number.
    const auto typeApplication = [&] {
        child<QLineEdit>(form, "Edit1")->setText(QStringLiteral("ŻANETA"));
        child<QLineEdit>(form, "Edit2")->setText(QStringLiteral("NOWOWIEJSKA"));
        child<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("Matka"));
        child<QDateEdit>(form, "DateTimePicker1")->setDate(QDate(2001, 2, 3).addDays(added));
        child<QLineEdit>(form, "Edit3")->setText(QStringLiteral("II"));
        child<QLineEdit>(form, "Edit5")->setText(QString::number(90000 + added));
        ++added;
    };
    auto* school = child<QComboBox>(form, "ComboBox1");
    auto* status = child<QComboBox>(form, "ComboBox2");
    auto* save = child<QPushButton>(form, "Button4");
    baza::RecordValues floorValues;
    floorValues.firstName = platform::toStored(QStringLiteral("ŻANETA"));
    floorValues.lastName = "NOWOWIEJSKA";
    floorValues.birthDate = "2001-02-03";
    floorValues.school = platform::toStored(form.schools().names().value(7));
    const baza::RequestRecord floorRecord = baza::buildRecord(floorValues, "99999");
    measure({"add",
             [&] {
                 typeApplication();
                 if (school->count() == 0)
                     static_cast<platform::ChoiceBox*>(school)->replaceItems(form.schools().names());
                 school->setCurrentIndex(7);
                 status->setCurrentIndex(0);
                 session.dialogs.last.clear();
                 QApplication::processEvents();
             },
             [&] {
                 QTest::mouseClick(save, Qt::LeftButton);
                 if (session.dialogs.last != QStringLiteral("Wniosek został dodany do bazy!!!"))
                     throw std::runtime_error("add failed: " + session.dialogs.last.toStdString());
             },
             [&] { truncateTo(floorPath, records - 1, header); }, [&] { floors.add(floorPath, floorRecord); }},
            records, repetitions);
    std::remove(floorPath.c_str());

    // Another PC (its own store, without this program's copy in memory) adds ten applications, or changes one
    // in place, before each refill of this PC's list: the refill reads the log's new entries and those records.
    NoNotices elsewhereNotes;
    const baza::StoreContext elsewhere{path, elsewhereNotes};
    baza::DatabaseHeader elsewhereHeader;
    std::memcpy(&elsewhereHeader, header.data(), baza::headerSize);
    int addedElsewhere = 0;
    const auto addTenElsewhere = [&] {
        for (int i = 0; i < 10; ++i) {
            baza::RecordValues v;
            v.firstName = "INNY" + std::to_string(addedElsewhere);
            v.lastName = "STANOWISKO";
            v.birthDate = "2002-03-04";
            v.school = "SP 2";
            v.schoolClass = "I";
            v.receivedDate = "2007-02-09";
            v.applicant = "MATKA";
            v.status = "Poradnia";
            const std::string number = std::to_string(700000 + addedElsewhere++);
            if (baza::addRecord(elsewhere, elsewhereHeader, baza::buildRecord(v, number), number).outcome !=
                baza::AddOutcome::Added)
                throw std::runtime_error("another PC's add was not stored");
        }
    };
    truncateTo(path, records - 10 * (static_cast<std::size_t>(repetitions) + 1), header);
    list.refillList();
    measure({"refill-after-10-added-elsewhere", addTenElsewhere, [&] { list.refillList(); }, nullptr,
             [&] { floors.compactRefill(path); }},
            records, repetitions);
    const std::uint64_t changedAt = records / 3;
    int changedElsewhere = 0;
    measure({"refill-after-change-elsewhere",
             [&] {
                 const baza::RequestRecord before = bench::Floors().readOne(path, changedAt);
                 baza::RecordValues v = baza::recordValues(before);
                 v.remarks = "zmiana " + std::to_string(++changedElsewhere);
                 const baza::RecordKey key{baza::fieldText(before.firstName), baza::fieldText(before.lastName),
                                           baza::fieldText(before.birthDate), baza::fieldText(before.school)};
                 if (baza::changeRecord(elsewhere, key, before, baza::fieldText(before.number), v, nullptr) !=
                     baza::ChangeOutcome::Changed)
                     throw std::runtime_error("another PC's change was not stored");
             },
             [&] { list.refillList(); }, nullptr, [&] { floors.compactRefill(path); }},
            records, repetitions);
    bench::writeWholeFile(path, original);
    list.refillList();

    // The program's answers from its copy in memory, through the session as the pages ask it (the look at what
    // changed in the file and its log included; the log is there, as after any day's work), beside the indexed lookups
    // of an embedded SQL database holding the same records; each contender asked 100 times a run.
    if (records >= 10000 && (wanted("sql") || wanted("sql-search-surname-x100") || wanted("sql-search-number-x100") ||
                             wanted("sql-duplicate-x100"))) {
        bench::SqlRegister sql(path, folder + "sql-" + std::to_string(records) + ".sqlite");
        session::RegisterSession& opened = *form.session();
        NoNotices quiet;
        const auto ownSearch = [&](const baza::SearchCriteria& criteria) {
            std::size_t found = 0;
            opened.search(opened.store(quiet), criteria, [&](std::uint64_t, const baza::RecordSummary&) { ++found; });
            return found;
        };
        baza::SearchCriteria bySurname;
        bySurname.lastName = bench::searchedSurname();
        baza::SearchCriteria byNumber;
        byNumber.number = std::to_string(records / 2);
        const auto hundredTimes = [](const char* what, std::size_t expected, const std::function<std::size_t()>& ask) {
            return [=] {
                for (int i = 0; i < 100; ++i)
                    if (const std::size_t found = ask(); found != expected)
                        throw std::runtime_error(std::string(what) + " found " + std::to_string(found));
            };
        };
        measure({"sql-search-surname-x100", nullptr, hundredTimes("search", 10, [&] { return ownSearch(bySurname); }),
                 nullptr, hundredTimes("sql search", 10, [&] { return sql.searchSurname(bySurname.lastName); })},
                records, repetitions);
        measure({"sql-search-number-x100", nullptr, hundredTimes("search", 1, [&] { return ownSearch(byNumber); }),
                 nullptr, hundredTimes("sql search", 1, [&] { return sql.searchNumber(byNumber.number); })},
                records, repetitions);
        // A new child with a number nobody has: both the key and the number are looked up.
        baza::RecordValues newChild;
        newChild.firstName = "ADAM";
        newChild.lastName = "NIEOBECNY";
        newChild.birthDate = "2001-02-03";
        newChild.school = "SP 1";
        const baza::RequestRecord fresh = baza::buildRecord(newChild, "900000");
        measure(
            {"sql-duplicate-x100", nullptr,
             hundredTimes("duplicate check", 0,
                          [&] {
                              const baza::DuplicateResult found =
                                  baza::findDuplicate(opened.store(quiet), newChild.firstName, newChild.lastName,
                                                      newChild.birthDate, newChild.school, "900000");
                              return static_cast<std::size_t>(found.personIndex >= 0 || found.numberTaken ||
                                                              !found.complete);
                          }),
             nullptr,
             hundredTimes("sql duplicate check", 0, [&] { return static_cast<std::size_t>(sql.duplicate(fresh)); })},
            records, repetitions);
    }

    std::unique_ptr<Session> fresh;
    measure({"login",
             [&] {
                 fresh.reset();
                 fresh = std::make_unique<Session>(folder, name, false);
                 QApplication::processEvents();
             },
             [&] { fresh->logIn(name); }, nullptr, [&] { floors.login(path, schoolList); }},
            records, repetitions);
    // The day's first login: the list shows while the copy of the files is made; the copy ends before the next
    // timed run.
    measure({"first-login",
             [&] {
                 fresh.reset();
                 std::filesystem::remove_all(folder + "data/kopie");
                 fresh = std::make_unique<Session>(folder, name, false);
                 QApplication::processEvents();
             },
             [&] { fresh->logIn(name); }, [&] { fresh->waitForTheDaysCopy(); },
             [&] { floors.login(path, schoolList); }},
            records, repetitions);
    // Only when the logins ran (one workload alone may have been asked for).
    if (fresh) {
        fresh->waitForTheDaysCopy();
        if (!std::filesystem::exists(session::backupFolder(folder + "data/", QDate::currentDate()) + name))
            throw std::runtime_error("the day's copy was not made");
        fresh.reset();
    }

    list.refillList();
    form.setActivePage(RegisterWindow::ListTab);
    form.show();
    auto* view = list.view();
    const QPoint row = view->visualRect(list.model()->index(3, 0)).center();
    const std::uint64_t position = list.model()->knownPosition(3).value();
    auto* shownName = child<QLineEdit>(form, "Edit12");
    measure({"open",
             [&] {
                 // The user double-clicks a list that is on the screen; both contenders end with the page on it.
                 form.setActivePage(RegisterWindow::ListTab);
                 shownName->clear();
                 QApplication::processEvents();
             },
             [&] {
                 QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
                 QApplication::processEvents();
                 if (shownName->text() != list.model()->row(3)[0])
                     throw std::runtime_error("the application was not opened");
             },
             [&] {
                 form.setActivePage(RegisterWindow::ListTab);
                 shownName->clear();
                 QApplication::processEvents();
             },
             [&] {
                 const baza::RequestRecord record = floors.readOne(path, position);
                 form.setActivePage(RegisterWindow::ShowTab);
                 fillShowPage(form, record);
                 QApplication::processEvents();
             }},
            records, repetitions);
    form.hide();
}

// The storage operations behind the handlers, with and without the file locks.
void measureLocks(const std::string& folder, int repetitions)
{
    const std::size_t records = baza::maxRecords;
    const std::string path = folder + "data/locks.dbx";
    bench::writeDatabase(path, records, "haslo");
    const std::string header = bench::readWholeFile(path).substr(0, baza::headerSize);
    NoNotices notices;
    const baza::StoreContext locked{path, notices};
    baza::StoreContext unlocked{path, notices};
    unlocked.locking = false;
    auto line = [&](const char* name, const std::function<void()>& prepare,
                    const std::function<void(const baza::StoreContext&)>& work) {
        const Medians m =
            alternate({name, prepare, [&] { work(locked); }, prepare, [&] { work(unlocked); }}, repetitions);
        std::printf("locks %s %zu %.3f %.3f %.3f\n", name, records, m.ours, m.floor, m.ratio());
        std::fflush(stdout);
    };

    line("refill", nullptr, [](const baza::StoreContext& ctx) {
        std::size_t rows = 0;
        baza::readAllIndexed(ctx, [&](std::uint64_t, const baza::RequestRecord&) { ++rows; });
    });
    baza::SearchCriteria criteria;
    criteria.lastName = bench::searchedSurname();
    line("search", nullptr, [&](const baza::StoreContext& ctx) {
        baza::searchRecordsIndexed(ctx, criteria, [](std::uint64_t, const baza::RequestRecord&) {});
    });

    baza::RecordValues values;
    values.firstName = "ADAM";
    values.lastName = "ZAMKOWY";
    values.birthDate = "2001-02-03";
    values.school = "SP 1";
    const baza::RequestRecord fresh = baza::buildRecord(values, "99999");
    line(
        "add", [&] { truncateTo(path, records - 1, header); },
        [&](const baza::StoreContext& ctx) {
            baza::DatabaseHeader fileHeader;
            std::memcpy(&fileHeader, header.data(), baza::headerSize);
            if (baza::addRecord(ctx, fileHeader, fresh, "99999").outcome != baza::AddOutcome::Added)
                throw std::runtime_error("the add was not stored");
        });
    truncateTo(path, records, header);

    const std::uint64_t position = records / 2;
    const baza::RequestRecord stored = bench::Floors().readOne(path, position);
    const baza::RecordKey key{baza::fieldText(stored.firstName), baza::fieldText(stored.lastName),
                              baza::fieldText(stored.birthDate), baza::fieldText(stored.school)};
    line("open", nullptr, [&](const baza::StoreContext& ctx) {
        if (baza::openRecord(ctx, key, position).status != baza::OpenStatus::Found)
            throw std::runtime_error("the record was not opened");
    });

    // Each change rewrites the record that the one before it stored, with other remarks.
    baza::RecordValues changed = baza::recordValues(stored);
    int changes = 0;
    line("change", nullptr, [&](const baza::StoreContext& ctx) {
        const baza::RequestRecord opened = bench::Floors().readOne(path, position);
        changed.remarks = "uwagi " + std::to_string(++changes);
        if (baza::changeRecord(ctx, key, opened, baza::fieldText(stored.number), changed, nullptr) !=
            baza::ChangeOutcome::Changed)
            throw std::runtime_error("the change was not stored");
    });

    // What the two syncs of the data folder (after the journal's creation and after its removal, so that a power
    // cut on a disk that keeps no order of names cannot undo a change) add to each change: the two syncs alone
    // beside a whole change with the journal.
    const Medians syncs =
        alternate({"folder-syncs", nullptr,
                   [&] {
                       baza::syncFolderOf(path);
                       baza::syncFolderOf(path);
                   },
                   nullptr,
                   [&] {
                       const baza::RequestRecord opened = bench::Floors().readOne(path, position);
                       changed.remarks = "uwagi " + std::to_string(++changes);
                       baza::changeRecord(locked, key, opened, baza::fieldText(stored.number), changed, nullptr);
                   }},
                  repetitions);
    std::printf("locks change-folder-syncs %zu %.3f %.3f %.3f\n", records, syncs.ours, syncs.floor, syncs.ratio());
    std::fflush(stdout);
}

// The workloads' times per record from 10,000 to 65,536 records, and the targets at 65,536.
void printSummary()
{
    for (const auto& [name, sizes] : results) {
        const Medians& small = sizes.at(10000);
        const Medians& large = sizes.at(65536);
        const double before = small.ours / 10000 * 1000;
        const double after = large.ours / 65536 * 1000;
        // The floor's own growth shows what the machine adds per record once the file no longer fits its caches.
        const double floorGrowth = (large.floor / 65536) / (small.floor / 10000);
        std::printf("growth %s us-per-record 10000 %.3f 65536 %.3f %.2f floor %.2f\n", name.c_str(), before, after,
                    after / before, floorGrowth);
    }
    const std::pair<const char*, double> targets[] = {{"refill", 2.0},     {"search", 2.0}, {"add", 3.0},
                                                      {"open", 1.5},       {"login", 2.0},  {"sort", 2.0},
                                                      {"first-login", 2.0}};
    for (const auto& [name, limit] : targets) {
        const double ratio = results.at(name).at(65536).ratio();
        std::printf("target %s 65536 %.2f <= %.2f %s\n", name, ratio, limit, ratio <= limit ? "met" : "MISSED");
    }
    for (const auto& [records, slowest] : filterTargets)
        std::printf("target filter %zu slowest-key %.2f <= 10.00 ms %s\n", records, slowest,
                    slowest <= 10.0 ? "met" : "MISSED");
    // A search answered from memory against the indexed SQL lookup: faster than it.
    for (const char* name : {"sql-search-surname-x100", "sql-search-number-x100"}) {
        const double ratio = results.at(name).at(65536).ratio();
        std::printf("target %s 65536 %.2f < 1.00 %s\n", name, ratio, ratio < 1.0 ? "met" : "MISSED");
    }
    // What a share would carry, after the login: nothing changed elsewhere, ten records appended, one changed.
    const std::pair<const char*, std::uint64_t> reads[] = {
        {"refill", 64 << 10},
        {"search", 64 << 10},
        {"add", 64 << 10},
        {"open", 64 << 10},
        {"refill-after-10-added-elsewhere", (64 << 10) + 10 * sizeof(baza::RequestRecord)},
        {"refill-after-change-elsewhere", sizeof(baza::RequestRecord) + 8 * 64}};
    for (const auto& [name, limit] : reads) {
        const std::uint64_t read = results.at(name).at(65536).bytesRead;
        std::printf("target read %s 65536 %llu <= %llu bytes %s\n", name, static_cast<unsigned long long>(read),
                    static_cast<unsigned long long>(limit), read <= limit ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    platform::applyProgramLook(app);

    const QString tempPath = QDir::temp().filePath(QStringLiteral("korvel-bench-XXXXXX"));
    std::string folder = tempPath.toStdString();
    if (!::mkdtemp(folder.data()))
        return 1;
    folder += "/";
    QDir().mkpath(QString::fromStdString(folder + "data"));
    struct Cleanup
    {
        std::string path;
        ~Cleanup() { QDir(QString::fromStdString(path)).removeRecursively(); }
    } cleanup{folder};

    try {
        if (argc == 3 && std::string(argv[1]) == "--memory")
            return runMemory(folder, std::stoul(argv[2]));
        const int repetitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;

        NoNotices notices;
        const std::vector<std::string> schools = bench::schoolNames(500);
        if (!baza::saveSchools(folder + "data/szkoly.dbp", schools, notices))
            return 1;

        if (argc > 2 && std::string(argv[2]) == "locks") {
            measureLocks(folder, repetitions);
            return 0;
        }
        if (argc > 2) {
            // Workloads named apart by commas, in the order the run has them.
            std::stringstream names(argv[2]);
            for (std::string name; std::getline(names, name, ',');)
                onlyWorkloads.insert(name);
            measureHandlers(folder, baza::maxRecords, repetitions);
            return 0;
        }
        for (const std::size_t records : {std::size_t(1000), std::size_t(10000), std::size_t(65536)})
            measureHandlers(folder, records, repetitions);
        printSummary();
        measureLocks(folder, repetitions);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
