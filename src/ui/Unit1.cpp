#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>

#include "Fonts.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Settings"));
    setFont(fontFor(FontRole::Window).font);
    setFixedSize(218, 46);
    CheckBox1 = new QCheckBox(QStringLiteral("Automatically start with Windows"), this);
    CheckBox1->setGeometry(8, 16, 185, 17);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing only hides the window; it lives until the program ends.
    event->accept();
}
