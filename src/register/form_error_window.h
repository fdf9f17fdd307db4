// The form-error window: one line per failed check of a form the user tried to save.
#pragma once

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

class FormErrorWindow : public QDialog
{
    Q_OBJECT
public:
    FormErrorWindow(QWidget* registerWindow, QWidget* parent = nullptr);

    void addFormError(const QString& line);
    // Shows the lines added since the window was last closed; not modal, but the register window is disabled.
    // When it closes, focusAfter (the first field to correct) takes the keyboard.
    void showFormErrors(QWidget* focusAfter = nullptr);
    QStringList lines() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (the button, the close icon, Escape) ends here; minimizing, which also hides the
    // window, does not close it.
    void hideEvent(QHideEvent* event) override;

private:
    void acknowledge();

    QWidget* m_registerWindow;
    QPlainTextEdit* m_memo;
    QPushButton* m_close;
    QPointer<QWidget> m_focusAfter;
};
