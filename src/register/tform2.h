// The form-error window: one line per failed check of a form the user tried to save.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TForm2 : public QDialog
{
    Q_OBJECT
public:
    TForm2(QWidget* registerWindow, QWidget* parent = nullptr);

    void addFormError(const QString& line);
    // Shows the lines added since the window was last closed; not modal, but the register window is disabled.
    void showFormErrors();
    QStringList lines() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (the button, the close icon, Escape) ends here.
    void hideEvent(QHideEvent* event) override;

private:
    void BitBtn1Click();

    QWidget* m_registerWindow;
    QPlainTextEdit* m_memo;
    QPushButton* m_close;
};
