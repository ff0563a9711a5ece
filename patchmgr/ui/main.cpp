// Tavrin: start-up creates the main window (which reads the settings and
// scans the stores), then the properties dialog and the about box, and runs until the window closes.

#include "about_box.h"
#include "main_window.h"
#include "property_form.h"
#include "platform/prompt.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/qt_sound_player.h"
#include "platform/shell.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrin"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));
    jk::setApplicationTitle(QStringLiteral("Tavrin"));

    jk::QtPrompter prompter;
    jk::QtSoundPlayer sound;
    jk::SystemShell shell;

    jk::tavrin::TForm1 form(prompter, sound, shell);
    prompter.setParent(&form);
    jk::tavrin::TPropertyForm properties(&form);
    form.setPropertyForm(&properties);
    jk::tavrin::TAboutBox about(shell, &form);
    form.setAboutBox(&about);

    form.show();
    return app.exec();
}
