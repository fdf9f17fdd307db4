// What the start-up window tests share: the login window's controls and the boxes shown, readable in failures.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "startup/tform3.h"
#include "startup/tform4.h"
#include "support/recording_dialogs.h"
#include "support/typing.h"

namespace startup_tests {

template <typename T>
T* control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << window.objectName().toStdString() << " has no " << name;
    return found;
}

// "kind: text" per box, in the order shown.
inline std::vector<std::string> shown(const testing_support::RecordingDialogs& dialogs)
{
    std::vector<std::string> result;
    for (const auto& box : dialogs.boxes)
        result.push_back((box.kind + QStringLiteral(": ") + box.text).toStdString());
    return result;
}

inline std::string box(const char* kind, const QString& text)
{
    return (QString::fromLatin1(kind) + QStringLiteral(": ") + text).toStdString();
}

// Replaces the password box's text as the user would, by selecting all and typing.
inline void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    testing_support::typeText(edit, text);
}

inline void logIn(TForm3& login, const QString& password)
{
    typeInto(control<QLineEdit>(login, "Edit1"), password);
    QTest::mouseClick(control<QPushButton>(login, "Button1"), Qt::LeftButton);
}

} // namespace startup_tests
