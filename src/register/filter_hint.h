// A short line beside a filtered box that says which characters it takes; not a box that has to be closed.
#pragma once

#include <QLabel>

class QLineEdit;

class FilterHint : public QLabel
{
    Q_OBJECT
public:
    // Named after the box with "Hint" appended, a child of the box's window once shown.
    FilterHint(QLineEdit* box, const QString& text);
    void showBesideBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
};
