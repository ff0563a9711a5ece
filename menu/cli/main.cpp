// velmora-cli: the menu program's work from a terminal.

#include "commands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("list"))
        return jk::menu::cli::listCommand(args, out, err);
    err << "usage: velmora-cli list FOLDER\n";
    return 1;
}
