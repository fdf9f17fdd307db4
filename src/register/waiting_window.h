// The window "Czekające na decyzję": the applications without a decision, oldest received first, with the days
// each has waited, those past the office's time limit marked in dark red and in a column of their own (so that the
// mark prints). It prints, makes a PDF and exports CSV as the list does; a row opens its application.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <cstdint>
#include <optional>

#include "platform/date_picker.h"
#include "session/waiting_decisions.h"
#include "storage/record_store.h"

class PageContext;

namespace platform {
class ReportView;
}

class WaitingModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    WaitingModel(const session::Waiting& waiting, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const session::Waiting& m_waiting;
    session::WaitingList m_rows;
    QStringList m_headers;
    // The columns of the waiting view's own before the list's.
    int m_leading;
    platform::DateTexts m_dates;
};

class WaitingWindow : public QDialog
{
    Q_OBJECT
public:
    WaitingWindow(PageContext& context, session::Waiting waiting, QWidget* parent);

    // Reads the open database's waiting applications and opens the window over parent; none for a guest (told
    // why) or when nothing could be read (storage's warnings said why).
    static WaitingWindow* showFor(PageContext& context, QWidget* parent);

    const session::Waiting& waiting() const { return m_waiting; }

signals:
    // The application of a row is to be opened on the show/change page (the window has closed).
    void openRequested(const baza::RecordKey& key, std::optional<std::uint64_t> position);

private:
    void printClicked();
    void pdfClicked();
    void csvClicked();
    void openCurrentRow();
    // Says why a list of part of the file does not go out; true then.
    bool refusedAsPartial(const QString& notDone);
    QString suggestedName(const char* suffix) const;

    PageContext& m_context;
    session::Waiting m_waiting;
    session::WaitingList m_rows;
    WaitingModel* m_model;
    platform::ReportView* m_view;
};
