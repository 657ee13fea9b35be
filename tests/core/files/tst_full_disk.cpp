// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QTest>

#include <functional>
#include <stdexcept>

#include "FullDisk.h"
#include "ScriptedServer.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "desktop/Autostart.h"
#include "files/Paths.h"
#include "info/content.h"
#include "net/Download.h"
#include "net/HttpClient.h"

namespace as = quarvel::autostart;

namespace {

const QByteArray kOldEntry = "[Desktop Entry]\nType=Application\nName=Old\nExec=/old/quarvel\n";
const QByteArray kOldSettings = "; mine\r\n[Main]\r\nAlwaysAutorun=1\r\n";
const QByteArray kOldInfo = "[Main]\r\nContent1=old\r\n";
const QByteArray kNewInfo = "[Main]\r\nContent1=new, and longer than what was there\r\n";

// Travels through the data table as an int and is cast back at the call.
enum class Write { EntryRenewed, EntryTurnedOn, AutorunOff, InfoDownloaded };

// Runs the write; empty when it worked, else what it said went wrong.
QString attempt(Write write) {
    // Asked for on each call, since the data folder moves with each row's disk. The name is joined
    // on without a separator, so the folder's path has to end in one.
    const QString settings = GetWindowsDir() + QStringLiteral("ticker.ini");
    try {
        switch (write) {
        case Write::EntryRenewed:
            as::writeEntry(QStringLiteral("/usr/bin/quarvel"), as::Switch::Keep);
            return {};
        case Write::EntryTurnedOn:
            as::writeEntry(QStringLiteral("/usr/bin/quarvel"), as::Switch::TurnOn);
            return {};
        case Write::AutorunOff:
            as::recordAutorunOff(settings);
            return {};
        case Write::InfoDownloaded: {
            // Without a length header, an HTTP/1.0 body ends where the connection closes. Server
            // and client are made anew on each attempt, so the second attempt gets its reply too.
            ScriptedServer server({{"HTTP/1.0 200 OK\r\n\r\n" + kNewInfo}});
            quarvel::http::HttpClient client;
            const quarvel::DownloadResult result =
                quarvel::downloadFile(client, server.url(), quarvel::content::infoFilePath());
            // A download reports failure in its result, while the other writes throw and end in
            // the handler below.
            return result.ok() ? QString() : result.message;
        }
        }
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return {};
}

} // namespace

// Every file the program writes, written to a full disk: the old file stays byte for byte,
// no temporary file is left beside it, and the failure says why. With room again, the same
// write works, so it was the disk that stopped it.
class TestFullDisk : public QObject {
    Q_OBJECT
private slots:
    void aFullDiskKeepsTheOldFile_data() {
        QTest::addColumn<int>("write");
        QTest::addColumn<QString>("file"); // relative to the tmpfs
        QTest::addColumn<QByteArray>("old");
        QTest::newRow("autostart entry, renewed at start")
            << int(Write::EntryRenewed) << "config/autostart/Tolvane.desktop" << kOldEntry;
        QTest::newRow("autostart entry, the box ticked")
            << int(Write::EntryTurnedOn) << "config/autostart/Tolvane.desktop" << kOldEntry;
        QTest::newRow("ticker.ini, the box unticked")
            << int(Write::AutorunOff) << "data/Quarvel/ticker.ini" << kOldSettings;
        QTest::newRow("info.txt, a new one downloaded")
            << int(Write::InfoDownloaded) << "data/Quarvel/info.txt" << kOldInfo;
    }
    void aFullDiskKeepsTheOldFile() {
        QFETCH(int, write);
        QFETCH(QString, file);
        QFETCH(QByteArray, old);
        // A new disk for each row, so none starts with what another left behind.
        testing::FullDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        // Has to come before attempt(), which works out its paths from these variables.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.filePath("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(disk.filePath("data")));
        const QString path = disk.filePath(file);
        const QString folder = QFileInfo(path).path();
        // The old file goes in while there is still room; filling the disk first would leave
        // nothing to protect.
        testing::writeFile(path, old);
        QVERIFY(disk.fill());

        const QString said = attempt(Write(write));
        // This is the system's English text for ENOSPC, so the check depends on messages not being
        // translated.
        QVERIFY2(said.contains(QLatin1String("No space left on device")), qPrintable(said));
        QCOMPARE(testing::readFile(path), old);
        // The folder's whole listing is compared, so a leftover temporary file would show as a
        // second name.
        QCOMPARE(testing::FullDisk::namesIn(folder), QStringList{QFileInfo(path).fileName()});

        disk.makeRoom();
        QCOMPARE(attempt(Write(write)), QString());
        // Catches a write that reports success but leaves the file as it was.
        QVERIFY(testing::readFile(path) != old);
    }

    // A data folder on a file system mounted read-only: the download says which folder takes
    // no new file and the system's reason, also in a fresh home, where the folder is still to
    // be made and the info file's own error would only say that there is no such file.
    void aReadOnlyDataFolderIsNamedWithItsCause_data() {
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("a fresh home: the data folder still to be made") << false;
        QTest::newRow("the data folder there, with its info file") << true;
    }
    void aReadOnlyDataFolderIsNamedWithItsCause() {
        QFETCH(bool, folderThere);
        testing::FullDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString data = disk.filePath("data");
        const QString folder = disk.filePath("data/Quarvel");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        QVERIFY(QDir().mkpath(data));
        if (folderThere)
            testing::writeFile(folder + "/info.txt", kOldInfo);
        QVERIFY(disk.makeReadOnly());

        const QString said = attempt(Write::InfoDownloaded);
        const QString readOnly = QStringLiteral("Read-only file system");
        QCOMPARE(said, folderThere ? "no new file can be made in " + folder + ": " + readOnly
                                   : folder + " is missing, and no new folder can be made in " +
                                         data + ": " + readOnly);
        if (folderThere)
            QCOMPARE(testing::readFile(folder + "/info.txt"), kOldInfo);
        else
            QVERIFY(!QFileInfo::exists(folder));
    }
};

QUARVEL_TEST_MAIN(TestFullDisk)
#include "tst_full_disk.moc"
