#include "platform/access.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QShortcut>

namespace platform {

QString spokenCaption(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" stands for one ampersand, a single one marks the next letter.
        if (caption[i] == QLatin1Char('&') && ++i >= caption.size())
            break;
        text.append(caption[i]);
    }
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

QString withMnemonic(const QString& caption, QChar letter)
{
    const qsizetype at = caption.indexOf(letter, 0, Qt::CaseInsensitive);
    if (at < 0)
        return caption;
    return caption.left(at) + QLatin1Char('&') + caption.mid(at);
}

QString withKey(const QString& what, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(what, key.toString(QKeySequence::PortableText));
}

QShortcut* bindKey(QAbstractButton* button, const QKeySequence& key, const QString& what)
{
    // The shortcut lives with the button: it works only while the button is shown and enabled, so a key of a page
    // that is not shown does nothing.
    auto* shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
    button->setToolTip(withKey(what.isEmpty() ? spokenCaption(button->text()) : what, key));
    return shortcut;
}

void nameAfterLabels(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (!control)
            continue;
        // The label too: a drop-down is named by its value and read with the label that it is labelled by.
        if (label->accessibleName().isEmpty())
            label->setAccessibleName(spokenCaption(label->text()));
        if (control->accessibleName().isEmpty())
            control->setAccessibleName(spokenCaption(label->text()));
    }
}

void announce(QWidget* widget, const QString& name, const QString& text)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(text);
    QAccessibleEvent alert(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

} // namespace platform
