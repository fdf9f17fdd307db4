// The contender of the indexed lookups: the same records in an embedded SQL database (SQLite), one table with
// every stored field and indexes by surname, by number and by the duplicate key, asked through prepared
// statements on one open connection, as a program built on it would ask.
#pragma once

#include <string>

#include "storage/records.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class SqlRegister
{
public:
    // Builds the SQL database at sqlPath from every record of the database file at recordsPath.
    SqlRegister(const std::string& recordsPath, const std::string& sqlPath);
    ~SqlRegister();
    SqlRegister(const SqlRegister&) = delete;
    SqlRegister& operator=(const SqlRegister&) = delete;

    // The rows with a surname (or a number), as stored, with the six fields the list shows read out of each.
    std::size_t searchSurname(const std::string& storedSurname);
    std::size_t searchNumber(const std::string& storedNumber);
    // Whether a record holds the key or the number.
    bool duplicate(const baza::RequestRecord& record);

private:
    std::size_t rows(sqlite3_stmt* statement, const std::string& value);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_bySurname = nullptr;
    sqlite3_stmt* m_byNumber = nullptr;
    sqlite3_stmt* m_byKey = nullptr;
    sqlite3_stmt* m_numberTaken = nullptr;
};

} // namespace bench
