#pragma once

#include <QTreeView>

namespace platform {

// The report list: whole rows selected, one at a time, no editing; its headers sort only where its owner says so.
class ReportView : public QTreeView
{
    Q_OBJECT
public:
    ReportView(const QString& name, QAbstractItemModel* model, QWidget* parent);
    // The row holding the focus mark, or -1.
    int currentRow() const;
    void makeCurrent(int row);

signals:
    void listClicked();
    // A key that types a character; navigation keys raise none.
    void listKeyPressed(const QString& text);
    void listDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QAbstractItemModel* m_model;
    // The release that ends a double click is no click of its own.
    bool m_releaseEndsDoubleClick = false;
};

} // namespace platform
