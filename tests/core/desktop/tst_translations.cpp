// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QXmlStreamReader>

#include "TestMain.h"
#include "desktop/Translations.h"
#include "log/LogMessages.h"

namespace translations = quarvel::translations;

namespace {

// One message of a translation file as lupdate keeps it.
struct Message {
    // The name element's text, which stands once per context in the file and is copied into the
    // messages that follow it.
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", ... or empty: done
};

// Reads the file as a stream and returns its messages in file order. A file that cannot be opened
// and one that is not well-formed both give an empty list, so the caller has to treat empty as a
// failure.
QList<Message> messagesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    // Both live outside the loop because one message is spread over several elements: a name holds
    // until the next name, and a message is started by its own element, then filled by source and
    // translation.
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            message = Message{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            message.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // The attributes have to be taken first: readElementText() moves the reader on to the
            // end tag, where they are gone.
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // A child element inside the text, such as a plural's numerusform, is an error to
            // readElementText(), and the whole file then comes back empty.
            message.translation = xml.readElementText();
            // Only a translation element puts a message in the list, so source has to come before
            // it, and a message without one is left out.
            messages.append(message);
        }
    }
    // A parse error ends the loop just as the end of the file does. What was read up to there is
    // dropped, or half a file would be checked as if it were whole.
    return xml.hasError() ? QList<Message>() : messages;
}

// Keeps repeats, so "%1 %1" and "%1" differ. One digit is matched: "%12" counts as "%1".
QStringList placeholders(const QString& text) {
    QStringList found;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("%[0-9]")).globalMatch(text))
        found.append(match.captured());
    // Sorted because a translation may change the order: "%1 of %2" and "%2: %1" both give %1, %2.
    found.sort();
    return found;
}

} // namespace

// Follows a language from the environment to the text on screen: wanted() makes the list of
// languages, use() picks a translation from it, and lookups then answer in that language. The
// translation in use is shared by the whole process, so a test that needs one has to set it
// itself. The last test reads the translation sources instead of the running program.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each data row too, so no row leaves its language to the next.
    void cleanup() { translations::use({}); }

    // The C library's rule for message catalogues: LC_ALL, else LC_MESSAGES, else LANG is the
    // locale; LANGUAGE comes before it, except in the C locale.
    void theLanguagesAskedFor_data() {
        // An empty string stands for a variable that is not set.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcMessages");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("wanted");
        QTest::newRow("nothing set: the C locale") << ""
                                                   << ""
                                                   << ""
                                                   << "" << QStringList();
        QTest::newRow("LANGUAGE alone is no locale") << "de"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList();
        QTest::newRow("C.UTF-8 whatever LANGUAGE says") << "de"
                                                        << ""
                                                        << ""
                                                        << "C.UTF-8" << QStringList();
        QTest::newRow("C") << "fr"
                           << ""
                           << ""
                           << "C" << QStringList();
        QTest::newRow("POSIX") << ""
                               << ""
                               << ""
                               << "POSIX" << QStringList();
        // LC_ALL decides before LANG is looked at, so this is the C locale, and LANGUAGE counts
        // for nothing there.
        QTest::newRow("LC_ALL=C over a German LANG") << "de"
                                                     << "C"
                                                     << ""
                                                     << "de_DE.UTF-8" << QStringList();
        QTest::newRow("LANG") << ""
                              << ""
                              << ""
                              << "de_DE.UTF-8" << QStringList{"de_DE", "de"};
        // The locale alone would give de_DE, de; with de already named by LANGUAGE, it is not
        // listed a second time.
        QTest::newRow("LANGUAGE first") << "de"
                                        << ""
                                        << ""
                                        << "de_DE.UTF-8" << QStringList{"de", "de_DE"};
        // An entry with a country is followed by its bare language: pt_BR gives pt_BR, pt, while
        // fr stays one entry. The locale's two come last.
        QTest::newRow("LANGUAGE's list, then the locale")
            << "pt_BR:fr"
            << ""
            << ""
            << "de_DE.UTF-8" << QStringList{"pt_BR", "pt", "fr", "de_DE", "de"};
        QTest::newRow("LC_MESSAGES over LANG") << ""
                                               << ""
                                               << "fr_CA.UTF-8"
                                               << "de_DE.UTF-8" << QStringList{"fr_CA", "fr"};
        QTest::newRow("LC_ALL over both") << ""
                                          << "fr_FR.UTF-8"
                                          << "en_GB.UTF-8"
                                          << "de_DE.UTF-8" << QStringList{"fr_FR", "fr"};
        QTest::newRow("an empty LC_ALL is not set") << ""
                                                    << ""
                                                    << ""
                                                    << "fr_FR.UTF-8" << QStringList{"fr_FR", "fr"};
        QTest::newRow("codeset and modifier dropped")
            << ""
            << ""
            << ""
            << "de_DE.ISO-8859-15@euro" << QStringList{"de_DE", "de"};
        // English keeps its place in the list here; that it ends the search is use()'s rule,
        // tested below.
        QTest::newRow("English in the list")
            << "en_GB:de"
            << ""
            << ""
            << "de_DE.UTF-8" << QStringList{"en_GB", "en", "de", "de_DE"};
    }
    void theLanguagesAskedFor() {
        QFETCH(QString, language);
        QFETCH(QString, lcAll);
        QFETCH(QString, lcMessages);
        QFETCH(QString, lang);
        QFETCH(QStringList, wanted);
        // Filled by position: LANGUAGE, LC_ALL, LC_MESSAGES, LANG. Two swapped strings would still
        // compile.
        const translations::Environment environment{language.toStdString(), lcAll.toStdString(),
                                                    lcMessages.toStdString(), lang.toStdString()};
        QCOMPARE(translations::wanted(environment), wanted);
    }

    void theTranslationTaken_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("taken");
        QTest::newRow("none asked for") << QStringList() << "";
        QTest::newRow("German") << QStringList{"de_DE", "de"} << "de";
        // The list has no plain "de" here, so use() itself has to fall back from de_AT to the
        // language.
        QTest::newRow("Austrian German finds German") << QStringList{"de_AT"} << "de";
        QTest::newRow("Qt's way of writing it") << QStringList{"de-CH"} << "de";
        QTest::newRow("French") << QStringList{"fr_CA", "fr"} << "fr";
        QTest::newRow("the first the program has") << QStringList{"pt_BR", "pt", "fr"} << "fr";
        // The source text is English, so en_US is met by using no translation at all, and the "de"
        // after it must not be taken.
        QTest::newRow("English first: as written") << QStringList{"en_US", "en", "de"} << "";
        QTest::newRow("none the program has") << QStringList{"pt_BR", "pt"} << "";
    }
    void theTranslationTaken() {
        QFETCH(QStringList, languages);
        QFETCH(QString, taken);
        translations::use({"fr"}); // one in use before is replaced, or dropped
        QCOMPARE(translations::use(languages), taken);
        QCOMPARE(translations::inUse(), taken);
        const QString fullView = QCoreApplication::translate("TTickerForm", "Full View");
        // Knows German and French only; a row that takes another language needs its own text here,
        // or English is expected.
        const QString expected = taken == QLatin1String("de")   ? QStringLiteral("Vollansicht")
                                 : taken == QLatin1String("fr") ? QStringLiteral("Vue complète")
                                                                : QStringLiteral("Full View");
        QCOMPARE(fullView, expected);
        // The program's own lookup must give the same text as Qt's.
        QCOMPARE(translations::text("TTickerForm", "Full View"), expected);
    }

    // Every language the build lists, German and French among them.
    void theProgramHasEveryLanguageListed() {
        // Split at single spaces with empty parts kept, so a doubled space in the build's list
        // would add an empty language and fail the comparison.
        QStringList listed = QStringLiteral(QUARVEL_LANGUAGES).split(u' ');
        listed.sort();
        QCOMPARE(translations::available(), listed);
        // The comparison alone would also pass if both lists had lost a language.
        QVERIFY(listed.contains("de") && listed.contains("fr"));
    }

    // The Log's lines keep their " : " in every language; in English they read as ever.
    void theLogsMessagesKeepTheirLead_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("checking");
        QTest::addColumn<QString>("displaying");
        QTest::newRow("as written") << ""
                                    << " : checking for new info"
                                    << " : displaying new info";
        QTest::newRow("de") << "de"
                            << " : Suche nach neuen Infos"
                            << " : Anzeige neuer Infos";
        QTest::newRow("fr") << "fr"
                            << " : recherche de nouvelles infos"
                            << " : affichage des nouvelles infos";
    }
    void theLogsMessagesKeepTheirLead() {
        QFETCH(QString, language);
        QFETCH(QString, checking);
        QFETCH(QString, displaying);
        // No language has to be an empty list, not a list holding one empty string.
        translations::use(language.isEmpty() ? QStringList() : QStringList{language});
        QCOMPARE(quarvel::logmessages::checkingForNewInfo(), checking);
        QCOMPARE(quarvel::logmessages::displayingNewInfo(), displaying);
    }

    // What a translator must keep: every placeholder, the line break at the end, the menu's
    // captions without access letters and the Log menu's with one, --help's lines within 80
    // columns; and nothing left unfinished.
    void everyTranslationKeepsWhatTheTextNeeds_data() {
        QTest::addColumn<QString>("language");
        // The rows come from the program's own list, so a language added to the build is checked
        // without a change here.
        for (const QString& language : translations::available())
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyTranslationKeepsWhatTheTextNeeds() {
        QFETCH(QString, language);
        const QList<Message> messages = messagesOf(
            QStringLiteral(QUARVEL_SOURCE_DIR "/translations/quarvel_%1.ts").arg(language));
        // Without this, a file that could not be read would pass, as the loop below would have
        // nothing to check.
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages) {
            const QString what = message.context + QStringLiteral(": ") + message.source;
            // Any type fails, "vanished" as well as "unfinished", so entries whose source text is
            // gone have to be taken out of the file.
            QVERIFY2(message.type.isEmpty() && !message.translation.isEmpty(), qPrintable(what));
            QVERIFY2(placeholders(message.translation) == placeholders(message.source),
                     qPrintable(what));
            QVERIFY2(message.translation.endsWith(u'\n') == message.source.endsWith(u'\n'),
                     qPrintable(what));
            QVERIFY2(message.translation.count(u'&') == message.source.count(u'&'),
                     qPrintable(what));
            // Blanks at the ends are allowed only where the source has some at either end, as " :
            // checking for new info" does. A line break at the end counts as a blank here.
            QVERIFY2(message.translation.trimmed() == message.translation ||
                         message.source.trimmed() != message.source,
                     qPrintable(what));
            // size() counts UTF-16 units, not bytes, so "é" takes one column of the 80.
            if (message.source.startsWith(QLatin1String("Usage: "))) {
                for (const QString& line : message.translation.split(u'\n'))
                    QVERIFY2(line.size() <= 80, qPrintable(line));
            }
        }
    }
};

QUARVEL_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
