// Every message box of the program goes through this interface; tests use a recording double.
#pragma once

#include <QString>

class QWidget;

namespace platform {

class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    virtual void error(const QString& text) = 0;
    // A Yes/No question: true only for Yes; closing the box counts as No.
    virtual bool question(const QString& text) = 0;
};

// Modal QMessageBox boxes with Polish buttons, over the window that is active when they are shown.
class MessageBoxDialogs : public Dialogs
{
public:
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool question(const QString& text) override;
};

} // namespace platform
