// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

#include <cstdlib>
#include <memory>

namespace quarvel::translations {

namespace {

// Where the build puts the compiled translations, quarvel_LANG.qm, among the resources.
QString folder() {
    return QStringLiteral(":/translations");
}

struct State {
    std::unique_ptr<QTranslator> translator;
    QString language;
    bool handedOn = false; // the application objects are given the translation in use
};

State& state() {
    static State held;
    return held;
}

// Run when an application object is made (and at once for one that exists).
void giveToApplication() {
    if (QCoreApplication::instance() && state().translator)
        QCoreApplication::installTranslator(state().translator.get());
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "de_DE.UTF-8@euro" is "de_DE"; "de-DE", as Qt writes it, is "de_DE" too.
QString languageOf(const std::string& name) {
    QString language = QString::fromLatin1(name.data(), qsizetype(name.size())).trimmed();
    for (const QChar end : {u'.', u'@'}) {
        if (const qsizetype at = language.indexOf(end); at >= 0)
            language.truncate(at);
    }
    language.replace(u'-', u'_');
    return language;
}

bool isCLocale(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C.") ||
           locale.starts_with("C@");
}

bool isEnglish(const QString& language) {
    return language == QLatin1String("en") || language.startsWith(QLatin1String("en_"));
}

QString catalogue(const QString& language) {
    return folder() + QStringLiteral("/quarvel_") + language + QStringLiteral(".qm");
}

} // namespace

Environment environment() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")};
}

QStringList wanted(const Environment& environment) {
    const std::string& locale = !environment.lcAll.empty()        ? environment.lcAll
                                : !environment.lcMessages.empty() ? environment.lcMessages
                                                                  : environment.lang;
    if (isCLocale(locale))
        return {};
    QStringList names =
        QString::fromLatin1(environment.language.data(), qsizetype(environment.language.size()))
            .split(u':', Qt::SkipEmptyParts);
    names.append(QString::fromLatin1(locale.data(), qsizetype(locale.size())));
    QStringList languages;
    for (const QString& name : names) {
        const QString language = languageOf(name.toStdString());
        if (language.isEmpty())
            continue;
        for (const QString& form : {language, language.section(u'_', 0, 0)}) {
            if (!languages.contains(form))
                languages.append(form);
        }
    }
    return languages;
}

QString use(const QStringList& languages) {
    State& held = state();
    if (!held.handedOn) {
        held.handedOn = true;
        qAddPreRoutine(giveToApplication);
    }
    auto translator = std::make_unique<QTranslator>();
    QString taken;
    for (const QString& asked : languages) {
        const QString language = languageOf(asked.toStdString());
        if (isEnglish(language))
            break;
        bool found = false;
        for (const QString& form : {language, language.section(u'_', 0, 0)}) {
            if (!form.isEmpty() && QFile::exists(catalogue(form)) &&
                translator->load(catalogue(form))) {
                taken = form;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    // The one in use leaves the application as it is replaced.
    held.translator.reset();
    held.language = taken;
    if (!taken.isEmpty()) {
        held.translator = std::move(translator);
        giveToApplication();
    }
    return taken;
}

QString inUse() {
    return state().language;
}

QStringList available() {
    QStringList languages;
    for (const QString& name :
         QDir(folder()).entryList({QStringLiteral("quarvel_*.qm")}, QDir::Files, QDir::Name))
        languages.append(name.mid(8, name.size() - 8 - 3));
    return languages;
}

QString text(const char* context, const char* source) {
    if (const QTranslator* translator = state().translator.get()) {
        QString translated = translator->translate(context, source);
        if (!translated.isNull())
            return translated;
    }
    return QString::fromUtf8(source);
}

std::string utf8(const char* context, const char* source) {
    return text(context, source).toStdString();
}

} // namespace quarvel::translations
