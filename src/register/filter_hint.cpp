/*
 * Shows a small label under a box and keeps the box's accessible description in step with what it
 * takes. A box has one FilterHint, remembered in a property of the box, so messages about its
 * limit, filter or search replace one another in the same label. The bind functions connect the
 * box's signals to that label, and eventFilter hides it once the box loses the focus or is hidden.
 */
#include "register/filter_hint.h"

#include <QEvent>

#include "platform/controls.h"

namespace {

const char* const hintProperty = "korvelHint";
// The line of the filter bound to a box, for its description.
const char* const filterProperty = "korvelFilterLine";

} // namespace

FilterHint* FilterHint::of(QWidget* box)
{
    // A box asked for the first time has no such property; the value is then null, the cast fails
    // and a hint is made.
    if (auto* hint = qobject_cast<FilterHint*>(box->property(hintProperty).value<QObject*>()))
        return hint;
    auto* hint = new FilterHint(box);
    box->setProperty(hintProperty, QVariant::fromValue<QObject*>(hint));
    return hint;
}

FilterHint::FilterHint(QWidget* box)
    : QLabel(box)
    , m_box(box)
{
    setObjectName(box->objectName() + QStringLiteral("Hint"));
    setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #a0a0a0;"
                                 " padding: 1px 4px; }"));
    hide();
    box->installEventFilter(this);
}

void FilterHint::showBesideBox(const QString& text)
{
    setText(text);
    // Above the other controls of the window, just under the box, so it covers none of the box's text.
    QWidget* window = m_box->window();
    // The hint starts as a child of the box and moves to the window on first use. setParent hides
    // a widget, so show has to come after it.
    if (parentWidget() != window)
        setParent(window);
    // The size must fit the new text before width() is used to place the hint.
    adjustSize();
    QPoint at = m_box->mapTo(window, QPoint(0, m_box->height() + 1));
    // Keeps the right edge inside the window: in a window 400 wide, a hint of 150 under a box at
    // 300 moves to 250. A hint wider than the window starts at 0.
    at.setX(std::min(at.x(), std::max(0, window->width() - width())));
    move(at);
    raise();
    show();
}

bool FilterHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
        hide();
    return QLabel::eventFilter(watched, event);
}

QString limitHint(int limit, bool lineBreaksCountTwice)
{
    // 2, 3 and 4 (but not 12 to 14) take "znaki", 1 takes "znak", the rest "znaków".
    const int ones = limit % 10;
    const int tens = limit % 100 / 10;
    // So 22 takes "znaki", 12 and 112 take "znaków" because their tens digit is 1, and 21 takes
    // "znaków" too.
    const char* noun = limit == 1 ? "znak" : (ones >= 2 && ones <= 4 && tens != 1) ? "znaki" : "znaków";
    QString text = QStringLiteral("Najwyżej %1 %2").arg(limit).arg(QString::fromUtf8(noun));
    if (lineBreaksCountTwice)
        text += QStringLiteral(" (nowy wiersz liczy się za dwa)");
    return text;
}

void describeLimits(QWidget* box)
{
    QString text;
    if (const auto* edit = qobject_cast<platform::EditBox*>(box)) {
        text = limitHint(edit->maxLength());
        if (edit->upperCase())
            text += QStringLiteral(", wielkie litery");
    } else if (const auto* memo = qobject_cast<platform::MemoBox*>(box)) {
        text = limitHint(memo->maxStored(), true);
    }
    // The filter's line is kept on the box, so describing the limits again does not lose it,
    // whichever binding came first.
    const QString filter = box->property(filterProperty).toString();
    if (!filter.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(". ")) + filter;
    box->setAccessibleDescription(text);
}

void describeFilter(QWidget* box, const QString& filterLine)
{
    box->setProperty(filterProperty, filterLine);
    describeLimits(box);
}

void bindLimitHint(platform::EditBox* box)
{
    describeLimits(box);
    FilterHint* hint = FilterHint::of(box);
    // The limit is read when the signal arrives, so a limit changed after the binding is shown
    // correctly.
    QObject::connect(box, &platform::EditBox::limitReached, hint,
                     [box, hint] { hint->showBesideBox(limitHint(box->maxLength())); });
    // A key the box took ends the hint; a filter that drops it shows its own line again.
    QObject::connect(box, &QLineEdit::textEdited, hint, &QWidget::hide);
}

void bindLimitHint(platform::MemoBox* box)
{
    describeLimits(box);
    FilterHint* hint = FilterHint::of(box);
    // One signal serves both cases: a cut text shows the limit, and an edit that fitted removes
    // it.
    QObject::connect(box, &platform::MemoBox::edited, hint, [box, hint](bool cut) {
        if (cut)
            hint->showBesideBox(limitHint(box->maxStored(), true));
        else
            hint->hide();
    });
}

void bindSchoolSearchHint(platform::ChoiceBox* box)
{
    FilterHint* hint = FilterHint::of(box);
    QObject::connect(box, &platform::ChoiceBox::searchChanged, hint, [hint](const QString& sought, bool found) {
        // An empty search text means that the search has ended.
        if (sought.isEmpty())
            hint->hide();
        else if (found)
            hint->showBesideBox(QStringLiteral("Szukane: „%1”").arg(sought));
        else
            hint->showBesideBox(QStringLiteral("Żadna szkoła nie zawiera „%1”").arg(sought));
    });
}
