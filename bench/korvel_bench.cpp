// Measures the program's own handlers at 1,000, 10,000 and 65,536 records against the least work that gives
// the same result, alternating the two in one process, and prints the median of each.
//   korvel_bench [repetitions]     the ratio lines
//   korvel_bench --memory N        logs in to a database of N records and stays logged in (for /usr/bin/time)
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "baselines.h"
#include "bench_data.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/look.h"
#include "platform/text_codec.h"
#include "register/list_page.h"
#include "session/school_names.h"
#include "register/tform1.h"
#include "session/app_state.h"
#include "startup/program.h"
#include "startup/tform3.h"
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
    void warning(const std::string& text) override { throw std::runtime_error("warning: " + text); }
    void showBusy() override {}
    void hideBusy() override {}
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

struct Workload
{
    const char* name;
    std::function<void()> prepare; // outside the timing, before each run of ours
    std::function<void()> ours;
    std::function<void()> baseline;
};

void measure(const Workload& w, std::size_t records, int repetitions)
{
    std::vector<double> ours;
    std::vector<double> base;
    for (int i = 0; i < repetitions; ++i) {
        if (w.prepare)
            w.prepare();
        ours.push_back(milliseconds(w.ours));
        base.push_back(milliseconds(w.baseline));
    }
    const double o = median(ours);
    const double b = median(base);
    std::printf("ratio %s %zu %.2f %.2f %.2f\n", w.name, records, o, b, o / b);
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
        if (logInNow)
            logIn(database);
    }

    void logIn(const std::string& database)
    {
        TForm3& login = program->form3();
        auto* base = child<QComboBox>(login, "ComboBox1");
        base->setCurrentIndex(base->findText(QString::fromStdString(database)));
        child<QLineEdit>(login, "Edit1")->setText(QStringLiteral("haslo"));
        QTest::mouseClick(child<QPushButton>(login, "Button1"), Qt::LeftButton);
        if (program->form3().isVisible())
            throw std::runtime_error("login failed: " + dialogs.last.toStdString());
    }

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
    std::printf("memory %zu records: rows %d, peak resident %ld KiB\n", records,
                session.program->form1().listPage().rowCount(), usage.ru_maxrss);
    return 0;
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
        std::vector<std::string> schools = bench::schoolNames(500);
        if (!baza::saveSchools(folder + "data/szkoly.dbp", schools, notices))
            return 1;

        for (const std::size_t records : {std::size_t(1000), std::size_t(10000), std::size_t(65536)}) {
            const std::string name = std::to_string(records) + ".dbx";
            const std::string path = folder + "data/" + name;
            bench::writeDatabase(path, records, "haslo");
            const std::string header = bench::readWholeFile(path).substr(0, baza::headerSize);
            Session session(folder, name);
            TForm1& form = session.program->form1();
            ListPage& list = form.listPage();

            measure({"refill", nullptr, [&] { list.refillList(); }, [&] { bench::refillBaseline(path); }}, records,
                    repetitions);

            auto* surname = child<QLineEdit>(form, "Edit10");
            auto* search = child<QPushButton>(form, "Button10");
            const QString searched = platform::fromStored(bench::searchedSurname());
            measure({"search",
                     [&] {
                         form.setActivePage(TForm1::SearchTab);
                         surname->setText(searched);
                     },
                     [&] { QTest::mouseClick(search, Qt::LeftButton); },
                     [&] { bench::searchBaseline(path, bench::searchedSurname()); }},
                    records, repetitions);
            if (list.rowCount() != 10)
                throw std::runtime_error("the search found " + std::to_string(list.rowCount()) + " rows");

            // Each run adds one application to a file that holds one record less than the size measured.
            form.setActivePage(TForm1::AddTab);
            child<QLineEdit>(form, "Edit1")->setText(QStringLiteral("ŻANETA"));
            child<QLineEdit>(form, "Edit2")->setText(QStringLiteral("NOWOWIEJSKA"));
            child<QPlainTextEdit>(form, "Memo1")->setPlainText(QStringLiteral("Matka"));
            child<QDateEdit>(form, "DateTimePicker1")->setDate(QDate(2001, 2, 3));
            child<QLineEdit>(form, "Edit3")->setText(QStringLiteral("II"));
            child<QLineEdit>(form, "Edit5")->setText(QStringLiteral("99999"));
            auto* school = child<QComboBox>(form, "ComboBox1");
            auto* status = child<QComboBox>(form, "ComboBox2");
            auto* save = child<QPushButton>(form, "Button4");
            measure({"add",
                     [&] {
                         truncateTo(path, records - 1, header);
                         if (school->count() == 0)
                             static_cast<platform::ChoiceBox*>(school)->replaceItems(form.schools().names());
                         school->setCurrentIndex(7);
                         status->setCurrentIndex(0);
                         session.dialogs.last.clear();
                     },
                     [&] {
                         QTest::mouseClick(save, Qt::LeftButton);
                         if (session.dialogs.last != QStringLiteral("Wniosek został dodany do bazy !!!"))
                             throw std::runtime_error("add failed: " + session.dialogs.last.toStdString());
                     },
                     [&] { bench::refillBaseline(path); }},
                    records, repetitions);
            truncateTo(path, records, header);

            std::unique_ptr<Session> fresh;
            measure({"login",
                     [&] {
                         fresh.reset();
                         fresh = std::make_unique<Session>(folder, name, false);
                     },
                     [&] { fresh->logIn(name); }, [&] { bench::refillBaseline(path); }},
                    records, repetitions);
            fresh.reset();

            list.refillList();
            form.setActivePage(TForm1::ListTab);
            form.show();
            auto* view = list.view();
            const QPoint row = view->visualRect(list.model()->index(3, 0)).center();
            auto* shownName = child<QLineEdit>(form, "Edit12");
            measure({"open", [&] { shownName->clear(); },
                     [&] {
                         QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
                         if (shownName->text().isEmpty())
                             throw std::runtime_error("the application was not opened");
                     },
                     [&] { bench::readWholeFile(path); }},
                    records, repetitions);
            form.hide();
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
