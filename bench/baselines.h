// The floors of the handlers: the least work that gives their result, with every buffer allocated once, so that
// a floor measures reading and sorting, not page faults.
#pragma once

#include <QCollator>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/field_table.h"
#include "storage/records.h"

namespace bench {

// Reads a whole file with one read; for setting files up, not timed.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& bytes);

class Floors
{
public:
    Floors();

    // Reads the records in chunks of 512 into the one buffer, handing each to the handler with its position.
    template <typename Handle> void walk(const std::string& path, Handle&& handle);

    // Every record read, its status looked at: the walk that any count over the file makes.
    std::size_t read(const std::string& path);
    // The surname compared in every record: what "Szukaj" with one surname cannot do without.
    std::size_t search(const std::string& path, const std::string& plainSurname);
    // Read, keep the five shown fields' bytes of every record, rank the first names (one collation key per
    // distinct name) and order the rows by rank: the list filled from the file.
    std::size_t compactRefill(const std::string& path);
    // The duplicate walk, the record appended at the end with its sync, and the list filled again.
    std::size_t add(const std::string& path, const baza::RequestRecord& record);
    // The school list read, unscrambled and sorted once, on top of the list filled.
    std::size_t login(const std::string& databasePath, const std::string& schoolListPath);
    // One record read at a known position.
    baza::RequestRecord readOne(const std::string& path, std::uint64_t index);

private:
    struct Row
    {
        std::uint32_t position;
        std::uint32_t name;
        baza::FieldText<baza::Field::LastName> lastName;
        baza::FieldText<baza::Field::BirthDate> birthDate;
        baza::FieldText<baza::Field::School> school;
        baza::FieldText<baza::Field::Number> number;
    };

    std::uint32_t nameId(const baza::FieldText<baza::Field::FirstName>& name);

    QCollator m_collator;
    std::vector<baza::RequestRecord> m_chunk;
    std::vector<Row> m_rows;
    std::vector<std::uint32_t> m_order;
    std::deque<std::string> m_names;
    std::unordered_map<std::string_view, std::uint32_t> m_nameIds;
};

} // namespace bench
