#include "Unit1.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QShowEvent>

#include "Application.h"
#include "Autostart.h"
#include "Fonts.h"
#include "Paths.h"
#include "TickerUnit.h"

TForm1* Form1 = nullptr;

namespace autostart {
QString settingsFilePath() {
    return GetWindowsDir() + QStringLiteral("ticker.ini");
}
QString executablePath() {
    return QCoreApplication::applicationFilePath();
}
} // namespace autostart

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Settings"));
    setFont(fontFor(FontRole::Window).font);
    setFixedSize(218, 46);
    move(589, 315);
    CheckBox1 = new QCheckBox(QStringLiteral("Automatically start with Windows"), this);
    CheckBox1->setGeometry(8, 16, 185, 17);
    CheckBox1->setChecked(false);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { guarded(CheckBox1, [this] { CheckBox1Click(CheckBox1); }); });
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(this); });
}

void TForm1::FormShow(QObject*) {
    quarvel::autostart::openFolder();
    if (quarvel::autostart::entryExists())
        CheckBox1->setChecked(true); // a change runs CheckBox1Click, which rewrites the entry
}

void TForm1::CheckBox1Click(QObject*) {
    quarvel::autostart::openFolder();
    if (CheckBox1->isChecked()) {
        quarvel::autostart::writeEntry(autostart::executablePath());
        return;
    }
    quarvel::autostart::deleteEntry();
    quarvel::autostart::recordAutorunOff(autostart::settingsFilePath());
}

void TTickerForm::RefreshAutostart() {
    if (quarvel::autostart::alwaysAutorun(autostart::settingsFilePath()))
        quarvel::autostart::writeEntry(autostart::executablePath());
}
