// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DesktopOpener.h"

#include <QProcess>

#include <algorithm>
#include <array>

#include "SessionBus.h"

namespace quarvel {

std::optional<QString> desktopTarget(const QString& target) {
    const QString text = target.trimmed();
    if (text.isEmpty() || std::any_of(text.cbegin(), text.cend(),
                                      [](QChar c) { return c.category() == QChar::Other_Control; }))
        return std::nullopt;

    static constexpr std::array<QLatin1String, 3> kSchemes = {
        QLatin1String("http:"), QLatin1String("https:"), QLatin1String("mailto:")};
    for (const QLatin1String scheme : kSchemes)
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return text.size() > scheme.size()
                       ? std::optional<QString>(QString(scheme) + text.sliced(scheme.size()))
                       : std::nullopt;

    const QLatin1String www("www.");
    if (text.startsWith(www, Qt::CaseInsensitive) && text.size() > www.size())
        return QStringLiteral("http://") + text;
    return std::nullopt;
}

void openWithDesktop(const QString& target) {
    const std::optional<QString> opened = desktopTarget(target);
    if (!opened)
        return;
    QProcess opener;
    opener.setProgram(QStringLiteral("xdg-open"));
    opener.setArguments({*opened});
    opener.setProcessEnvironment(sessionbus::forChildren());
    opener.startDetached();
}

} // namespace quarvel
