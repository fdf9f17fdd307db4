/*
 * Stores each box, then takes the reply to a question from the front of a queue.
 */
#include "support/recording_dialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

void RecordingDialogs::record(const char* kind, const QString& text)
{
    boxes.push_back(Box{QString::fromLatin1(kind), text});
    if (m_hook)
        m_hook(boxes.back());
}

bool RecordingDialogs::question(const QString& text)
{
    // Recorded before the queue is looked at, so the hook can still queue the answer to this very
    // question.
    record("question", text);
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool yes = m_answers.front();
    m_answers.pop_front();
    return yes;
}

QStringList RecordingDialogs::texts() const
{
    QStringList result;
    for (const Box& box : boxes)
        result.append(box.text);
    return result;
}

} // namespace testing_support
