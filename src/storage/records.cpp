#include "records.h"

namespace baza {

RequestRecord buildRecord(const RecordValues& values, std::string_view numberText)
{
    RequestRecord record;
    storeField(record.firstName, values.firstName);
    storeField(record.lastName, values.lastName);
    storeField(record.applicant, values.applicant);
    storeField(record.birthDate, values.birthDate);
    storeField(record.school, values.school);
    storeField(record.schoolClass, values.schoolClass);
    storeField(record.receivedDate, values.receivedDate);
    storeField(record.examReason, values.examReason);
    storeField(record.decision, values.decision);
    storeField(record.number, numberText);
    storeField(record.status, values.status);
    storeField(record.district, values.district);
    storeField(record.attachments, values.attachments);
    storeField(record.remarks, values.remarks);
    return record;
}

RecordValues recordValues(const RequestRecord& record)
{
    return {fieldText(record.firstName),    fieldText(record.lastName),   fieldText(record.applicant),
            fieldText(record.birthDate),    fieldText(record.school),     fieldText(record.schoolClass),
            fieldText(record.receivedDate), fieldText(record.examReason), fieldText(record.decision),
            fieldText(record.status),       fieldText(record.district),   fieldText(record.attachments),
            fieldText(record.remarks)};
}

} // namespace baza
