#pragma once

#include <QWidget>

class QCheckBox;

// The Settings window: one check box that turns the automatic start at login on and off.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QCheckBox* CheckBox1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TForm1* Form1;
