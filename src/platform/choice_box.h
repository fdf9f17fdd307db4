#pragma once

#include <QComboBox>

namespace platform {

// A drop-down list the user can only choose from. Replacing its entries leaves nothing chosen.
class ChoiceBox : public QComboBox
{
    Q_OBJECT
public:
    ChoiceBox(const QString& name, QWidget* parent);
    void replaceItems(const QStringList& items);
    QStringList items() const;

signals:
    // The keyboard focus entered the box from another control (mouse or Tab), not a window reactivation.
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace platform
