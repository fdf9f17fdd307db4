#include "session/walk_warnings.h"

#include <QStringList>
#include <algorithm>

namespace session {

QString WalkOutcome::why() const
{
    QString text = QStringLiteral("nie udało się odczytać całej bazy");
    if (!storageText.isEmpty())
        text += QStringLiteral(" (%1)").arg(storageText);
    return text;
}

WalkWarnings::WalkWarnings(baza::StorageNotices& shown, Mode mode)
    : m_shown(shown)
    , m_mode(mode)
{
}

void WalkWarnings::warning(const std::string& text)
{
    m_texts.push_back(text);
    if (m_mode == Mode::Show)
        m_shown.warning(text);
}

void WalkWarnings::showBusy()
{
    m_shown.showBusy();
}

void WalkWarnings::hideBusy()
{
    m_shown.hideBusy();
}

baza::StoreContext WalkWarnings::watching(const baza::StoreContext& store)
{
    m_wait = store.wait;
    return {store.path, *this, store.faults, store.locking, store.lockTimeoutMs, m_wait ? this : nullptr};
}

bool WalkWarnings::keepWaiting(const std::string& path, std::chrono::milliseconds waited)
{
    const bool keep = m_wait->keepWaiting(path, waited);
    m_cancelled = m_cancelled || !keep;
    return keep;
}

void WalkWarnings::waitEnded()
{
    m_wait->waitEnded();
}

WalkOutcome WalkWarnings::outcome(bool walked) const
{
    WalkOutcome result;
    // A warning means a record was missed, also when the walk went on to the end; a walk that returns false missed
    // some too, also when storage raised an error instead of warning.
    if (walked && m_texts.empty())
        return result;
    if (m_cancelled) {
        result.read = WalkOutcome::Read::Nothing;
        result.cancelled = true;
        return result;
    }
    // Refusals of the whole walk: another PC held the file, or a change cut short could not be completed first.
    const bool busy = std::any_of(m_texts.begin(), m_texts.end(), [](const std::string& text) {
        return text == baza::warningBusy || text == baza::warningBeingChanged ||
               text.rfind(baza::warningUnfinishedChange, 0) == 0;
    });
    result.read = busy ? WalkOutcome::Read::Nothing : WalkOutcome::Read::Part;
    QStringList texts;
    for (const std::string& text : m_texts)
        texts.append(QString::fromStdString(text).trimmed());
    result.storageText = texts.join(QLatin1Char(' '));
    return result;
}

} // namespace session
