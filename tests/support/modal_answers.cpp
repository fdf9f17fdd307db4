/*
 * Polls for the active modal window with a timer and runs an answer on it. A test calls these
 * functions before the step that opens the window, since that step may not return until the window
 * closes. The timer ticks in whatever event loop runs at that time, the window's own included.
 */
#include "support/modal_answers.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace testing_support {

void whenModalShows(const char* className, std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    // Captured by value, because the function has returned long before the first tick.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* window = QApplication::activeModalWidget();
        // A modal window of another class is left alone and the polling goes on, until the right
        // one shows or the time is up.
        if (window && window->isVisible() && window->inherits(className)) {
            // Stopped before answer runs: an answer may spin the event loop itself, and another
            // tick would then answer the same window twice. deleteLater is used because this code
            // runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            answer(window);
        } else if (started->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no " << className << " came up";
        }
    });
    timer->start(20);
}

void whenLockWaitShows(QString* shownText, std::function<void()> answer)
{
    whenShown<QProgressDialog>([shownText, answer](QProgressDialog* window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("LockWait"));
        if (shownText)
            *shownText = window->labelText();
        // With an answer given, no button is pressed; the wait has to end through what the answer
        // does.
        if (answer) {
            answer();
            return;
        }
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Anuluj"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

void answerFileDialog(const QString& path)
{
    whenShown<QFileDialog>([path](QFileDialog* dialog) {
        if (path.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // The name is set, not typed: typing opens the box's completion list, which takes the Enter.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        // The button is found by its role and not its text, so this works whatever the accepting
        // button is called.
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace testing_support
