/*
 * Drives the configuration dialog as a player would, through its fields and buttons, and checks
 * three places afterwards: the controls, the Settings object it edits and the registry on disk.
 * Message boxes go to a scripted prompter, where a box has to be announced before the click that
 * raises it. Registry and Wine prefix are redirected by environment variables into a temporary
 * tree, so these must be set before a registry is opened. Further tests open the dialog from the
 * browser window, let it lose and regain the focus, and save to a full disk.
 */
#include "menu_world.h"

#include "menu/core/game_config.h"
#include "menu/core/settings.h"
#include "menu/ui/browser_window.h"
#include "menu/ui/config_dialog.h"
#include "menu/ui/picture_button.h"
#include "menu/ui/startup.h"
#include "platform/registry.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mount.h>

// Readable failure messages for texts.

namespace {

using jk::menu::ConfigDialog;
using jk::menu::Settings;
using jk::test::ScopedEnv;
using jk::test::ScriptedPrompter;

// Compared with the dialog's boxes word for word, so these keep its German exactly as it stands.
const QString Found = QStringLiteral("Jedi Knight Registry Eintrag gefunden");
const QString NotFound = QStringLiteral("Keine Jedi Knight Registry Eintrag gefunden!");

// A registry and a Wine prefix of the test's own; the dialog edits `settings`.
class ConfigDialogTest : public ::testing::Test {
protected:
    // The order of the members matters. The tree comes first because the variables below take
    // their paths from it; the dialog comes last, so that it is destroyed before the prompter and
    // the settings it works on.
    jk::test::TempTree tree;
    ScopedEnv registry{"JK_ADDONS_REGISTRY", tree.path(QStringLiteral("registry"))};
    ScopedEnv wine{"WINEPREFIX", tree.path(QStringLiteral("wine"))};
    jk::test::CurrentFolder keep;
    ScriptedPrompter prompter;
    Settings settings;
    std::unique_ptr<ConfigDialog> dialog;

    // Builds the dialog on the first call and shows the same one on later calls, so a second
    // open() tests reopening and not a fresh dialog.
    ConfigDialog &open()
    {
        if (!dialog)
            dialog = std::make_unique<ConfigDialog>(settings, prompter);
        dialog->show();
        return *dialog;
    }

    // Fills the two fields as typing would leave them. open() must have run before, as the dialog
    // does not exist until then.
    void type(const QString &folder, const QString &exe)
    {
        dialog->folderEdit->setText(folder);
        dialog->exeCombo->setEditText(exe);
    }

    // "@" stands for the temporary root in the tables.
    QString at(QString text) const { return text.replace(u'@', tree.root()); }

    // The current user's hive as stored on disk.
    QByteArray hive() const
    {
        QFile file(tree.path(QStringLiteral("registry/HKEY_CURRENT_USER.reg")));
        // A hive that was never written reads as empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Builds the line a text value has in a .reg file, for searching the stored hive.
    static QByteArray stringLine(const char *name, QString value)
    {
        // Backslashes go first. The other way round, the backslash put before a quote would itself
        // be doubled: a"b would end as a\\"b instead of a\"b.
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        return QByteArray("\"") + name + "\"=\"" + value.toUtf8() + "\"";
    }

    // Creates the game's key in the machine hive and lets the caller write into it while it is
    // open. Returns void because ASSERT_TRUE needs that; a failure leaves this helper, not the
    // test that called it.
    static void setGameEntry(const std::function<void(jk::Registry &)> &write)
    {
        jk::Registry reg(jk::RootKey::LocalMachine);
        ASSERT_TRUE(reg.openKey(jk::menu::GameEntryKey, true));
        write(reg);
    }
};

TEST_F(ConfigDialogTest, ControlsStandWhereTheFormPutsThem)
{
    ConfigDialog &config = open();
    EXPECT_EQ(config.windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(config.size(), QSize(329, 167));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(config.minimumSize(), config.maximumSize());
    EXPECT_TRUE(config.isModal());
    EXPECT_EQ(config.font().pixelSize(), 10);
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    // Allows a pixel of rounding in each direction, as the dialog's width and height are both odd.
    EXPECT_LE((config.frameGeometry().center() - centre).manhattanLength(), 2);

    struct Control {
        QWidget *widget;
        const char *name;
        QWidget *parent;
        QRect geometry; // an empty size: only the place is fixed
        QString caption;
        bool visible;
    };
    // Places are relative to the parent: the search button at (224, 40) in the group box, which
    // itself stands at (8, 0), appears at (232, 40) in the dialog. Hidden controls are listed too,
    // since they still hold settings.
    const Control controls[] = {
        {config.gameBox, "GroupBox1", &config, {8, 0, 313, 129}, "Jedi Knight", true},
        {config.folderLabel, "Label1", config.gameBox, {16, 24, 0, 0}, "Verzeichnis", true},
        {config.folderEdit, "Edit1", config.gameBox, {16, 40, 201, 24}, "", true},
        {config.searchButton, "Button1", config.gameBox, {224, 40, 73, 25}, "Suchen", true},
        {config.exeLabel, "Label2", config.gameBox, {16, 72, 0, 0}, "Exe", true},
        {config.exeCombo, "ComboBox1", config.gameBox, {16, 88, 153, 24}, "", true},
        {config.paramsLabel, "Label6", config.gameBox, {176, 72, 0, 0}, "Parameter", false},
        {config.paramsEdit, "Edit3", config.gameBox, {176, 88, 121, 24}, "", false},
        {config.cdChangeCheck, "cd_change", config.gameBox, {16, 120, 0, 0}, "CD Wechsel Aufforderung", false},
        {config.okButton, "OK", &config, {168, 136, 75, 25}, "OK", true},
        {config.cancelButton, "Abbrechen", &config, {248, 136, 75, 25}, "Abbrechen", true},
        {config.autoStartBox,
         "RadioGroup1",
         &config,
         {8, 256, 0, 0},
         "Autostart von Jedi Knight nach jeder Installation?",
         false},
        {config.autoStartYes, "Opt1", &config, {32, 304, 0, 0}, "ja", false},
        {config.autoStartNo, "Opt2", &config, {32, 280, 0, 0}, "nein", false},
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->parentWidget(), c.parent);
        EXPECT_EQ(c.widget->pos(), c.geometry.topLeft());
        // QSize counts as empty when either side is zero or less, so the entries with 0, 0 skip
        // this check and leave the size to font and style.
        if (!c.geometry.size().isEmpty()) {
            EXPECT_EQ(c.widget->size(), c.geometry.size());
        }
        EXPECT_EQ(c.widget->isVisible(), c.visible);
        // Stays empty for line edits and the combo box, which have no caption. Check boxes and
        // radio buttons are covered by QAbstractButton.
        QString caption;
        if (auto *label = qobject_cast<QLabel *>(c.widget))
            caption = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(c.widget))
            caption = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(c.widget))
            caption = box->title();
        EXPECT_EQ(caption, c.caption);
    }
    EXPECT_TRUE(config.exeCombo->isEditable());
    ASSERT_EQ(config.exeCombo->count(), 1);
    EXPECT_EQ(config.exeCombo->itemText(0), QStringLiteral("Jk.exe"));
    // QDialog passes Enter on to a default or autoDefault button. With both off, Enter in a field
    // can't set off a search or an OK, which a later test tries with real keys.
    for (QPushButton *button : {config.searchButton, config.okButton, config.cancelButton}) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    // One group: checking one option clears the other.
    config.autoStartNo->setChecked(true);
    EXPECT_FALSE(config.autoStartYes->isChecked());
    config.autoStartYes->setChecked(true);
    EXPECT_FALSE(config.autoStartNo->isChecked());
}

TEST_F(ConfigDialogTest, OpeningFillsTheControlsFromTheSettings)
{
    // The third case sets the flags differently. With equal values alone, a dialog that mixed up
    // the two would still pass.
    const struct {
        bool autoStart;
        bool cdChange;
    } cases[] = {{true, true}, {false, false}, {false, true}};
    for (const auto &c : cases) {
        // The settings change while the same dialog is hidden, so the controls must be filled at
        // each showing; filling them once in the constructor would fail from the second case on.
        settings = {"/spiele/jk/", "JK.EXE", "-windowgui", ".GER", c.autoStart, c.cdChange};
        ConfigDialog &config = open();
        EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/spiele/jk/"));
        EXPECT_EQ(config.exeCombo->currentText(), QStringLiteral("JK.EXE"));
        EXPECT_EQ(config.paramsEdit->text(), QStringLiteral("-windowgui"));
        EXPECT_EQ(config.autoStartYes->isChecked(), c.autoStart);
        EXPECT_EQ(config.autoStartNo->isChecked(), !c.autoStart);
        EXPECT_EQ(config.cdChangeCheck->isChecked(), c.cdChange);
        // Hides the dialog, which makes the next open() a real showing again.
        config.cancelButton->click();
        EXPECT_FALSE(config.isVisible());
    }
}

// One press of OK. The stored path is checked in both outcomes, because a refused OK changes the
// settings in memory as well; the registry is written just when the message is empty.
struct OkCase {
    const char *name;
    QString folder;     // typed; "@" is the temporary root
    QString exe;        // typed
    QStringList files;  // below the root; a trailing "/" makes a folder
    QString current;    // the current folder below the root
    QString storedPath; // GamePath after OK
    QString message;    // empty when OK saves and closes
};

TEST_F(ConfigDialogTest, OkChecksTheExecutableAndSaves)
{
    // A path is stored as typed plus a closing delimiter where one is missing: "@spiele/jk"
    // becomes "@spiele/jk/" although the folder on disk is SPIELE/JK. An empty folder stays empty
    // and gets no delimiter, and an empty executable name skips the search for the file, so even
    // "@nirgends" is accepted.
    const OkCase cases[] = {
        {"delimiter appended, name found without regard to case",
         "@SPIELE/JK",
         "Jk.exe",
         {"SPIELE/JK/JK.EXE"},
         "",
         "@SPIELE/JK/",
         ""},
        {"folder with its delimiter stored unchanged",
         "@SPIELE/JK/",
         "Jk.exe",
         {"SPIELE/JK/jk.exe"},
         "",
         "@SPIELE/JK/",
         ""},
        {"folder typed in another case", "@spiele/jk", "JK.EXE", {"SPIELE/JK/Jk.exe"}, "", "@spiele/jk/", ""},
        {"empty executable and folder accepted unchecked", "", "", {}, "", "", ""},
        {"empty executable accepted unchecked", "@nirgends", "", {}, "", "@nirgends/", ""},
        {"empty folder: the current folder", "", "Jk.exe", {"cur/JK.exe"}, "cur", "", ""},
        {"empty folder, not in the current folder",
         "",
         "Jk.exe",
         {"SPIELE/JK/JK.EXE", "leer/"},
         "leer",
         "",
         "Kann Jk.exe nicht finden!"},
        {"missing executable", "@X", "Jk.exe", {}, "", "@X/", "Kann @X/Jk.exe nicht finden!"},
        // A Windows folder is not looked up through the prefix; it keeps its backslash.
        {"Windows folder typed",
         "C:\\SPIELE\\JK",
         "Jk.exe",
         {},
         "",
         "C:\\SPIELE\\JK\\",
         "Kann C:\\SPIELE\\JK\\Jk.exe nicht finden!"},
        {"a folder is no executable",
         "@SPIELE/JK",
         "Jk.exe",
         {"SPIELE/JK/JK.EXE/"},
         "",
         "@SPIELE/JK/",
         "Kann @SPIELE/JK/Jk.exe nicht finden!"},
    };
    // Numbers the cases, giving each its own folder, case0/ and so on. Otherwise a JK.EXE or a
    // hive left by one case could decide the next.
    int n = 0;
    for (const OkCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = QStringLiteral("case%1/").arg(n++);
        // Takes the place of the fixture's registry for one round; it has to be set before the
        // dialog is used, as OK writes to wherever the variable points.
        ScopedEnv ownRegistry("JK_ADDONS_REGISTRY", tree.path(root + QStringLiteral("registry")));
        // A trailing slash makes a folder, which is how one case gets a folder by the name of
        // JK.EXE.
        for (const QString &file : c.files)
            file.endsWith(u'/') ? tree.mkdir(root + file) : tree.write(root + file, "MZ");
        // With no current folder in the table this is the case's own folder, where no executable
        // lies directly.
        QDir::setCurrent(tree.mkdir(root + c.current));
        // Like at(), but with the folder of this case as the root: in the eighth case "@X" becomes
        // case7/X below the temporary root.
        const auto inCase = [&](QString text) { return text.replace(u'@', tree.path(root)); };

        // The hidden controls carry their settings through.
        settings = {"", "", "-windowgui", ".GER", false, false};
        ScriptedPrompter boxes;
        // A dialog of its own per case, so nothing typed earlier can linger in the fields.
        ConfigDialog config(settings, boxes);
        config.show();
        config.folderEdit->setText(inCase(c.folder));
        config.exeCombo->setEditText(c.exe);
        // click() runs the whole OK handler before it returns, so the box must be announced first.
        if (!c.message.isEmpty())
            boxes.expect(inCase(c.message));
        config.okButton->click();

        // Holds for a refused OK too: path and executable go into the settings before the file is
        // looked for.
        EXPECT_EQ(settings.GamePath, inCase(c.storedPath));
        EXPECT_EQ(settings.GameExe, c.exe);
        EXPECT_EQ(boxes.pending(), 0);
        // hive() reads the fixture's registry folder, so the hive of this case has to be read
        // here.
        const QByteArray stored = [&] {
            QFile file(tree.path(root + QStringLiteral("registry/HKEY_CURRENT_USER.reg")));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // An empty message stands for success: the dialog closes, and the hidden parameters and
        // switches are stored along with the two visible fields.
        if (c.message.isEmpty()) {
            EXPECT_FALSE(config.isVisible());
            EXPECT_EQ(config.result(), QDialog::Accepted);
            EXPECT_TRUE(stored.contains(stringLine("Jedi_path", inCase(c.storedPath)))) << stored.toStdString();
            EXPECT_TRUE(stored.contains(stringLine("Jedi_exe", c.exe)));
            EXPECT_TRUE(stored.contains(stringLine("Jedi_param", "-windowgui")));
            EXPECT_TRUE(stored.contains(stringLine("lang_ext", ".GER")));
            EXPECT_TRUE(stored.contains("\"cd_change\"=dword:00000000"));
            EXPECT_TRUE(stored.contains("\"start\"=dword:00000000"));
        } else {
            // Open, nothing written, and the controls show what was entered.
            EXPECT_TRUE(config.isVisible());
            EXPECT_FALSE(stored.contains("Jedi_path")) << stored.toStdString();
            // The field shows the path with its delimiter: "@X" was typed, "@X/" is on display
            // after the box.
            EXPECT_EQ(config.folderEdit->text(), inCase(c.storedPath));
            EXPECT_EQ(config.exeCombo->currentText(), c.exe);
            EXPECT_EQ(config.paramsEdit->text(), QStringLiteral("-windowgui"));
            EXPECT_FALSE(config.autoStartYes->isChecked());
        }
    }
}

TEST_F(ConfigDialogTest, FailedOkStaysInForceAfterCancelAndReopening)
{
    // An older path, different from the one typed below, so that it is clear which of the two
    // survives.
    settings.GamePath = at("@alt/");
    settings.GameExe = QStringLiteral("JK.EXE");
    ConfigDialog &config = open();
    type(at("@X"), QStringLiteral("Jk.exe"));
    prompter.expect(at("Kann @X/Jk.exe nicht finden!"));
    config.okButton->click();
    config.cancelButton->click();
    EXPECT_FALSE(config.isVisible());
    EXPECT_EQ(config.result(), QDialog::Rejected);

    // Reopening fills the fields from the settings. They hold the refused entry, since Cancel does
    // not bring back the older path.
    open();
    EXPECT_EQ(config.folderEdit->text(), at("@X/"));
    EXPECT_EQ(config.exeCombo->currentText(), QStringLiteral("Jk.exe"));
    // The change lives in memory alone: neither the refused OK nor the cancel created the key.
    EXPECT_FALSE(jk::menu::SettingsKeyExists());
}

// One press of Suchen: what the machine hive holds, the boxes in the order they appear, and the
// two fields afterwards.
struct LookUpCase {
    const char *name;
    std::function<void()> entry; // what HKEY_LOCAL_MACHINE holds
    QStringList boxes;
    QString folder; // the fields afterwards
    QString exe;
};

TEST_F(ConfigDialogTest, SuchenFillsTheFieldsFromTheGameEntry)
{
    // Makes a step that writes the given text as the Executable value. The outer lambda copies the
    // text because it runs later, from the table; the inner one may refer to it, as setGameEntry
    // calls it before returning.
    const auto value = [](const QString &text) {
        return [text] { setGameEntry([&](jk::Registry &reg) { reg.writeString("Executable", text); }); };
    };
    const LookUpCase cases[] = {
        // No key: not a word, and the edits stay.
        {"no key", [] {}, {}, "/bearbeitet/", "Edited.exe"},
        // Every box refills the controls: the edits give way to the settings.
        {"no value",
         [] { setGameEntry([](jk::Registry &reg) { reg.writeString("Path", "C:\\"); }); },
         {NotFound},
         "/gespeichert/",
         "Saved.exe"},
        {"full path, no prefix to map it", value("C:\\Games\\Jedi\\JK.EXE"), {Found}, "C:\\Games\\Jedi\\", "JK.EXE"},
        {"no backslash", value("JK.EXE"), {Found}, "", "JK.EXE"},
        {"empty", value(""), {Found}, "", ""},
        {"not a text",
         [] { setGameEntry([](jk::Registry &reg) { reg.writeInteger("Executable", 1); }); },
         {Found, "Invalid data type for 'Executable'"},
         "/gespeichert/",
         "Saved.exe"},
    };
    int n = 0;
    for (const LookUpCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv ownRegistry("JK_ADDONS_REGISTRY", tree.path(QStringLiteral("lookup%1").arg(n++)));
        // Runs after the case's own registry is in force, so the entry lands there and not in the
        // fixture's.
        c.entry();
        // Saved, edited and found texts all differ, so the fields show which of the three they
        // were filled from.
        settings = {"/gespeichert/", "Saved.exe", "", ".GER", true, true};
        ScriptedPrompter boxes;
        for (const QString &text : c.boxes)
            boxes.expect(text);
        ConfigDialog config(settings, boxes);
        config.show();
        config.folderEdit->setText(QStringLiteral("/bearbeitet/"));
        config.exeCombo->setEditText(QStringLiteral("Edited.exe"));
        config.searchButton->click();

        EXPECT_EQ(boxes.pending(), 0);
        EXPECT_EQ(config.folderEdit->text(), c.folder);
        EXPECT_EQ(config.exeCombo->currentText(), c.exe);
        EXPECT_TRUE(config.isVisible());
        // Nothing becomes a setting before OK.
        EXPECT_EQ(settings.GamePath, QStringLiteral("/gespeichert/"));
        EXPECT_FALSE(jk::menu::SettingsKeyExists());
    }
}

TEST_F(ConfigDialogTest, DamagedMachineHiveIsReportedWithItsPath)
{
    const QString file = tree.write(QStringLiteral("registry/HKEY_LOCAL_MACHINE.reg"),
                                    "Windows Registry Editor Version 5.00\n\nKaputt\n");
    settings.GamePath = QStringLiteral("/gespeichert/");
    ConfigDialog &config = open();
    config.folderEdit->setText(QStringLiteral("/bearbeitet/"));
    prompter.expect(QStringLiteral("Damaged registry file ") + file + QStringLiteral(", line 3: unrecognised line."));
    config.searchButton->click();
    EXPECT_EQ(prompter.pending(), 0);
    // An error box refills the controls like the other boxes do, so the edit has given way to the
    // stored path.
    EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/gespeichert/"));
}

TEST_F(ConfigDialogTest, GameInstalledUnderWineIsFoundThroughThePrefix)
{
    // Wine's machine hive with its escapes, and the c: drive link.
    tree.write(QStringLiteral("wine/system.reg"),
               "WINE REGISTRY Version 2\n"
               ";; All keys relative to \\\\Machine\n\n"
               "#arch=win32\n\n"
               "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1602012345\n"
               "#time=1d6a0b1c2d3e4f5\n"
               "\"Executable\"=\"C:\\\\Spiele\\\\J\\x00e4ger \\\"Ritter\\\"\\\\JK.EXE\"\n"
               "\"Install Path\"=\"C:\\\\Spiele\\\\J\\x00e4ger \\\"Ritter\\\"\"\n");
    // Decoded, the value reads C:\Spiele\Jäger "Ritter"\JK.EXE. Folder and file are in lower case
    // on disk, so both have to be found without regard to case.
    const QString game = tree.mkdir(QString::fromUtf8("wine/drive_c/spiele/jäger \"ritter\""));
    tree.write(QString::fromUtf8("wine/drive_c/spiele/jäger \"ritter\"/jk.exe"), "MZ");
    tree.mkdir(QStringLiteral("wine/dosdevices"));
    // A relative link target counts from the link's own folder, so ../drive_c leads from
    // dosdevices to wine/drive_c.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), tree.path(QStringLiteral("wine/dosdevices/c:"))));

    ConfigDialog &config = open();
    prompter.expect(Found);
    config.searchButton->click();
    // The folder comes back as a path on disk, in the spelling used there and through drive_c
    // instead of the link. The name of the executable keeps the registry's spelling, although the
    // file is jk.exe.
    EXPECT_EQ(config.folderEdit->text(), game + u'/');
    EXPECT_EQ(config.exeCombo->currentText(), QStringLiteral("JK.EXE"));

    // No box is scripted for this click: the check must find jk.exe under the name JK.EXE without
    // complaint.
    config.okButton->click();
    EXPECT_FALSE(config.isVisible());
    EXPECT_EQ(settings.GamePath, game + u'/');
    EXPECT_TRUE(hive().contains(stringLine("Jedi_path", game + u'/'))) << hive().toStdString();
    EXPECT_TRUE(hive().contains(stringLine("Jedi_exe", "JK.EXE")));
    // The prefix is only read: our machine hive stays unwritten.
    EXPECT_FALSE(tree.exists(QStringLiteral("registry/HKEY_LOCAL_MACHINE.reg")));
}

TEST_F(ConfigDialogTest, EnterDoesNotAcceptAndEscCancels)
{
    // Whichever button Enter pressed would show a box the script does not allow.
    setGameEntry([](jk::Registry &reg) { reg.writeString("Executable", "C:\\JK\\JK.EXE"); });
    settings.GamePath = QStringLiteral("/gespeichert/");
    ConfigDialog &config = open();
    config.activateWindow();
    // Keyboard focus needs an active window, so the keys wait until the window system has
    // activated the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
    type(at("@X"), QStringLiteral("Jk.exe"));
    // The casts give both pointers one type, without which the braces could not form a list to
    // loop over.
    for (QWidget *field : {static_cast<QWidget *>(config.folderEdit), static_cast<QWidget *>(config.exeCombo)}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        // Qt::Key_Enter is the key on the numeric keypad and a code of its own beside Key_Return.
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_TRUE(config.isVisible()) << field->objectName().toStdString();
    }
    // Nothing was asked, taken or added to the list.
    EXPECT_TRUE(prompter.shown().isEmpty());
    EXPECT_EQ(settings.GamePath, QStringLiteral("/gespeichert/"));
    // By default an editable QComboBox adds the typed text to its list on Enter; the count still
    // being 1 shows that this one does not.
    EXPECT_EQ(config.exeCombo->count(), 1);

    QTest::keyClick(config.folderEdit, Qt::Key_Escape);
    EXPECT_FALSE(config.isVisible());
    EXPECT_EQ(config.result(), QDialog::Rejected);
    EXPECT_EQ(settings.GamePath, QStringLiteral("/gespeichert/"));
    EXPECT_FALSE(jk::menu::SettingsKeyExists());

    // The close box changes nothing either; reopening shows the settings.
    open();
    type(at("@Y"), QStringLiteral("Y.exe"));
    // Closes the window as its close box would, with edits still in the fields.
    config.close();
    EXPECT_FALSE(config.isVisible());
    open();
    EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/gespeichert/"));
}

// Shows each box over the dialog, as a window system does: the box takes
// the focus while it is open, and the dialog hears that it is active again
// only once the handler that asked has gone on.
class BoxesOverTheDialog : public ScriptedPrompter {
public:
    // Set by the test once the dialog exists, as the dialog needs the prompter first. It must be
    // set before the first question, which dereferences it.
    QWidget *dialog = nullptr;

    jk::BoxButton ask(const jk::MessageBox &box) override
    {
        // The script checks the box and supplies the answer; the real box below is there just for
        // its effect on the focus.
        const jk::BoxButton answer = ScriptedPrompter::ask(box);
        QMessageBox shown(QMessageBox::NoIcon, box.caption, box.text, QMessageBox::Ok, dialog);
        // exec() blocks, so what happens to the open box is queued beforehand and runs inside its
        // event loop. The box has to be active and the dialog inactive before it is accepted, or
        // the change of focus would go untested.
        QTimer::singleShot(0, &shown, [this, &shown] {
            shown.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; }));
            EXPECT_FALSE(dialog->isActiveWindow());
            shown.accept();
        });
        shown.exec();
        // Queued, not called: it runs once control is back in an event loop, which is after the
        // handler that asked has filled the fields.
        QTimer::singleShot(0, dialog, [this] { dialog->activateWindow(); });
        return answer;
    }
};

TEST_F(ConfigDialogTest, ActiveAgainAfterItsOwnBoxKeepsWhatSuchenFound)
{
    setGameEntry([](jk::Registry &reg) { reg.writeString("Executable", "C:\\Games\\Jedi\\JK.EXE"); });
    settings = {"/gespeichert/", "Saved.exe", "", ".GER", true, true};
    BoxesOverTheDialog boxes;
    ConfigDialog config(settings, boxes);
    boxes.dialog = &config;
    config.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&config));

    boxes.expect(Found);
    config.searchButton->click();
    // This wait runs the event loop and with it the queued activation. Had the dialog taken its
    // own box for another application, it would show the saved texts again from here on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
    EXPECT_EQ(boxes.pending(), 0);
    EXPECT_EQ(config.folderEdit->text(), QStringLiteral("C:\\Games\\Jedi\\"));
    EXPECT_EQ(config.exeCombo->currentText(), QStringLiteral("JK.EXE"));
}

TEST_F(ConfigDialogTest, ActiveAgainAfterAnotherApplicationShowsTheSettings)
{
    settings = {"/gespeichert/", "Saved.exe", "-x", ".GER", true, true};
    ConfigDialog &config = open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
    // The second round shows that the dialog still refills after it has done so once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        type(QStringLiteral("/bearbeitet/"), QStringLiteral("Edited.exe"));
        // The setting is "yes", so a refill can be told by the radio buttons too.
        config.autoStartNo->setChecked(true);
        // A window that is none of the program's widgets takes the focus, as
        // another application's would.
        QWindow elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        elsewhere.requestActivate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !config.isActiveWindow(); }));
        // Qt reports no active window when the focus has left the program's widgets. With a
        // message box of the program it would name that box, and this is what separates this case
        // from the test before.
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        // Away, the dialog keeps what was typed; back, it shows the settings.
        EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/bearbeitet/"));
        config.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&config));
        EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/gespeichert/"));
        EXPECT_EQ(config.exeCombo->currentText(), QStringLiteral("Saved.exe"));
        EXPECT_TRUE(config.autoStartYes->isChecked());
    }
}

// For the dialog as the browser window owns it; the standalone fixture above has neither an engine
// nor a CD.
class ConfigFromBrowserTest : public ::testing::Test, protected jk::test::MenuWorld {};

TEST_F(ConfigFromBrowserTest, ConfigurationPictureOpensTheDialogModally)
{
    const QString cd = makeCd();
    // The settings key is put in place before the start, as the other tests that call startMenu
    // do.
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    ScriptedPrompter prompter;
    auto program = jk::menu::startMenu(prompter, engine, {}, cd, cd);
    ASSERT_TRUE(program.browser);
    // The cast gives null for a dialog of another class, so the check below covers the type as
    // well as the presence.
    auto *config = qobject_cast<ConfigDialog *>(program.browser->configDialog());
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->isVisible());

    // Changed after the dialog was made and before it is opened, so the combo box can show this
    // name only if opening reads the window's settings.
    program.browser->settings.GameExe = QStringLiteral("JK.EXE");
    bool seen = false;
    // Queued before the click, because the click does not return while the modal dialog is open;
    // the lambda then runs inside the dialog's event loop and closes it with OK.
    QTimer::singleShot(0, config, [&] {
        seen = QApplication::activeModalWidget() == config;
        EXPECT_EQ(config->exeCombo->currentText(), QStringLiteral("JK.EXE"));
        // What OK takes lands in the browser window's settings.
        config->exeCombo->setEditText(QString());
        // The folder does not have to exist, as the empty executable name above keeps OK from
        // looking for a file.
        config->folderEdit->setText(QStringLiteral("/spiele"));
        config->okButton->click();
    });
    QTest::mouseClick(program.browser->configButton, Qt::LeftButton);
    // Without this, a dialog that never opened would leave the lambda and its checks unrun at this
    // point.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(config->isVisible());
    EXPECT_EQ(program.browser->settings.GamePath, QStringLiteral("/spiele/"));
    EXPECT_EQ(program.browser->settings.GameExe, QString());
    // Opened afresh to read what was stored, apart from the settings in memory checked above.
    jk::Registry reg(jk::RootKey::CurrentUser);
    ASSERT_TRUE(reg.openKeyReadOnly(jk::menu::SettingsKey));
    EXPECT_EQ(reg.readString("Jedi_path"), QStringLiteral("/spiele/"));
    // The test never sets this value itself: OK stores the settings that have no control here as
    // well.
    EXPECT_EQ(reg.readString("lang_ext"), QStringLiteral(".GER"));
}

} // namespace

namespace {

// The settings' hive on a real, full file system (needs the right to mount).
TEST_F(ConfigDialogTest, FullDiskLeavesTheDialogOpenWithTheReason)
{
    const QString disk = tree.mkdir(QStringLiteral("disk"));
    // The 16k limit makes the disk quick to fill. Where mounting is refused the test is skipped
    // and does not fail.
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // Unmounts on any way out of the test, a failed ASSERT included, and before the fixture's
    // members, the tree among them, are destroyed. MNT_DETACH takes the mount away even while
    // something on it is still in use.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{disk};
    ScopedEnv ownRegistry("JK_ADDONS_REGISTRY", disk + QStringLiteral("/registry"));
    // The key is created while there is still room, so that the first thing to fail later is
    // writing a value, not creating the key.
    ASSERT_TRUE(jk::Registry(jk::RootKey::CurrentUser).openKey(jk::menu::SettingsKey, true));
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // Writes a kilobyte at a time until the disk refuses. QFile buffers what it is given, so
    // without flush() the lack of space would not show in the loop.
    while (filler.write(QByteArray(1024, 'x')) == 1024 && filler.flush()) {}
    filler.close();

    ConfigDialog &config = open();
    // An empty executable name passes OK's check, so the click gets as far as saving.
    type(QStringLiteral("/spiele/"), QString());
    // The registry's own error text; the dialog stays open for another try.
    prompter.expect(QStringLiteral("Failed to set data for 'Jedi_path'"));
    config.okButton->click();
    EXPECT_TRUE(config.isVisible());
    EXPECT_EQ(prompter.pending(), 0);
    // The entry is still in the field after the error, ready for another OK.
    EXPECT_EQ(config.folderEdit->text(), QStringLiteral("/spiele/"));
}

} // namespace
