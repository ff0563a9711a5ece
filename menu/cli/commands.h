#pragma once
// The commands of velmora-cli, each in a file of its own.

#include <QStringList>

class QTextStream;

namespace jk::menu::cli {

// list FOLDER: the folder as the browser window shows it after start-up.
int listCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// install FOLDER [NAME...]: the installer's run; `gamePath` is null when
// --game was not given, and the settings' GamePath is used.
int installCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace jk::menu::cli
