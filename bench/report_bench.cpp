// Measures what leaves the program at 1,000, 10,000 and 65,536 records against the least work giving the same
// output, and the memory that printing the full list to PDF takes above the logged-in program's.
//   korvel_report_bench [repetitions]   the ratio lines, then the PDF line at 65,536 records
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "baselines.h"
#include "bench_data.h"
#include "platform/dialogs.h"
#include "platform/look.h"
#include "register/list_page.h"
#include "register/listed_model_rows.h"
#include "register/page_context.h"
#include "register/register_window.h"
#include "session/list_export.h"
#include "session/register_session.h"
#include "report/documents.h"
#include "report/output.h"
#include "session/statistics.h"
#include "report/statistics_chart.h"
#include "session/app_state.h"
#include "startup/program.h"
#include "startup/login_window.h"
#include "storage/record_store.h"

namespace {

// Nobody sits at the screen, so questions are answered yes and information is dropped. Warnings
// and errors become exceptions, so a failed step stops the run instead of being timed.
class QuietDialogs : public platform::Dialogs
{
public:
    void information(const QString&) override {}
    void warning(const QString& text) override { throw std::runtime_error("warning: " + text.toStdString()); }
    void error(const QString& text) override { throw std::runtime_error("error: " + text.toStdString()); }
    bool question(const QString&) override { return true; }
};

// The steady clock keeps a change of the system time out of the result. An exception from the work
// passes through and yields no time.
double milliseconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time (user and system): on a machine shared with other builds the wall time also counts the time
// slices given to them.
double cpuNow()
{
    // This clock sums the threads of the process, so the figure can exceed the wall time when work
    // runs in parallel.
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // 2 s and 500,000,000 ns give 2000 + 500 = 2500 ms.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Takes a copy, because sorting would reorder the caller's list. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Seven values give the one at index 3; four give the mean of those at indexes 1 and 2.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prints medians, so one slow round hardly moves a figure. A ratio above 1 means ours took longer;
// it divides the two medians and is not a median of per-round ratios. At least one repetition is
// needed.
void measure(const char* name, std::size_t records, int repetitions, const std::function<void()>& ours,
             const std::function<void()>& baseline)
{
    std::vector<double> o;
    std::vector<double> b;
    std::vector<double> oCpu;
    std::vector<double> bCpu;
    // The two sides alternate within a round, so a slow spell of the machine tends to fall on
    // both.
    for (int i = 0; i < repetitions; ++i) {
        double cpu = cpuNow();
        o.push_back(milliseconds(ours));
        oCpu.push_back(cpuNow() - cpu);
        cpu = cpuNow();
        b.push_back(milliseconds(baseline));
        bCpu.push_back(cpuNow() - cpu);
    }
    // name, size, then wall ms ours / baseline / ratio, then processor ms ours / baseline / ratio
    std::printf("ratio %s %zu %.2f %.2f %.2f cpu %.2f %.2f %.2f\n", name, records, median(o), median(b),
                median(o) / median(b), median(oCpu), median(bCpu), median(oCpu) / median(bCpu));
    // Flushed per line, so finished results show even when stdout is a pipe and the next workload
    // runs long.
    std::fflush(stdout);
}

// One write of the bytes into a new file, synced when asked.
void writeOnce(const std::string& path, const std::string& bytes, bool sync)
{
    // O_TRUNC lets each repetition start from an empty file although the path is reused.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("write failed");
    // With the sync the time includes handing the data to the storage device; without it the write
    // may end in the page cache.
    if (sync)
        ::fsync(fd);
    ::close(fd);
}

// The export's text written in the program's blocks, without the sync.
void writeUnsynced(const std::string& path, const session::PiecedText& text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    // Blocks are 1 << 20 bytes, or 1 MiB. Testing written first means that nothing is written
    // after a failed open, and no later block after a failed or short write.
    text.forEachBlock(std::size_t(1) << 20, [&](std::string_view block) {
        written = written && ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    });
    ::close(fd);
    if (!written)
        throw std::runtime_error("write failed");
}

// The first two numbers of statm are the total and the resident size in pages. With 4096-byte
// pages the factor is 4, so 300 resident pages give 1200 KiB.
long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Logs in by driving the real login window. The database file must be written before this is
// built, so that the window can offer it.
struct Session
{
    Session(const std::string& folder, const std::string& database)
    {
        state.executablePath = folder + "korvel";
        program = std::make_unique<Program>(state, dialogs);
        LoginWindow& login = program->loginWindow();
        auto* base = login.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
        base->setCurrentIndex(base->findText(QString::fromStdString(database)));
        login.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("haslo"));
        QTest::mouseClick(login.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        // A login window still visible after the click counts as a refused login.
        if (login.isVisible())
            throw std::runtime_error("login failed");
        // The day's first login copies the files beside the clerk's work: nothing is timed while it runs.
        program->registerWindow().session()->finishDayCopy();
    }

    // The order matters: program is built from state and dialogs, and as the last member it is
    // destroyed first, while both still exist.
    AppState state;
    QuietDialogs dialogs;
    std::unique_ptr<Program> program;
};

// Draws one image per category and drops it, as only the time counts. The enum value doubles as
// the index into categories.
void drawCharts(const session::Statistics& statistics)
{
    for (int kind = session::ByMonth; kind <= session::ByStatus; ++kind)
        report::chartImage(statistics.categories[static_cast<std::size_t>(kind)],
                           static_cast<session::ByCategory>(kind), QSize(900, 420));
}

// Runs four workloads against one logged-in session. Whatever the workloads share is prepared
// before the first measurement, so it is not timed.
void measureSize(const std::string& folder, std::size_t records, int repetitions)
{
    const std::string name = std::to_string(records) + ".dbx";
    const std::string path = folder + "data/" + name;
    bench::writeDatabase(path, records, "haslo");
    Session session(folder, name);
    RegisterWindow& form = session.program->registerWindow();
    const ListedModelRows list(*form.listPage().model());
    const std::string csvPath = folder + "lista.csv";
    // Built by the same listCsv call that ours makes, so the baseline writes identical text and
    // pays only for the writing.
    const std::string bytes = session::listCsv(form.context().store(), list).text.joined();

    measure(
        "csv-export", records, repetitions,
        [&] {
            QString error;
            if (!report::writeWholeFile(QString::fromStdString(csvPath),
                                        session::listCsv(form.context().store(), list).text, error))
                throw std::runtime_error(error.toStdString());
        },
        [&] { writeOnce(csvPath, bytes, true); });
    // With the sync left out on both sides, the cost of building the text is not hidden behind the
    // device's time.
    measure(
        "csv-unsynced", records, repetitions,
        [&] { writeUnsynced(csvPath, session::listCsv(form.context().store(), list).text); },
        [&] { writeOnce(csvPath, bytes, false); });

    // What no export can go below: one walk of the file, as the store does it.
    measure(
        "walk-only", records, repetitions,
        [&] { baza::readAll(form.context().store(), [](const baza::RequestRecord&) {}); },
        [&] { writeOnce(csvPath, bytes, false); });

    const QString year = report::databaseYear(name);
    // Counted once outside the timing, so the baseline has finished counts to draw and both sides
    // pay for the charts.
    const session::Statistics counted = session::computeStatistics(form.context().store(), year);
    bench::Floors floors;
    measure(
        "statistics", records, repetitions,
        [&] { drawCharts(session::computeStatistics(form.context().store(), year)); },
        [&] {
            floors.read(path);
            drawCharts(counted);
        });
}

// Prints the full list to PDF through the same steps as the list page's button, sampling the resident memory
// after every page.
void measurePdf(const std::string& folder, std::size_t records)
{
    // The prefix keeps this file apart from the "65536.dbx" that measureSize writes into the same
    // folder.
    const std::string name = "pdf" + std::to_string(records) + ".dbx";
    bench::writeDatabase(folder + "data/" + name, records, "haslo");
    Session session(folder, name);
    // Pending events are handled first, so the memory they take counts towards the login figure
    // and not the printing.
    QApplication::processEvents();
    const long loggedIn = residentKiB();
    const ListedModelRows listed(*session.program->registerWindow().listPage().model());
    // Built after the login sample but before the clock starts: its memory counts as printing, its
    // building time does not.
    const report::PrintDocument document = report::listDocument(listed, name, QDate::currentDate());
    // Starting from the login figure keeps the difference printed below from going negative.
    long highest = loggedIn;
    int pages = 0;
    QString error;
    const double ms = milliseconds([&] {
        const auto result = report::writePdf(
            QString::fromStdString(folder + "lista.pdf"), document,
            [&](int page, int) {
                pages = page;
                highest = std::max(highest, residentKiB());
                return true;
            },
            error);
        if (result != report::PaintResult::Done)
            throw std::runtime_error("pdf failed: " + error.toStdString());
    });
    // The offset for index records serves as the size of the database file. It is cut to whole KiB
    // and divides the extra memory below, so it must not come out as 0.
    const long fileKiB = static_cast<long>(baza::recordOffset(records) / 1024);
    std::printf("pdf %zu records: %d pages in %.0f ms, %lld KiB written; resident logged in %ld KiB, highest while "
                "printing %ld KiB, above login %ld KiB = %.2f x the database file (%ld KiB)\n",
                records, pages, ms,
                static_cast<long long>(QFileInfo(QString::fromStdString(folder + "lista.pdf")).size() / 1024), loggedIn,
                highest, highest - loggedIn, double(highest - loggedIn) / fileKiB, fileKiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is constructed, which picks the platform. A value set by the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    QApplication app(argc, argv);
    platform::applyProgramLook(app);

    // mkdtemp replaces the six X characters in place, so the string must be writable and
    // afterwards holds the real folder name.
    std::string folder = QDir::temp().filePath(QStringLiteral("korvel-report-bench-XXXXXX")).toStdString();
    if (!::mkdtemp(folder.data()))
        return 1;
    // Later paths are joined by plain concatenation and rely on this slash.
    folder += "/";
    QDir().mkpath(QString::fromStdString(folder + "data"));
    // Removes the folder on each return below. It stands outside the try block, so the sessions
    // created inside are destroyed first.
    struct Cleanup
    {
        std::string path;
        ~Cleanup() { QDir(QString::fromStdString(path)).removeRecursively(); }
    } cleanup{folder};

    try {
        if (argc > 2 && std::string(argv[1]) == "--only") {
            // One workload at one size, for a profiler.
            measureSize(folder, std::stoul(argv[2]), 15);
            return 0;
        }
        // "3" is raised to 5, "20" stays 20, text without a leading number reads as 0 and becomes
        // 5, and no argument gives 7.
        const int repetitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
        for (const std::size_t records : {std::size_t(1000), std::size_t(10000), std::size_t(65536)})
            measureSize(folder, records, repetitions);
        measurePdf(folder, 65536);
    } catch (const std::exception& error) {
        // Ratio lines already printed stay valid; the exit code 1 tells a script that the run is
        // incomplete.
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
