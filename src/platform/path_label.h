// A label for a file's path in a strip too narrow for it: the middle gives way ("/home/…/dane/2026.dbx"), so the
// file's own name stays in sight; the whole path is its text, its tooltip and what a screen reader reads.
#pragma once

#include <QLabel>

namespace platform {

class PathLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PathLabel(QWidget* parent = nullptr);

    // The text as it is drawn in the label's width now.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace platform
