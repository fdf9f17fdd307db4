// The controls of the show/change page and where they stand.
#include "register/show_page.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "register/tform1.h"
#include "startup/app_state.h"

// Makes every field and button as a child of m_group, so disabling or hiding that one box takes
// them all with it. Run it before layOut, which lays out m_group and places these pointers.
// Creation order matters too: Qt chains focus in the order controls are made, and no call here
// sets another tab order, so a new field belongs at its place in the sequence.
void ShowPage::buildControls()
{
    m_group = new QGroupBox(QStringLiteral("Pokaż/ZmienWniosek"), this);
    // TForm1::groupBox(5) finds the box by this exact name, and enterGuestMode hides it that way.
    m_group->setObjectName(QStringLiteral("GroupBox5"));
    m_firstName = new platform::EditBox(QStringLiteral("Edit12"), 20, true, m_group);
    m_lastName = new platform::EditBox(QStringLiteral("Edit13"), 20, true, m_group);
    m_applicant = new platform::MemoBox(QStringLiteral("me1"), 180, m_group);
    m_birthDate = new platform::DatePicker(QStringLiteral("DateTimePicker3"), m_group);
    m_birthDate->setDate(m_form.state().minBirthDate);
    m_school = new platform::ChoiceBox(QStringLiteral("ComboBox5"), m_group);
    m_schoolClass = new platform::EditBox(QStringLiteral("Edit14"), 3, true, m_group);
    m_receivedDate = new platform::DatePicker(QStringLiteral("DateTimePicker5"), m_group);
    m_decision = new platform::EditBox(QStringLiteral("ed18"), 100, false, m_group);
    m_examReason = new platform::EditBox(QStringLiteral("Edit17"), 100, false, m_group);
    m_number = new platform::EditBox(QStringLiteral("Edit16"), 5, false, m_group);
    m_number->setReadOnly(true);
    m_status = new platform::ChoiceBox(QStringLiteral("ComboBox6"), m_group);
    m_status->replaceItems({QStringLiteral("Poradnia"), QStringLiteral("Archiwum")});
    m_district = new platform::MemoBox(QStringLiteral("me2"), 180, m_group);
    m_attachments = new platform::MemoBox(QStringLiteral("me3"), 180, m_group);
    m_remarks = new platform::EditBox(QStringLiteral("ed17"), 100, false, m_group);
    m_clear = new QPushButton(QStringLiteral("Wyczyść"), m_group);
    m_clear->setObjectName(QStringLiteral("Button6"));
    m_save = new QPushButton(QStringLiteral("Zapisz zmiany"), m_group);
    m_save->setObjectName(QStringLiteral("Button1"));
    // No application is open yet, so there is nothing to save.
    m_save->setEnabled(false);
}

// Nests the layouts from the inside out: two field columns side by side, the button row under
// them, both inside m_group, and the coloured strip below the box.
void ShowPage::layOut()
{
    // Two columns of labelled fields in the order of the tab key, the buttons under them.
    const std::pair<const char*, QWidget*> left[] = {
        {"Imię : ", m_firstName},          {"Nazwisko : ", m_lastName}, {"Wnioskodawca :", m_applicant},
        {"Data urodzenia : ", m_birthDate}, {"Szkoła : ", m_school},     {"Klasa : ", m_schoolClass},
        {"Data wpływu : ", m_receivedDate},
    };
    const std::pair<const char*, QWidget*> right[] = {
        {"Decyzja : ", m_decision},     {"Powód badania :", m_examReason}, {"Nr wniosku :", m_number},
        {"Stan : ", m_status},          {"Rejonizacja :", m_district},     {"Załączniki :", m_attachments},
        {"Uwagi : ", m_remarks},
    };
    // Each column is a grid of its own, so a memo in one does not stretch the rows of the other.
    const auto column = [this](const auto& rows) {
        // Made without a parent; addLayout hands it to the row of columns, which then owns it.
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(7);
        int row = 0;
        for (const auto& [caption, control] : rows) {
            auto* label = new QLabel(QString::fromUtf8(caption), m_group);
            // The captions hold no ampersand, so the buddy adds no shortcut key; it ties the
            // caption to its control for accessibility tools.
            label->setBuddy(control);
            const bool memo = qobject_cast<platform::MemoBox*>(control) != nullptr;
            // A memo is taller than its caption, so the caption is pinned to the top, beside the
            // first line of text.
            grid->addWidget(label, row, 0, memo ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight);
            grid->addWidget(control, row, 1);
            ++row;
        }
        grid->setColumnStretch(1, 1);
        // After seven fields row is 7, one past the last used row 6. That empty row takes the
        // spare height, so the column with fewer memos keeps its fields at the top instead of
        // spreading them.
        grid->setRowStretch(row, 1);
        return grid;
    };
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addLayout(column(left), 1);
    fields->addLayout(column(right), 1);
    for (platform::MemoBox* memo : {m_applicant, m_district, m_attachments})
        memo->setFixedHeight(72);
    // These caps keep the stretching control column from widening two short fields.
    m_schoolClass->setMaximumWidth(50);
    m_number->setMaximumWidth(70);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_save);

    // A child of the page, not of m_group, so it stays visible when the box is hidden.
    auto* strip = new QFrame(this);
    strip->setFixedHeight(5);
    strip->setStyleSheet(QStringLiteral("background-color: rgb(255, 62, 90);"));

    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(6, 6, 6, 6);
    groupLayout->addLayout(fields);
    groupLayout->addStretch(1);
    groupLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_group);
    layout->addWidget(strip);
}
