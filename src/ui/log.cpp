#include "log.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "Fonts.h"
#include "LogTime.h"

TlogForm* logForm = nullptr;

TlogForm::TlogForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Log"));
    setFont(quarvel::fontFor(quarvel::FontRole::Window).font);
    resize(kWidth, kHeight);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setAccessibleName(QStringLiteral("Log")); // it has no label to take a name from
    Memo1->setReadOnly(true);
    // Read-only, but the lines can be selected and copied with the mouse or the keyboard.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A log of weeks must not also keep an undo step for every line.
    Memo1->setUndoRedoEnabled(false);
    Memo1->setMaximumBlockCount(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TlogForm::AddLogLine(const QString& message) {
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(quarvel::currentLongTime() + message);
    cursor.insertBlock();
    Memo1->setTextCursor(cursor);
}

void TlogForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shownBefore)
        return; // later showings keep the place and size the user left
    m_shownBefore = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize full = screen->geometry().size();
        move(qMax(0, (full.width() - kWidth) / 2), qMax(0, (full.height() - kHeight) / 2));
    }
    // The frame is known only once the window manager has framed the window.
    QTimer::singleShot(0, this, &TlogForm::matchOuterSize);
}

void TlogForm::matchOuterSize() {
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() > 0 || frame.height() > 0)
        resize(QSize(kWidth, kHeight) - frame);
}

void AddLogLine(const QString& message) {
    if (logForm)
        logForm->AddLogLine(message);
}
