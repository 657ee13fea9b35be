// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

#include <string>

// The program's own texts in the user's language. They are written in English; the
// translations (translations/quarvel_LANG.ts in the source tree, compiled by lrelease) are
// built into the program, so that --help finds them before Qt starts, reading no file.
//
// The language is the one the user's session asks for, by the rules of the C library's
// message catalogues, so that the ticker speaks the language of the other programs on the
// desktop: the locale for messages is the first of LC_ALL, LC_MESSAGES and LANG that is set;
// LANGUAGE, a list of languages separated by colons, comes before it; in the C or POSIX
// locale (C.UTF-8 too) nothing is translated, whatever LANGUAGE says. English, the language
// the texts are written in, ends the search: LANGUAGE=en:de keeps them in English.
namespace quarvel::translations {

struct Environment {
    std::string language;   // LANGUAGE
    std::string lcAll;      // LC_ALL
    std::string lcMessages; // LC_MESSAGES
    std::string lang;       // LANG
};

// The variables of this process.
Environment environment();

// The languages asked for, most wanted first, each as language_TERRITORY and then the
// language alone ("de_AT", "de", "fr"); empty in the C locale.
QStringList wanted(const Environment& environment);

// Takes the translation of the first of `languages` that the program has ("de_DE" finds
// "de"; "de-DE" is read as "de_DE"), replacing the one in use; none when English comes
// first or none is had. From then on the application object (the one there is, and one
// made later) translates with it. Returns the language taken ("de"), or empty.
QString use(const QStringList& languages);

// The language in use, or empty: the texts as written.
QString inUse();

// The languages the program has a translation of ("de", "fr").
QStringList available();

// `source` of `context` in the language in use, or `source` itself; works with or without
// an application object.
QString text(const char* context, const char* source);

// The same as UTF-8, for what is written before Qt starts.
std::string utf8(const char* context, const char* source);

} // namespace quarvel::translations
