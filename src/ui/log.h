#pragma once

#include <QWidget>

class QPlainTextEdit;

// The Log window: a read-only list of what the ticker did and when.
class TlogForm : public QWidget {
    Q_OBJECT
public:
    explicit TlogForm(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
};

extern TlogForm* logForm;
