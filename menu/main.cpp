// Velmora, the add-on CD's front end: start-up, then the browser window until
// it closes. `menu [CD-FOLDER]` runs the installed program on a mounted CD.

#include "menu/ui/startup.h"
#include "menu/core/unzip_engine.h"
#include "platform/qt/qt_prompter.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    jk::menu::ZipEngine engine;
    jk::QtPrompter prompter;
    jk::menu::MenuProgram program =
        jk::menu::startMenu(prompter, engine, app.arguments().mid(1, 1), QApplication::applicationDirPath());
    if (program.MainForm)
        prompter.setParent(program.MainForm.get());
    if (!program.serve)
        return program.MainForm ? 0 : 1;
    return app.exec();
}
