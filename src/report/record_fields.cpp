/*
 * Pairs captions and texts by array index alone, so a field added or moved must change place in
 * both lists and in forEachStoredField. Index 9, for example, is the number in each.
 */
#include "report/record_fields.h"

namespace report {

const std::array<QString, fieldCount>& fieldCaptions()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const std::array<QString, fieldCount> captions = {
        QStringLiteral("Imię"),           QStringLiteral("Nazwisko"), QStringLiteral("Wnioskodawca"),
        QStringLiteral("Data urodzenia"), QStringLiteral("Szkoła"),   QStringLiteral("Klasa"),
        QStringLiteral("Data wpływu"),    QStringLiteral("Decyzja"),  QStringLiteral("Powód badania"),
        QStringLiteral("Nr wniosku"),     QStringLiteral("Stan"),     QStringLiteral("Rejonizacja"),
        QStringLiteral("Załączniki"),     QStringLiteral("Uwagi")};
    return captions;
}

std::array<std::string, fieldCount> fieldTexts(const baza::RequestRecord& record)
{
    return fieldTexts(baza::recordValues(record), baza::fieldText(record.number));
}

std::array<std::string, fieldCount> fieldTexts(const baza::RecordValues& v, const std::string& number)
{
    // Too few entries would still compile, leaving the last texts empty.
    return {v.firstName, v.lastName,   v.applicant, v.birthDate, v.school,   v.schoolClass, v.receivedDate,
            v.decision,  v.examReason, number,      v.status,    v.district, v.attachments, v.remarks};
}

} // namespace report
