// Power cuts at every step of adds and changes, in two models of the disk: one that keeps only what was synced, and
// of a new or removed name only what a sync of its folder made lasting (all that POSIX promises, and all that a
// network share or some file systems give), and one that keeps names in the order they were made, as ext4 does.
// Each is tried with 4 KiB and with 512-byte sectors, a write surviving or not sector by sector. After every cut,
// every state the disk may be left in is read back by the program: no confirmed add may be lost, no confirmed
// change undone, no record mixed of two versions, no change half done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "storage/journal.h"
#include "storage/record_store.h"
#include "support/db_fixture.h"
#include "support/recording_notices.h"
#include "support/temp_dir.h"

using namespace baza;
using namespace testing_support;

namespace {

struct Event
{
    enum Kind { Created, Written, Resized, Synced, Removed, Renamed, FolderSynced, Began, Confirmed };
    explicit Event(Kind kind, std::string name = {}, std::string other = {}, std::uint64_t offset = 0,
                   std::string bytes = {})
        : kind(kind)
        , name(std::move(name))
        , other(std::move(other))
        , offset(offset)
        , bytes(std::move(bytes))
    {
    }
    Kind kind;
    std::string name; // the file's name in the folder
    std::string other;
    std::uint64_t offset;
    std::string bytes;
};

std::string nameOf(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// Writes down, in order, what the program does to the disk.
class Recorder : public DiskObserver
{
public:
    Recorder() { watchDisk(this); }
    ~Recorder() override { watchDisk(nullptr); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void created(const std::string& path) override { events.push_back(Event{Event::Created, nameOf(path)}); }
    void written(const std::string& path, std::uint64_t offset, const void* bytes, std::size_t count) override
    {
        events.push_back(
            Event{Event::Written, nameOf(path), {}, offset, std::string(static_cast<const char*>(bytes), count)});
    }
    void resized(const std::string& path, std::uint64_t size) override
    {
        events.push_back(Event{Event::Resized, nameOf(path), {}, size});
    }
    void synced(const std::string& path) override { events.push_back(Event{Event::Synced, nameOf(path)}); }
    void removed(const std::string& path) override { events.push_back(Event{Event::Removed, nameOf(path)}); }
    void renamed(const std::string& from, const std::string& to) override
    {
        events.push_back(Event{Event::Renamed, nameOf(from), nameOf(to)});
    }
    void folderSynced(const std::string&) override { events.push_back(Event{Event::FolderSynced}); }
    void mark(Event::Kind kind) { events.push_back(Event{kind}); }

    std::vector<Event> events;
};

enum class Model { Minimal, Ext4 };

// One step that may or may not have reached the disk: a sector's part of a write, or a new length.
struct Piece
{
    bool resize = false;
    std::uint64_t offset = 0;
    std::string bytes;
};

struct Inode
{
    std::string durable;
    std::vector<Piece> pending;
    std::string live;
};

void applyPiece(std::string& content, const Piece& piece)
{
    if (piece.resize) {
        content.resize(piece.offset, '\0');
        return;
    }
    if (content.size() < piece.offset + piece.bytes.size())
        content.resize(piece.offset + piece.bytes.size(), '\0');
    content.replace(piece.offset, piece.bytes.size(), piece.bytes);
}

// Which of n pending pieces reached the disk: every choice while there are few, else the likely ones.
std::vector<std::vector<bool>> pieceChoices(std::size_t n)
{
    std::vector<std::vector<bool>> choices;
    if (n <= 10) {
        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
            std::vector<bool> choice(n);
            for (std::size_t i = 0; i < n; ++i)
                choice[i] = (mask >> i) & 1u;
            choices.push_back(choice);
        }
        return choices;
    }
    for (std::size_t k = 0; k <= n; ++k) {
        std::vector<bool> prefix(n, false);
        std::fill(prefix.begin(), prefix.begin() + static_cast<long>(k), true);
        choices.push_back(prefix);
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<bool> alone(n, false);
        alone[i] = true;
        choices.push_back(alone);
        std::vector<bool> allBut(n, true);
        allBut[i] = false;
        choices.push_back(allBut);
    }
    return choices;
}

using Image = std::map<std::string, std::string>; // name -> content

class Disk
{
public:
    Disk(Model model, std::size_t sector, const Image& start)
        : m_model(model)
        , m_sector(sector)
    {
        for (const auto& [name, content] : start) {
            m_inodes.push_back({content, {}, content});
            m_durable[name] = m_live[name] = static_cast<int>(m_inodes.size()) - 1;
        }
    }

    void apply(const Event& event)
    {
        switch (event.kind) {
        case Event::Created:
            m_inodes.push_back({});
            bind(event.name, static_cast<int>(m_inodes.size()) - 1);
            break;
        case Event::Written: {
            Inode& inode = m_inodes.at(live(event.name));
            std::uint64_t at = event.offset;
            const std::uint64_t end = event.offset + event.bytes.size();
            while (at < end) {
                const std::uint64_t sectorEnd = std::min<std::uint64_t>((at / m_sector + 1) * m_sector, end);
                Piece piece{false, at, event.bytes.substr(at - event.offset, sectorEnd - at)};
                applyPiece(inode.live, piece);
                inode.pending.push_back(std::move(piece));
                at = sectorEnd;
            }
            break;
        }
        case Event::Resized: {
            Inode& inode = m_inodes.at(live(event.name));
            Piece piece{true, event.offset, {}};
            applyPiece(inode.live, piece);
            inode.pending.push_back(piece);
            break;
        }
        case Event::Synced: {
            Inode& inode = m_inodes.at(live(event.name));
            inode.durable = inode.live;
            inode.pending.clear();
            // ext4 commits its journal on every fsync: every name made before is lasting from then on.
            if (m_model == Model::Ext4)
                settleNames();
            break;
        }
        case Event::Removed:
            bind(event.name, -1);
            break;
        case Event::Renamed: {
            const int inode = live(event.name);
            bind(event.name, -1);
            bind(event.other, inode);
            break;
        }
        case Event::FolderSynced:
            settleNames();
            break;
        case Event::Began:
        case Event::Confirmed:
            break;
        }
    }

    // Every state that a power cut now may leave on the disk.
    std::vector<Image> images() const
    {
        std::vector<Image> result;
        for (const std::map<std::string, int>& names : nameChoices()) {
            std::vector<std::pair<std::string, int>> bound;
            for (const auto& [name, inode] : names)
                if (inode >= 0)
                    bound.push_back({name, inode});
            std::vector<Image> partial{Image{}};
            for (const auto& [name, inode] : bound) {
                std::vector<Image> next;
                for (const std::vector<bool>& choice : pieceChoices(m_inodes[inode].pending.size()))
                    for (Image image : partial) {
                        std::string content = m_inodes[inode].durable;
                        for (std::size_t i = 0; i < choice.size(); ++i)
                            if (choice[i])
                                applyPiece(content, m_inodes[inode].pending[i]);
                        image[name] = content;
                        next.push_back(std::move(image));
                    }
                partial = std::move(next);
            }
            result.insert(result.end(), partial.begin(), partial.end());
        }
        return result;
    }

private:
    int live(const std::string& name) const { return m_live.at(name); }

    void bind(const std::string& name, int inode)
    {
        m_live[name] = inode;
        m_pendingNames.push_back({name, inode});
    }

    void settleNames()
    {
        for (const auto& [name, inode] : m_pendingNames)
            m_durable[name] = inode;
        m_pendingNames.clear();
    }

    // Minimal: each name is as its folder was last synced, or as any later step left it, apart from the other
    // names. Ext4: the names' steps reached the disk in order, up to some step.
    std::vector<std::map<std::string, int>> nameChoices() const
    {
        std::vector<std::map<std::string, int>> choices{m_durable};
        if (m_model == Model::Ext4) {
            std::map<std::string, int> names = m_durable;
            for (const auto& [name, inode] : m_pendingNames) {
                names[name] = inode;
                choices.push_back(names);
            }
            return choices;
        }
        std::map<std::string, std::set<int>> options;
        for (const auto& [name, inode] : m_pendingNames)
            options[name].insert(inode);
        for (const auto& [name, inodes] : options) {
            std::vector<std::map<std::string, int>> next;
            for (const auto& names : choices) {
                next.push_back(names);
                for (int inode : inodes) {
                    auto changed = names;
                    changed[name] = inode;
                    next.push_back(std::move(changed));
                }
            }
            choices = std::move(next);
        }
        return choices;
    }

    Model m_model;
    std::size_t m_sector;
    std::vector<Inode> m_inodes;
    std::map<std::string, int> m_durable;
    std::map<std::string, int> m_live;
    std::vector<std::pair<std::string, int>> m_pendingNames;
};

std::vector<std::string> recordsOf(const std::string& bytes)
{
    std::vector<std::string> records;
    for (std::size_t at = headerSize; at + recordSize <= bytes.size(); at += recordSize)
        records.push_back(bytes.substr(at, recordSize));
    return records;
}

struct Figures
{
    int cuts = 0;
    int states = 0;
    int confirmedLost = 0;   // a record of a confirmed add, or one that was there, is missing
    int undone = 0;          // a record holds a version from before a confirmed change
    int mixed = 0;           // a record holds bytes of no whole version
    int halfDone = 0;        // a change of several records reached some of them only
    int unreadable = 0;      // the program could not read the file back
    int tornUnconfirmed = 0; // an add that was never confirmed left a damaged record at the end
};

std::ostream& operator<<(std::ostream& out, const Figures& f)
{
    return out << f.cuts << " cuts, " << f.states << " states: " << f.confirmedLost << " confirmed lost, " << f.undone
               << " undone, " << f.mixed << " mixed, " << f.halfDone << " half done, " << f.unreadable
               << " unreadable, " << f.tornUnconfirmed << " torn unconfirmed adds";
}

const std::string databaseName = "2026.dbx";

class PowerCut : public ::testing::Test
{
protected:
    // Runs the office's morning with the recorder on: adds and changes, among them one of two records that share
    // a key and three changes of one record.
    void SetUp() override
    {
        const std::string path = folder.file(databaseName);
        std::vector<RequestRecord> records;
        for (int i = 0; i < 4; ++i)
            records.push_back(
                makeRecord("DZIECKO" + std::to_string(i), "NOWAK", "2015-01-01", "SP 1", std::to_string(i + 1)));
        records.push_back(makeRecord("BLIZNIAK", "KOWAL", "2014-02-02", "SP 2", "5"));
        records.push_back(makeRecord("BLIZNIAK", "KOWAL", "2014-02-02", "SP 2", "6"));
        writeDatabase(path, "pw", records, "6");
        start[databaseName] = readBytes(path);
        expected.push_back(recordsOf(start[databaseName]));

        RecordingNotices notices;
        const StoreContext ctx{path, notices};
        DatabaseHeader header{};
        std::memcpy(&header, start[databaseName].data(), headerSize);
        Recorder recorder;
        int number = 7;
        auto add = [&](const std::string& firstName) {
            recorder.mark(Event::Began);
            const std::string numberText = std::to_string(number++);
            const auto result =
                addRecord(ctx, header, makeRecord(firstName, "NOWY", "2016-03-03", "SP 3", numberText), numberText);
            ASSERT_EQ(result.outcome, AddOutcome::Added);
            recorder.mark(Event::Confirmed);
            expected.push_back(recordsOf(readBytes(path)));
        };
        int changes = 0;
        auto change = [&](const std::string& firstName, const std::string& lastName, const std::string& birthDate,
                          const std::string& school) {
            const RecordKey key{firstName, lastName, birthDate, school};
            const OpenedRecord found = openRecord(ctx, key, std::nullopt);
            ASSERT_EQ(found.status, OpenStatus::Found);
            const std::optional<RequestRecord> opened = found.record;
            RecordValues values = recordValues(*opened);
            values.remarks = "ZMIANA " + std::to_string(++changes);
            values.decision = "DECYZJA " + std::to_string(changes);
            recorder.mark(Event::Began);
            ASSERT_EQ(changeRecord(ctx, key, *opened, fieldText(opened->number), values, nullptr),
                      ChangeOutcome::Changed);
            recorder.mark(Event::Confirmed);
            expected.push_back(recordsOf(readBytes(path)));
        };
        add("PIERWSZY");
        change("DZIECKO1", "NOWAK", "2015-01-01", "SP 1");
        add("DRUGI");
        change("DZIECKO1", "NOWAK", "2015-01-01", "SP 1");
        change("PIERWSZY", "NOWY", "2016-03-03", "SP 3");
        change("BLIZNIAK", "KOWAL", "2014-02-02", "SP 2");
        change("DZIECKO1", "NOWAK", "2015-01-01", "SP 1");
        add("TRZECI");
        ASSERT_TRUE(notices.notes.empty());
        events = recorder.events;
    }

    // Reads one state back as the program would after the power came back, and counts what is wrong with it.
    void check(const Image& image, int confirmed, bool inFlight, Figures& figures)
    {
        for (const std::string& name : folderEntries(afterCut.path()))
            ::unlink(afterCut.file(name).c_str());
        for (const auto& [name, content] : image)
            writeBytes(afterCut.file(name), content);
        RecordingNotices notices;
        std::vector<std::string> found;
        const Walked walked =
            readAllIndexed(StoreContext{afterCut.file(databaseName), notices},
                           [&](std::uint64_t, const RequestRecord& record) { found.push_back(recordBytes(record)); });
        const bool read = walked == Walked::Whole || walked == Walked::Part;
        ++figures.states;
        if (!read || !image.count(databaseName)) {
            ++figures.unreadable;
            return;
        }
        const auto& before = expected[confirmed];
        const auto& after = inFlight ? expected[confirmed + 1] : before;
        bool someOld = false;
        bool someNew = false;
        for (std::size_t i = 0; i < std::max(found.size(), before.size()); ++i) {
            if (i >= found.size()) {
                ++figures.confirmedLost;
                continue;
            }
            if (i >= before.size()) {
                if (i >= after.size() || found[i] != after[i])
                    ++figures.tornUnconfirmed;
                continue;
            }
            const bool old = found[i] == before[i];
            const bool fresh = i < after.size() && found[i] == after[i];
            someOld = someOld || (old && !fresh);
            someNew = someNew || (fresh && !old);
            if (old || fresh)
                continue;
            bool earlier = false;
            for (int j = 0; j < confirmed; ++j)
                earlier = earlier || (i < expected[j].size() && found[i] == expected[j][i]);
            ++(earlier ? figures.undone : figures.mixed);
        }
        if (someOld && someNew)
            ++figures.halfDone;
    }

    Figures cutEverywhere(Model model, std::size_t sector)
    {
        Disk disk(model, sector, start);
        Figures figures;
        int confirmed = 0;
        bool inFlight = false;
        auto cut = [&] {
            ++figures.cuts;
            for (const Image& image : disk.images())
                check(image, confirmed, inFlight, figures);
        };
        cut();
        for (const Event& event : events) {
            if (event.kind == Event::Began)
                inFlight = true;
            else if (event.kind == Event::Confirmed) {
                inFlight = false;
                ++confirmed;
            } else {
                disk.apply(event);
                cut();
            }
        }
        return figures;
    }

    TempDir folder;
    TempDir afterCut;
    Image start;
    std::vector<Event> events;
    // The records after every confirmed operation; the first is the file before the morning.
    std::vector<std::vector<std::string>> expected;
};

TEST_F(PowerCut, NothingConfirmedIsLostOrUndoneAndNoRecordIsMixedOnAnyDisk)
{
    ASSERT_EQ(expected.size(), 9u);
    const struct
    {
        Model model;
        std::size_t sector;
        const char* name;
    } disks[] = {{Model::Minimal, 4096, "minimal, 4 KiB sectors"},
                 {Model::Minimal, 512, "minimal, 512-byte sectors"},
                 {Model::Ext4, 4096, "ext4, 4 KiB sectors"},
                 {Model::Ext4, 512, "ext4, 512-byte sectors"}};
    for (const auto& disk : disks) {
        const Figures f = cutEverywhere(disk.model, disk.sector);
        std::cout << disk.name << ": " << f << "\n";
        EXPECT_GT(f.states, f.cuts) << disk.name;
        EXPECT_EQ(f.confirmedLost, 0) << disk.name;
        EXPECT_EQ(f.undone, 0) << disk.name;
        EXPECT_EQ(f.mixed, 0) << disk.name;
        EXPECT_EQ(f.halfDone, 0) << disk.name;
        EXPECT_EQ(f.unreadable, 0) << disk.name;
    }
}

} // namespace
