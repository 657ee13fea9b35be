#include "client.h"

#include <QMessageBox>

#include <memory>

#include "Application.h"
#include "Fonts.h"
#include "TickerUnit.h"
#include "Unit1.h"
#include "log.h"

TTickerForm* TickerForm = nullptr;

namespace client {

void showStartupError(const QString& message) {
    QMessageBox::critical(nullptr, QStringLiteral("Quarvel"), message);
}

int run(TApplication& app, const StartupHooks& hooks) {
    app.setTitle(QStringLiteral("Quarvel"));
    installFontSubstitutes();

    std::unique_ptr<TTickerForm> ticker;
    std::unique_ptr<TForm1> settings;
    std::unique_ptr<TlogForm> log;
    auto forget = [] {
        TickerForm = nullptr;
        Form1 = nullptr;
        logForm = nullptr;
    };
    try {
        ticker = std::make_unique<TTickerForm>();
        TickerForm = ticker.get();
        settings = std::make_unique<TForm1>();
        Form1 = settings.get();
        log = std::make_unique<TlogForm>();
        logForm = log.get();
        if (hooks.windowsCreated)
            hooks.windowsCreated();
    } catch (const std::exception& error) {
        forget();
        if (hooks.report)
            hooks.report(QStringLiteral("Quarvel could not start: %1\n\nInstall the program again; "
                                        "if this keeps happening, report this message to its "
                                        "maker.")
                             .arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }

    ticker->show(); // runs PrepareTicker before any event is dispatched
    const int code = app.exec();
    forget();
    return code;
}

void preferX11OnWayland() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace client
