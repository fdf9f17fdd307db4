// The first start's question: where the register's data lives. Proposes ~/Korvel/data (or the folder given), takes
// a folder typed or chosen in Qt's folder dialog, makes it if it is missing and remembers it.
#pragma once

#include <QDialog>
#include <string>

#include "startup/data_folder.h"

class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class DataFolderWindow : public QDialog
{
    Q_OBJECT
public:
    DataFolderWindow(platform::Dialogs& dialogs, DataFolderSettings& settings, const std::string& proposed,
                     const std::string& home);

    // The folder taken, once the window was accepted.
    const DataFolder& chosen() const { return m_chosen; }

private:
    void browse();
    void takeFolder();

    platform::Dialogs& m_dialogs;
    DataFolderSettings& m_settings;
    std::string m_home;
    DataFolder m_chosen;
    QLineEdit* m_folder;
    QPushButton* m_browse;
    QPushButton* m_accept;
    QPushButton* m_close;
};
