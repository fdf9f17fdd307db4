// Where the fields of a record form stand: two columns of labelled fields.
#include "register/record_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "platform/controls.h"

namespace {

constexpr int memoHeight = 72;

} // namespace

QLayout* RecordForm::layOut(const QList<Field>& left, const QList<Field>& right, QWidget* besideNumber) const
{
    // The memos are the part of the form that grows with the window.
    for (const Field memo : {Field::Applicant, Field::District, Field::Attachments})
        control(memo)->setMinimumHeight(memoHeight);
    // Wide enough for the longest school name that the record keeps.
    m_school->setMinimumContentsLength(session::schoolNameLength);
    m_school->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_schoolClass->setMaximumWidth(50);
    m_number->setMaximumWidth(70);
    // Each column is a grid of its own, so a memo in one does not stretch the rows of the other.
    const auto column = [&](const QList<Field>& fields) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(7);
        int row = 0;
        bool grows = false;
        for (const Field field : fields) {
            QWidget* control = this->control(field);
            auto* label = new QLabel(session::fieldLabel(field), control->parentWidget());
            label->setBuddy(control);
            const bool memo = qobject_cast<platform::MemoBox*>(control) != nullptr;
            grid->addWidget(label, row, 0, memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
            if (memo) {
                grid->setRowStretch(row, 1);
                grows = true;
            }
            if (field == Field::Number && besideNumber) {
                auto* numberRow = new QHBoxLayout;
                numberRow->addWidget(control);
                numberRow->addWidget(besideNumber);
                numberRow->addStretch(1);
                grid->addLayout(numberRow, row, 1);
            } else {
                grid->addWidget(control, row, 1);
            }
            ++row;
        }
        grid->setColumnStretch(1, 1);
        // A column without a memo keeps its rows at the top.
        if (!grows)
            grid->setRowStretch(row, 1);
        return grid;
    };
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(column(left), 1);
    columns->addLayout(column(right), 1);
    return columns;
}

QList<QWidget*> RecordForm::tabOrder(const QList<Field>& left, const QList<Field>& right) const
{
    QList<QWidget*> order;
    for (const Field field : left + right)
        order.append(control(field));
    return order;
}
