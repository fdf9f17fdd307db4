// The login window's banner: the program's name on a two-colour strip, drawn here so no image file is needed.
#pragma once

#include <QWidget>

class Banner : public QWidget
{
    Q_OBJECT
public:
    explicit Banner(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
