#pragma once
// The commands of velmora-cli, each in a file of its own.

#include <QStringList>

class QTextStream;

namespace jk::menu::cli {

// list FOLDER: the folder as the browser window shows it after start-up.
int listCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// The game folder the commands work on: `gamePath` as given by --game (a
// relative one from the current folder), or when it is null the settings'
// GamePath, whose problems are said on `err`.
QString gameFolder(const QString &gamePath, QTextStream &err);

// install FOLDER [NAME...]: the installer's run; `gamePath` as for gameFolder().
int installCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err);

// installed: the installs in effect in the game folder, oldest first.
int installedCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err);

// remove ID: undoes one install.
int removeCommand(const QString &gamePath, const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace jk::menu::cli
