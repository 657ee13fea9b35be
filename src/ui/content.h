#pragma once

#include <QString>

// The info file: where it lives and the seed copy that ships beside the program.
namespace content {

// The info file in the data folder.
QString infoFilePath();

// The seed file: info.txt in the program's own folder.
QString seedFilePath();

// Copies `seed` over `target` and then deletes the seed. Does nothing when the seed is
// missing, keeps the seed when the copy fails, and never deletes anything when the two
// name one file. Nothing is reported.
void moveSeed(const QString& seed, const QString& target);

} // namespace content
