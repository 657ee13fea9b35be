// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "InfoLint.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "controls/ScrollText.h"
#include "desktop/DesktopOpener.h"
#include "files/ProfileFile.h"
#include "files/TextCodec.h"
#include "geometry/ScrollLayout.h"
#include "info/InfoKeys.h"
#include "info/content.h"
#include "windows/TickerUnit.h"

namespace quarvel::lint {
namespace {

using Level = Finding::Level;
using Line = quarvel::ProfileFile::Line;

constexpr int kWindowWidth = 216;

// Edit distance between two key names, ignoring ASCII case.
int distance(const QByteArray& a, const QByteArray& b) {
    const QByteArray x = a.toLower();
    const QByteArray y = b.toLower();
    QList<int> previous(y.size() + 1);
    QList<int> current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= y.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous[y.size()];
}

QByteArray closestKey(const QByteArray& key) {
    QByteArray best;
    int bestDistance = 3; // a typo is at most two edits away
    static const QList<QByteArray> kKnown = quarvel::info::allKeys();
    for (const QByteArray& known : kKnown) {
        // Names that differ more in length are further apart than that, however long.
        if (std::abs(key.size() - known.size()) >= bestDistance)
            continue;
        const int d = distance(key, known);
        if (d < bestDistance) {
            bestDistance = d;
            best = known;
        }
    }
    return best;
}

bool isLinkKey(const QByteArray& key) {
    return std::any_of(
        quarvel::info::kLinkKeys.begin(), quarvel::info::kLinkKeys.end(),
        [&](const char* link) { return key.compare(link, Qt::CaseInsensitive) == 0; });
}

bool isScrollingKey(const QByteArray& key) {
    return key.compare(quarvel::info::kScrollingInfo, Qt::CaseInsensitive) == 0;
}

// Bytes that are text neither as UTF-8 nor as Windows-1252.
void checkBytes(const Line& line, QList<Finding>& findings) {
    const QByteArray& value = line.value;
    if (quarvel::validUtf8Prefix(value) == value.size())
        return;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        const bool unassigned =
            byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        const bool control = (byte < 0x20 && byte != '\t') || byte == 0x7F;
        if (unassigned || control) {
            findings.append({line.number, Level::Warning,
                             QStringLiteral("%1 holds the byte 0x%2, which is neither UTF-8 nor "
                                            "Windows-1252 text")
                                 .arg(QString::fromLatin1(line.name))
                                 .arg(byte, 2, 16, QLatin1Char('0'))});
            return;
        }
    }
}

void checkAmpersands(const Line& line, const QString& text, QList<Finding>& findings) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const QString what =
            i + 1 < text.size()
                ? QStringLiteral("underlines \"%1\" and is not drawn").arg(text[i + 1])
                : QStringLiteral("at the end is not drawn");
        findings.append({line.number, Level::Warning,
                         QStringLiteral("%1: a lone \"&\" %2; write \"&&\" for an ampersand")
                             .arg(QString::fromLatin1(line.name), what)});
        return;
    }
}

void checkBoldMarkers(const Line& line, const QString& text, QList<Finding>& findings) {
    const QString key = QString::fromLatin1(line.name);
    if (!isScrollingKey(line.name)) {
        if (text.contains(QLatin1String("<b>"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("</b>"), Qt::CaseInsensitive))
            findings.append(
                {line.number, Level::Warning,
                 QStringLiteral("%1: bold markers work only in ScrollingInfo; here they "
                                "are drawn as text")
                     .arg(key)});
        return;
    }
    if (text.contains(QLatin1String("<B>")) || text.contains(QLatin1String("</B>")))
        findings.append({line.number, Level::Warning,
                         QStringLiteral("%1: an upper-case <B> or </B> is drawn as text; write "
                                        "<b> and </b>")
                             .arg(key)});
    bool bold = false;
    bool strayClose = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (QStringView(text).mid(i).startsWith(u"<b>")) {
            bold = true;
        } else if (QStringView(text).mid(i).startsWith(u"</b>")) {
            strayClose = strayClose || !bold;
            bold = false;
        }
    }
    if (strayClose)
        findings.append({line.number, Level::Warning,
                         QStringLiteral("%1: a </b> without a <b> before it").arg(key)});
    if (bold)
        findings.append(
            {line.number, Level::Warning,
             QStringLiteral("%1: a <b> is never closed; the rest of the line is bold").arg(key)});
}

void checkLink(const Line& line, const QString& target, QList<Finding>& findings) {
    const QString key = QString::fromLatin1(line.name);
    if (target.isEmpty()) {
        findings.append(
            {line.number, Level::Warning,
             QStringLiteral("%1 is empty: a click on its label opens nothing").arg(key)});
        return;
    }
    if (!quarvel::desktopTarget(target))
        findings.append({line.number, Level::Warning,
                         QStringLiteral("%1 will not open: a click opens only web and mail "
                                        "addresses (http:, https:, mailto: or www.)")
                             .arg(key)});
}

// The headline is all the minimum view shows besides the scrolling line: an empty one leaves
// the title strip without a title. (A missing one is said as every missing key is.)
void checkHeadline(const Line& line, const QString& text, QList<Finding>& findings) {
    if (line.name.compare(quarvel::info::contentKey(1), Qt::CaseInsensitive) != 0 ||
        !text.trimmed().isEmpty())
        return;
    findings.append({line.number, Level::Warning,
                     QStringLiteral("%1 is empty: the headline beside the menu button will be "
                                    "blank")
                         .arg(QString::fromLatin1(line.name))});
}

// Text that does not fit, measured on the ticker's own labels after showing the document.
void checkFit(TTickerForm& form, const std::map<QByteArray, int>& lineOf,
              QList<Finding>& findings) {
    auto report = [&](const QByteArray& key, TLabel* label) {
        const auto at = lineOf.find(key.toLower());
        if (at == lineOf.end() || label->caption().isEmpty())
            return;
        const int need = TLabel::textWidth(label->font().font, label->caption());
        if (!label->autoSize() && need > label->width()) {
            findings.append({at->second, Level::Warning,
                             QStringLiteral("%1 is cut off at its box: %2 of %3 pixels do not fit")
                                 .arg(QString::fromLatin1(key))
                                 .arg(need - label->width())
                                 .arg(need)});
        } else if (label->bounds().left() + need > kWindowWidth) {
            // A right-to-left text starts at the window's edge and loses its end at the left.
            const QString message =
                label->isRightToLeft()
                    ? QStringLiteral("%1 is cut off at its left end, since it starts at the "
                                     "window's edge: %2 of %3 pixels do not fit")
                    : QStringLiteral("%1 is cut off at the window's edge: %2 of %3 pixels "
                                     "do not fit");
            findings.append({at->second, Level::Warning,
                             message.arg(QString::fromLatin1(key))
                                 .arg(label->bounds().left() + need - kWindowWidth)
                                 .arg(need)});
        }
    };
    for (int i = 1; i <= quarvel::info::kContentCount; ++i)
        report(quarvel::info::contentKey(i), form.contentLabel(i));
    for (int i = 1; i <= quarvel::info::kPriceCount; ++i)
        report(quarvel::info::priceKey(i), form.priceLabel(i));
}

// A scrolling line too fast to read, as the ticker will scroll it after showing the document;
// `written` is the line as the file has it.
void checkSpeed(const TTickerForm& form, const std::map<QByteArray, int>& lineOf,
                const QString& written, QList<Finding>& findings) {
    const auto at = lineOf.find(QByteArray(quarvel::info::kScrollingInfo).toLower());
    if (at == lineOf.end())
        return;
    const ScrollSpeed speed = scrollSpeed(*form.LMDScrollText1, written);
    if (speed.readable)
        return;
    // Of a line longer than the ticker keeps, only that part is measured in pixels.
    const QString excess =
        speed.cut ? QStringLiteral("the %1 bytes the ticker keeps of it are %2 pixels too wide")
                        .arg(quarvel::ProfileFile::kMaxValue)
                        .arg(speed.excessWidth)
                  : QStringLiteral("%1 pixels").arg(speed.excessWidth);
    findings.append({at->second, Level::Warning,
                     QStringLiteral("%1 scrolls too fast to read: %2, where a reader follows at "
                                    "most %3 pixels a step; %4 (%5)")
                         .arg(QString::fromLatin1(quarvel::info::kScrollingInfo), speedText(speed))
                         .arg(quarvel::scroll::kReadablePixelsPerStep)
                         .arg(shortenText(speed), excess)});
}

// Characters as a reader counts them (a letter with its marks, an emoji): where each ends.
QList<qsizetype> characterEnds(const QString& text) {
    QList<qsizetype> ends;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    while (characters.toNextBoundary() > 0)
        ends.append(characters.position());
    return ends;
}

} // namespace

ScrollSpeed scrollSpeed(const quarvel::ScrollText& text, const QString& written) {
    ScrollSpeed speed;
    QString widest;
    for (const QString& line : text.lines()) {
        const int width = text.widthOf(line);
        if (width >= speed.textWidth) {
            speed.textWidth = width;
            widest = line;
        }
    }
    speed.pixelsPerStep = quarvel::scroll::pixelsPerStep(speed.textWidth);
    constexpr double kStepsPerSecond = 1000.0 / quarvel::ScrollText::kInterval;
    speed.pixelsPerSecond =
        (speed.textWidth + quarvel::scroll::kAreaWidth) * kStepsPerSecond / quarvel::scroll::kSteps;
    speed.readable = speed.textWidth <= quarvel::scroll::kReadableTextWidth;
    if (speed.readable)
        return speed;
    speed.excessWidth = speed.textWidth - quarvel::scroll::kReadableTextWidth;
    // Taken off the end: the longest beginning of the line that still reads, found by
    // halving, measured as the whole line is.
    const QList<qsizetype> ends = characterEnds(widest);
    qsizetype keep = 0;           // characters of a beginning known to read
    qsizetype over = ends.size(); // characters of one known not to
    while (over - keep > 1) {
        const qsizetype middle = (keep + over) / 2;
        if (text.widthOf(widest.left(ends[middle - 1])) <= quarvel::scroll::kReadableTextWidth)
            keep = middle;
        else
            over = middle;
    }
    // The part the ticker keeps is the beginning of the line as written: what reads of the
    // one reads of the other, and the rest of what was written goes as well.
    speed.cut = !written.isEmpty();
    const qsizetype count = speed.cut ? characterEnds(written).size() : ends.size();
    speed.keep = static_cast<int>(keep);
    speed.shortenBy = static_cast<int>(count - keep);
    return speed;
}

QString writtenText(const QByteArray& value) {
    const QByteArray kept = value.left(quarvel::ProfileFile::kMaxValue);
    const bool cut = value.size() > kept.size();
    // Read as UTF-8 where the ticker reads what it keeps so; bytes past the cut that are no
    // UTF-8 then count as one character each.
    return cut && quarvel::readsAsUtf8(kept, true) ? QString::fromUtf8(value)
                                                   : quarvel::decodeInfoText(value);
}

QString shortenText(const ScrollSpeed& speed) {
    QString text =
        QStringLiteral("shorten it by about %1 %2")
            .arg(speed.shortenBy)
            .arg(speed.shortenBy == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    if (speed.cut)
        text += QStringLiteral(", to its first %1").arg(speed.keep);
    return text;
}

QString speedText(const ScrollSpeed& speed) {
    return QStringLiteral("%1 pixels a step (%2 a second)")
        .arg(speed.pixelsPerStep, 0, 'f', 1)
        .arg(speed.pixelsPerSecond, 0, 'f', 0);
}

QList<Finding> check(const QString& path) {
    QList<Finding> findings;
    QFile file(path);
    if (!file.exists()) {
        findings.append({1, Level::Error, QStringLiteral("no such file")});
        return findings;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        findings.append(
            {1, Level::Error, QStringLiteral("cannot be read: %1").arg(file.errorString())});
        return findings;
    }
    const QList<Line> lines = quarvel::ProfileFile::scan(file.readAll());

    const QList<QByteArray> known = quarvel::info::allKeys();
    std::map<QByteArray, int> lineOf; // known keys of [Main], lower case, first occurrence
    int mainHeader = 0;
    bool inMain = false;
    bool anySection = false;
    int mainEntries = 0;
    for (const Line& line : lines) {
        if (line.kind == Line::Kind::Header) {
            anySection = true;
            const bool isMain =
                line.name.compare(quarvel::info::kSection, Qt::CaseInsensitive) == 0;
            if (isMain && mainHeader != 0)
                findings.append({line.number, Level::Warning,
                                 QStringLiteral("[%1] appears again: the ticker reads only the "
                                                "first, on line %2, and ignores this one whole")
                                     .arg(QString::fromLatin1(line.name))
                                     .arg(mainHeader)});
            inMain = isMain && mainHeader == 0;
            if (inMain)
                mainHeader = line.number;
            continue;
        }
        if (line.kind == Line::Kind::Entry && !anySection) {
            findings.append({line.number, Level::Warning,
                             QStringLiteral("%1 stands before any section and is ignored")
                                 .arg(QString::fromLatin1(line.name))});
            continue;
        }
        if (!inMain)
            continue;
        if (line.kind == Line::Kind::Other) {
            findings.append({line.number, Level::Warning,
                             QStringLiteral("a line without \"=\" is no entry and is ignored")});
            continue;
        }
        if (line.kind != Line::Kind::Entry)
            continue;
        ++mainEntries;
        const QByteArray lower = line.name.toLower();
        const QString key = QString::fromLatin1(line.name);
        if (const auto earlier = lineOf.find(lower); earlier != lineOf.end()) {
            findings.append({line.number, Level::Warning,
                             QStringLiteral("%1 appears again; the first, on line %2, wins")
                                 .arg(key)
                                 .arg(earlier->second)});
            continue;
        }
        const bool isKnown = std::any_of(known.begin(), known.end(), [&](const QByteArray& k) {
            return k.compare(line.name, Qt::CaseInsensitive) == 0;
        });
        if (!isKnown) {
            const QByteArray closest = closestKey(line.name);
            findings.append({line.number, Level::Warning,
                             closest.isEmpty()
                                 ? QStringLiteral("the ticker does not read %1").arg(key)
                                 : QStringLiteral("the ticker does not read %1; did you mean %2?")
                                       .arg(key, QString::fromLatin1(closest))});
            continue;
        }
        lineOf[lower] = line.number;
        if (line.value.size() > quarvel::ProfileFile::kMaxValue)
            findings.append(
                {line.number, Level::Warning,
                 QStringLiteral("%1 is %2 bytes long; the ticker reads only the first %3")
                     .arg(key)
                     .arg(line.value.size())
                     .arg(quarvel::ProfileFile::kMaxValue)});
        checkBytes(line, findings);
        const QByteArray read = line.value.left(quarvel::ProfileFile::kMaxValue);
        const QString text =
            quarvel::decodeInfoText(read, line.value.size() > quarvel::ProfileFile::kMaxValue);
        if (isLinkKey(line.name)) {
            checkLink(line, text, findings);
        } else {
            checkHeadline(line, text, findings);
            checkAmpersands(line, text, findings);
            checkBoldMarkers(line, text, findings);
        }
    }

    if (mainHeader == 0) {
        findings.append({1, Level::Error,
                         QStringLiteral("no [Main] section: the ticker will ignore this file")});
    } else if (mainEntries == 0) {
        findings.append(
            {mainHeader, Level::Error,
             QStringLiteral("[Main] has no entries: the ticker will ignore this file")});
    } else {
        for (const QByteArray& key : known) {
            if (lineOf.count(key.toLower()))
                continue;
            const QString name = QString::fromLatin1(key);
            const QString what = isLinkKey(key) ? QStringLiteral("its link label opens nothing")
                                 : isScrollingKey(key)
                                     ? QStringLiteral("the scrolling line will be empty")
                                     : QStringLiteral("its label will be blank");
            findings.append(
                {mainHeader, Level::Warning, QStringLiteral("%1 is missing: %2").arg(name, what)});
        }
        TTickerForm form(quarvel::TickerDependencies{.startTimers = false});
        quarvel::ProfileFile document(path);
        if (const auto shown = quarvel::content::readDocument(document))
            form.DisplayDocument(*shown);
        checkFit(form, lineOf, findings);
        using quarvel::info::kScrollingInfo;
        checkSpeed(form, lineOf,
                   document.wasCut(quarvel::info::kSection, kScrollingInfo)
                       ? writtenText(document.readWhole(quarvel::info::kSection, kScrollingInfo))
                       : QString(),
                   findings);
    }

    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

bool hasErrors(const QList<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.level == Level::Error; });
}

QString format(const QString& path, const Finding& finding) {
    return QStringLiteral("%1:%2: %3: %4")
        .arg(path)
        .arg(finding.line)
        .arg(finding.level == Level::Error ? QStringLiteral("error") : QStringLiteral("warning"),
             finding.message);
}

} // namespace quarvel::lint
