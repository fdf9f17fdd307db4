/*
 * Corrects text in place and never refuses it: validate returns Acceptable whatever came in. Each
 * result is remembered in m_accepted, and changedPart compares the next input with it to find the
 * edited span, the one place where control characters are dropped.
 */
#include "platform/stored_text_validator.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace platform {

namespace {

// The part of input that differs from before: [first, last).
std::pair<qsizetype, qsizetype> changedPart(const QString& before, const QString& input)
{
    qsizetype first = 0;
    const qsizetype shorter = std::min(before.size(), input.size());
    while (first < shorter && before[first] == input[first])
        ++first;
    qsizetype fromEnd = 0;
    // The limit keeps the common end from overlapping the common start: "aa" grown to "aaa" gives
    // first 2, fromEnd 0 and the span [2, 3).
    while (fromEnd < shorter - first && before[before.size() - 1 - fromEnd] == input[input.size() - 1 - fromEnd])
        ++fromEnd;
    return {first, input.size() - fromEnd};
}

} // namespace

StoredTextValidator::StoredTextValidator(bool upperCase, QObject* parent)
    : QValidator(parent)
    , m_upperCase(upperCase)
{
}

QValidator::State StoredTextValidator::validate(QString& input, int& pos) const
{
    const auto [first, last] = changedPart(m_accepted, input);
    QString result;
    result.reserve(input.size());
    int newPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        QChar c = input[i];
        if (m_upperCase)
            c = c.toUpper();
        const bool control = c.unicode() < 32 && i >= first && i < last;
        if (!control && isStorable(c))
            result.append(c);
        else if (i < pos)
            --newPos;
    }
    input = result;
    m_accepted = result;
    pos = std::clamp(newPos, 0, static_cast<int>(result.size()));
    return Acceptable;
}

} // namespace platform
