// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAccessibleInterface>

namespace quarvel {

// What a screen reader reads of the Log window's text: the log's text through the text
// interface, as it reads a read-only text box, with the caret, the selection and where each
// character is drawn. A factory for QAccessible::installFactory: an interface for a
// quarvel::LogView, none for anything else.
QAccessibleInterface* logViewAccessible(const QString& key, QObject* object);

} // namespace quarvel
