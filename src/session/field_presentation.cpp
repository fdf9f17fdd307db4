#include "session/field_presentation.h"

#include "platform/report_model.h"

namespace session {

namespace {

// Each column of the list shows one field, and a row of the list has a text for each column.
constexpr bool everyColumnOnce()
{
    for (int column = 0; column < listColumnCount; ++column) {
        int shown = 0;
        for (const FieldPresentation& field : presentedFields)
            shown += field.listColumn == column ? 1 : 0;
        if (shown != 1)
            return false;
    }
    return true;
}
static_assert(everyColumnOnce());
static_assert(listColumnCount == std::tuple_size_v<platform::ReportRow>);

} // namespace

QString fieldLabel(baza::Field field)
{
    return QString::fromUtf8(presentationOf(field).label);
}

QString searchLabel(baza::Field field)
{
    return QString::fromUtf8(presentationOf(field).searchLabel);
}

QStringList listCaptions()
{
    QStringList captions;
    for (const baza::Field field : listedFields)
        captions.append(QString::fromUtf8(presentationOf(field).listCaption));
    return captions;
}

} // namespace session
