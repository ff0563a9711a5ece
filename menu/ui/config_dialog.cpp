#include "config_dialog.h"

#include "installed_dialog.h"
#include "menu/core/game_config.h"
#include "platform/prompt.h"
#include "resources.h"
#include "screen_centre.h"
#include "window_scale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace jk::menu {

namespace {

// The dialog becomes active again whenever one of its own boxes closes.
// Qt delivers that activation later, through the event loop, after the
// handler has gone on; so the refill runs here, at once, the way the
// handlers rely on it.
class RefillingPrompter : public Prompter {
public:
    RefillingPrompter(Prompter &inner, std::function<void()> refill) : inner_(inner), refill_(std::move(refill)) {}

    BoxButton ask(const MessageBox &box) override
    {
        const BoxButton answer = inner_.ask(box);
        refill_();
        return answer;
    }
    std::optional<QStringList> chooseFiles(const OpenFileRequest &request) override
    {
        return inner_.chooseFiles(request);
    }

private:
    Prompter &inner_;
    std::function<void()> refill_;
};

constexpr QSize ClientSize(329, 167);

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Enter in a field must not accept the dialog: no button is ever the default.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

ConfigDialog::ConfigDialog(Settings &settings, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      settings_(settings), prompter_(prompter),
      boxes_(std::make_unique<RefillingPrompter>(prompter, [this] { fillFromSettings(); }))
{
    setObjectName(QStringLiteral("Config"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    createControls();
    setScale(1);
    // The focus can go to another application from one of the dialog's boxes too.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible())
            refillOnActivation_ = true;
    });
}

ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::createControls()
{
    const auto place = [this](auto *control, const char *name, const QRect &design) {
        control->setObjectName(QLatin1String(name));
        layout_.place(control, design);
        return control;
    };
    // An empty size: the control takes what its text asks for.
    gameBox = place(new QGroupBox(QStringLiteral("Jedi Knight"), this), "GroupBox1", {8, 0, 313, 129});
    folderLabel = place(new QLabel(QStringLiteral("Verzeichnis"), gameBox), "Label1", {16, 24, 0, 0});
    folderEdit = place(new QLineEdit(gameBox), "Edit1", {16, 40, 201, 24});
    searchButton = place(button(QStringLiteral("Suchen"), "Button1", gameBox), "Button1", {224, 40, 73, 25});
    exeLabel = place(new QLabel(QStringLiteral("Exe"), gameBox), "Label2", {16, 72, 0, 0});
    exeCombo = place(new QComboBox(gameBox), "ComboBox1", {16, 88, 153, 24});
    exeCombo->setEditable(true);
    // Enter in the field must not add what was typed to the list.
    exeCombo->setInsertPolicy(QComboBox::NoInsert);
    exeCombo->addItem(QStringLiteral("Jk.exe"));
    paramsLabel = place(new QLabel(QStringLiteral("Parameter"), gameBox), "Label6", {176, 72, 0, 0});
    paramsEdit = place(new QLineEdit(gameBox), "Edit3", {176, 88, 121, 24});
    cdChangeCheck =
        place(new QCheckBox(QStringLiteral("CD Wechsel Aufforderung"), gameBox), "cd_change", {16, 120, 0, 0});

    okButton = place(button(QStringLiteral("OK"), "OK", this), "OK", {168, 136, 75, 25});
    cancelButton = place(button(QStringLiteral("Abbrechen"), "Abbrechen", this), "Abbrechen", {248, 136, 75, 25});
    installedButton = place(button(QStringLiteral("Installierte Add-ons..."), "InstalledAddOns", this),
                            "InstalledAddOns", {8, 136, 150, 25});

    autoStartBox = place(new QGroupBox(QStringLiteral("Autostart von Jedi Knight nach jeder Installation?"), this),
                         "RadioGroup1", {8, 256, 0, 0});
    autoStartYes = place(new QRadioButton(QStringLiteral("ja"), this), "Opt1", {32, 304, 0, 0});
    autoStartNo = place(new QRadioButton(QStringLiteral("nein"), this), "Opt2", {32, 280, 0, 0});
    autoStartGroup_ = new QButtonGroup(this);
    autoStartGroup_->addButton(autoStartYes);
    autoStartGroup_->addButton(autoStartNo);

    // Never shown, but they carry their settings through the dialog.
    for (QWidget *hidden : std::initializer_list<QWidget *>{paramsLabel, paramsEdit, cdChangeCheck, autoStartBox,
                                                            autoStartYes, autoStartNo})
        hidden->hide();

    setTabOrder(folderEdit, searchButton);
    setTabOrder(searchButton, exeCombo);
    setTabOrder(exeCombo, okButton);
    setTabOrder(okButton, cancelButton);
    setTabOrder(cancelButton, installedButton);

    connect(searchButton, &QPushButton::clicked, this, &ConfigDialog::searchGameEntry);
    connect(okButton, &QPushButton::clicked, this, &ConfigDialog::acceptSettings);
    connect(cancelButton, &QPushButton::clicked, this, &ConfigDialog::cancel);
    connect(installedButton, &QPushButton::clicked, this, &ConfigDialog::showInstalled);
}

void ConfigDialog::setScale(int scale)
{
    drawAtScale(*this, formFont(), scale);
    setFixedSize(ClientSize * scale);
    layout_.apply(scale);
}

QRect ConfigDialog::designPlace(const QWidget *control) const
{
    return layout_.designPlace(control);
}

bool ConfigDialog::report(const std::function<void()> &command)
{
    return runReported(*boxes_, command);
}

void ConfigDialog::fillFromSettings()
{
    folderEdit->setText(settings_.GamePath);
    exeCombo->setEditText(settings_.GameExe);
    paramsEdit->setText(settings_.GameParams);
    (settings_.AutoStart ? autoStartYes : autoStartNo)->setChecked(true);
    cdChangeCheck->setChecked(settings_.CdChange);
}

void ConfigDialog::searchGameEntry()
{
    report([this] {
        // The notice has refilled the controls by the time the split is written.
        if (const auto found = lookUpGameEntry(*boxes_)) {
            folderEdit->setText(found->folder);
            exeCombo->setEditText(found->exe);
        }
    });
}

void ConfigDialog::acceptSettings()
{
    ConfigFields fields;
    fields.folder = folderEdit->text();
    fields.exe = exeCombo->currentText();
    fields.params = paramsEdit->text();
    fields.cdChange = cdChangeCheck->isChecked();
    fields.autoStart = autoStartYes->isChecked();
    bool saved = false;
    report([&] { saved = acceptConfig(settings_, fields, *boxes_); });
    if (saved)
        accept();
}

void ConfigDialog::cancel()
{
    reject();
}

void ConfigDialog::showInstalled()
{
    // The list's own boxes do not refill the fields: edits not yet taken stay.
    runReported(prompter_, [this] {
        if (settings_.GamePath.isEmpty()) {
            MessageBox box;
            box.text = QStringLiteral("Wählen Sie erst ihr Jedi Knight Verzeichnis in der Konfiguration aus.");
            box.buttons = {BoxButton::Ok};
            prompter_.ask(box);
            return;
        }
        InstalledDialog installed(settings_.GamePath, prompter_, sweepLeftovers, this);
        installed.exec();
    });
}

void ConfigDialog::setVisible(bool visible)
{
    // Drawn for the screen it opens on before it shows, so that it is
    // centred at that size.
    if (visible && !isVisible())
        setScale(ownerScale(*this));
    QDialog::setVisible(visible);
}

void ConfigDialog::showEvent(QShowEvent *event)
{
    centreOnScreen(*this);
    QDialog::showEvent(event);
    // Opening is the first activation; the ones after its own boxes come
    // through the refilling prompter.
    fillFromSettings();
    refillOnActivation_ = false;
}

void ConfigDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (!isActiveWindow()) {
        // No window of the program took the focus: another application did.
        refillOnActivation_ = QApplication::activeWindow() == nullptr;
    } else if (std::exchange(refillOnActivation_, false)) {
        fillFromSettings();
    }
}

void ConfigDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jk::menu
