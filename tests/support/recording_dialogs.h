// A dialogs double that keeps every box, in order, and answers questions from a script.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "platform/dialogs.h"

namespace testing_support {

struct Box
{
    QString kind; // "information", "warning", "error" or "question"
    QString text;
    bool operator==(const Box&) const = default;
};

class RecordingDialogs : public platform::Dialogs
{
public:
    void information(const QString& text) override { record("information", text); }
    void warning(const QString& text) override { record("warning", text); }
    void error(const QString& text) override { record("error", text); }
    bool question(const QString& text) override;

    // Queues the answers of the next questions; a question without a queued answer fails the test.
    void answer(bool yes) { m_answers.push_back(yes); }
    // Runs after a box is recorded, while the caller still waits on it (as the user would see it).
    void onBox(std::function<void(const Box&)> hook) { m_hook = std::move(hook); }

    QStringList texts() const;
    void clear() { boxes.clear(); }

    std::vector<Box> boxes;

private:
    void record(const char* kind, const QString& text);

    std::deque<bool> m_answers;
    std::function<void(const Box&)> m_hook;
};

} // namespace testing_support
