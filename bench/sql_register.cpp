/*
 * Copies the records of a database file into a fresh SQLite table and answers lookups from it. The
 * constructor does the slow work once: it loads the rows in one transaction, builds the indexes
 * and prepares four statements. Each lookup then binds its values, steps and resets its statement,
 * so the statements are shared state and must be reset before they are bound again. Values are
 * stored and searched as blobs, which makes a match an exact comparison of bytes.
 */
#include "sql_register.h"

#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

#include "baselines.h"
#include "storage/field_table.h"

namespace bench {

namespace {

// Call it straight after the SQLite call it judges, since sqlite3_errmsg describes the most recent
// call on the connection.
void check(sqlite3* db, int result, const char* what)
{
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW)
        throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db));
}

// The caller owns the statement and must finalize it. The persistent flag tells SQLite that it
// will be kept and reused.
sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), sql);
    return statement;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so value may be a temporary. In SQLite a blob
// never equals a text, so stored and searched values must both be bound here.
void bindText(sqlite3_stmt* statement, int index, const std::string& value)
{
    sqlite3_bind_blob(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

} // namespace

SqlRegister::SqlRegister(const std::string& recordsPath, const std::string& sqlPath)
{
    ::unlink(sqlPath.c_str());
    if (sqlite3_open(sqlPath.c_str(), &m_db) != SQLITE_OK)
        throw std::runtime_error("sqlite open " + sqlPath);
    // The closing BEGIN keeps the inserts in one transaction until the COMMIT below; otherwise
    // each row would be committed on its own.
    check(m_db,
          sqlite3_exec(m_db,
                       "CREATE TABLE wnioski (imie BLOB, nazwisko BLOB, wnioskodawca BLOB, data_urodzenia BLOB, "
                       "szkola BLOB, klasa BLOB, data_wplywu BLOB, powod BLOB, decyzja BLOB, numer BLOB, status BLOB, "
                       "rejon BLOB, zalaczniki BLOB, uwagi BLOB); BEGIN",
                       nullptr, nullptr, nullptr),
          "create");
    // The 14 placeholders match the 14 columns, and forEachField must visit the fields in that
    // same order.
    sqlite3_stmt* insert = prepare(m_db, "INSERT INTO wnioski VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const std::string file = readWholeFile(recordsPath);
    // A partial record at the end is left out, and a file with only a header gives an empty table.
    for (std::size_t offset = baza::headerSize; offset + sizeof(baza::RequestRecord) <= file.size();
         offset += sizeof(baza::RequestRecord)) {
        // Copied out because the offset need not suit the record's alignment.
        baza::RequestRecord r;
        std::memcpy(&r, file.data() + offset, sizeof r);
        int column = 1;
        baza::forEachField(r,
                           [&](baza::Field, const auto& text) { bindText(insert, column++, baza::fieldText(text)); });
        check(m_db, sqlite3_step(insert), "insert");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Indexing after the load builds each index once instead of updating it per row. ANALYZE gives
    // the query planner its figures.
    check(m_db,
          sqlite3_exec(m_db,
                       "COMMIT; CREATE INDEX po_nazwisku ON wnioski(nazwisko); CREATE INDEX po_numerze ON "
                       "wnioski(numer); CREATE INDEX po_kluczu ON wnioski(imie, nazwisko, data_urodzenia, szkola); "
                       "ANALYZE",
                       nullptr, nullptr, nullptr),
          "index");
    // These six columns match the fixed count of 6 in rows().
    const char* const shown = "SELECT imie, nazwisko, data_urodzenia, szkola, numer, status FROM wnioski WHERE ";
    m_bySurname = prepare(m_db, (std::string(shown) + "nazwisko = ?").c_str());
    m_byNumber = prepare(m_db, (std::string(shown) + "numer = ?").c_str());
    m_byKey = prepare(m_db, "SELECT 1 FROM wnioski WHERE imie = ? AND nazwisko = ? AND data_urodzenia = ? AND szkola "
                            "= ? LIMIT 1");
    m_numberTaken = prepare(m_db, "SELECT 1 FROM wnioski WHERE numer = ? LIMIT 1");
}

SqlRegister::~SqlRegister()
{
    // Statements go first, as sqlite3_close refuses to close a connection that still has some.
    for (sqlite3_stmt* statement : {m_bySurname, m_byNumber, m_byKey, m_numberTaken})
        sqlite3_finalize(statement);
    sqlite3_close(m_db);
}

// Reads the length and pointer of each column as a list would. They feed bytes, which decides the
// result, so the reads are not idle work: six filled fields of 40 bytes in total add 46.
std::size_t SqlRegister::rows(sqlite3_stmt* statement, const std::string& value)
{
    bindText(statement, 1, value);
    std::size_t found = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++found;
        for (int column = 0; column < 6; ++column)
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) +
                     (sqlite3_column_blob(statement, column) != nullptr);
    }
    sqlite3_reset(statement);
    return bytes ? found : 0;
}

std::size_t SqlRegister::searchSurname(const std::string& storedSurname)
{
    return rows(m_bySurname, storedSurname);
}

std::size_t SqlRegister::searchNumber(const std::string& storedNumber)
{
    return rows(m_byNumber, storedNumber);
}

// Asks for the key first and for the number only when the key is free. Each statement is reset
// before returning, because LIMIT 1 leaves it standing on its row.
bool SqlRegister::duplicate(const baza::RequestRecord& record)
{
    bindText(m_byKey, 1, baza::fieldText(record.firstName));
    bindText(m_byKey, 2, baza::fieldText(record.lastName));
    bindText(m_byKey, 3, baza::fieldText(record.birthDate));
    bindText(m_byKey, 4, baza::fieldText(record.school));
    const bool keyTaken = sqlite3_step(m_byKey) == SQLITE_ROW;
    sqlite3_reset(m_byKey);
    if (keyTaken)
        return true;
    bindText(m_numberTaken, 1, baza::fieldText(record.number));
    const bool numberTaken = sqlite3_step(m_numberTaken) == SQLITE_ROW;
    sqlite3_reset(m_numberTaken);
    return numberTaken;
}

} // namespace bench
