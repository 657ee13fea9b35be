// When the ticker checks for new info, and the download itself.
#include "Download.h"
#include "HttpClient.h"
#include "TickerUnit.h"
#include "content.h"
#include "log.h"

void TTickerForm::UpdateInfo() {
    // A local copy that cannot be taken leaves DownloadInfo with an error, and the refresh
    // is skipped with it.
    DownloadInfo();
    DisplayInfo();
}

void TTickerForm::DownloadInfo() {
    if (FOffline)
        return;
    AddLogLine(QStringLiteral(" : checking for new info"));
    // Holds the local copy exclusively for the whole request: a second check started while
    // this one waits is turned away here, and a refresh meanwhile sees no document. How the
    // request went is not reported; a failed one keeps the last good file.
    quarvel::downloadFile(*HttpCli1, FInfoUrl, content::infoFilePath());
}

void TTickerForm::AreWeConnected(QObject*) {
    FOffline = !(FIsConnected && FIsConnected(FInfoUrl));
}

void TTickerForm::DownloadingTimerTimer(QObject*) {
    if (!FOffline)
        UpdateInfo();
}

void TTickerForm::FirstTimeTimerTimer(QObject* Sender) {
    FirstTimeTimer->stop(); // never again, not even while this check waits
    AreWeConnected(Sender);
    UpdateInfo();
}

void TTickerForm::Checkfornewinfo1Click(QObject*) {
    UpdateInfo();
}
