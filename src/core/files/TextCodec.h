// SPDX-FileCopyrightText: 2026 The Quarvel developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

namespace quarvel {

// Info file text for display: UTF-8 when the bytes are valid UTF-8, else Windows-1252, the
// code page such files were written in. When the value `wasCut` at a byte count, a UTF-8
// text that ends inside its last character still counts as UTF-8 and the broken character
// is dropped; otherwise such an ending is Windows-1252 text ("Caf\xE9").
QString decodeInfoText(const QByteArray& bytes, bool wasCut = false);

// Whether decodeInfoText reads `bytes` as UTF-8 (else as Windows-1252).
bool readsAsUtf8(const QByteArray& bytes, bool wasCut = false);

// The number of leading bytes of `bytes` that form complete, valid UTF-8 characters.
qsizetype validUtf8Prefix(const QByteArray& bytes);

} // namespace quarvel
