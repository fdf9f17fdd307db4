// Answering the modal windows that Qt opens itself (file dialogs, print preview, progress) as a user does, once
// they show. Each answer waits for its window while the code under test runs its own event loop.
#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>

namespace testing_support {

// Calls answer once a window of type T is the active modal window; fails the test when none comes in 20 s.
void whenModalShows(const char* className, std::function<void(QWidget*)> answer);

template <typename T> void whenShown(std::function<void(T*)> answer)
{
    whenModalShows(T::staticMetaObject.className(), [answer](QWidget* window) { answer(static_cast<T*>(window)); });
}

// Answers the window of a long wait for another PC once it shows: its text goes to shownText, then answer runs
// (the other PC lets go of the file, say); without one, "Anuluj" is pressed.
void whenLockWaitShows(QString* shownText, std::function<void()> answer = {});

// Puts path into the next file dialog's name box and accepts it, as "Zapisz" does; an empty path presses Escape.
void answerFileDialog(const QString& path);

} // namespace testing_support
