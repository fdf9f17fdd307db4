// The window of a long wait for another PC: shown once an operation has waited a second for the database, it says
// which file is in use and waits until the file is free or the clerk presses "Anuluj".
#pragma once

#include <QProgressDialog>
#include <memory>

#include "storage/file.h"

class LockWaitWindow final : public baza::LockWait
{
public:
    // How long a wait goes on before the window shows.
    static constexpr std::chrono::milliseconds shownAfter{1000};

    explicit LockWaitWindow(QWidget* parent);
    ~LockWaitWindow() override;
    LockWaitWindow(const LockWaitWindow&) = delete;
    LockWaitWindow& operator=(const LockWaitWindow&) = delete;

    bool keepWaiting(const std::string& path, std::chrono::milliseconds waited) override;
    void waitEnded() override;

private:
    QWidget* m_parent;
    std::unique_ptr<QProgressDialog> m_window;
};
