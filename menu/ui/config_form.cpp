/*
 * Builds a fixed-size dialog and carries settings between its controls and the Settings object it
 * was given. FormActivate fills the controls from the settings; OKClick collects the controls into
 * a ConfigFields and closes the dialog only if acceptConfig says yes. Message boxes go through a
 * wrapper that calls FormActivate after each answer, which replaces unsaved input with the stored
 * values. Handlers therefore read the controls before a box can appear and write them after the
 * last one.
 */
#include "config_form.h"

#include "menu/core/game_config.h"
#include "platform/prompt.h"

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
#include <QScreen>

namespace jk::menu {

namespace {

// The dialog becomes active again whenever one of its own boxes closes.
// Qt delivers that activation later, through the event loop, after the
// handler has gone on; so the refill runs here, at once, the way the
// handlers rely on it.
class RefillingPrompter : public Prompter {
public:
    // Holds a reference, so the inner prompter has to outlive the dialog that owns this wrapper.
    RefillingPrompter(Prompter &inner, std::function<void()> refill) : inner_(inner), refill_(std::move(refill)) {}

    BoxButton ask(const MessageBox &box) override
    {
        const BoxButton answer = inner_.ask(box);
        // Runs before the answer is handed back, so the code after a call to ask already finds the
        // refilled controls.
        refill_();
        return answer;
    }
    std::optional<QStringList> chooseFiles(const OpenFileRequest &request) override
    {
        // Choosing files causes no refill, unlike a box: what was typed stays.
        return inner_.chooseFiles(request);
    }

private:
    Prompter &inner_;
    std::function<void()> refill_;
};

// Hands back the widget it was given, so creating, naming and placing fit in one expression.
// Positions are pixels within the parent.
template <typename Widget>
Widget *place(Widget *widget, const char *name, int x, int y)
{
    widget->setObjectName(QLatin1String(name));
    widget->move(x, y);
    return widget;
}

template <typename Widget>
Widget *place(Widget *widget, const char *name, int x, int y, int width, int height)
{
    place(widget, name, x, y);
    widget->resize(width, height);
    return widget;
}

QLabel *label(const QString &text, const char *name, int x, int y, QWidget *parent)
{
    auto *label = place(new QLabel(text, parent), name, x, y);
    label->adjustSize();
    return label;
}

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

// The refill touches the controls, so nothing may ask through boxes_ until createControls has set
// their pointers.
TConfig::TConfig(Settings &settings, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      settings_(settings), boxes_(std::make_unique<RefillingPrompter>(prompter, [this] { FormActivate(); }))
{
    setObjectName(QStringLiteral("Config"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setModal(true);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    // Set before the controls are made: they inherit this font, and adjustSize measures their
    // texts with it.
    setFont(font);
    setFixedSize(329, 167);
    createControls();
}

TConfig::~TConfig() = default;

void TConfig::createControls()
{
    GroupBox1 = place(new QGroupBox(QStringLiteral("Jedi Knight"), this), "GroupBox1", 8, 0, 313, 129);
    Label1 = label(QStringLiteral("Verzeichnis"), "Label1", 16, 24, GroupBox1);
    Edit1 = place(new QLineEdit(GroupBox1), "Edit1", 16, 40, 201, 24);
    Button1 = place(button(QStringLiteral("Suchen"), "Button1", GroupBox1), "Button1", 224, 40, 73, 25);
    Label2 = label(QStringLiteral("Exe"), "Label2", 16, 72, GroupBox1);
    ComboBox1 = place(new QComboBox(GroupBox1), "ComboBox1", 16, 88, 153, 24);
    // Editable because the game's executable may have another name than the single one offered
    // below.
    ComboBox1->setEditable(true);
    // Enter in the field must not add what was typed to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItem(QStringLiteral("Jk.exe"));
    Label6 = label(QStringLiteral("Parameter"), "Label6", 176, 72, GroupBox1);
    Edit3 = place(new QLineEdit(GroupBox1), "Edit3", 176, 88, 121, 24);
    cd_change = place(new QCheckBox(QStringLiteral("CD Wechsel Aufforderung"), GroupBox1), "cd_change", 16, 120);
    cd_change->adjustSize();

    OK = place(button(QStringLiteral("OK"), "OK", this), "OK", 168, 136, 75, 25);
    Abbrechen = place(button(QStringLiteral("Abbrechen"), "Abbrechen", this), "Abbrechen", 248, 136, 75, 25);

    // From here on the positions lie below the dialog's bottom edge: y starts at 256 while the
    // dialog is 167 pixels high.
    RadioGroup1 = place(new QGroupBox(QStringLiteral("Autostart von Jedi Knight nach jeder Installation?"), this),
                        "RadioGroup1", 8, 256);
    RadioGroup1->adjustSize();
    Opt1 = place(new QRadioButton(QStringLiteral("ja"), this), "Opt1", 32, 304);
    Opt2 = place(new QRadioButton(QStringLiteral("nein"), this), "Opt2", 32, 280);
    // Makes the two choices exclude each other, so checking one in FormActivate clears the other
    // and OKClick needs to read only Opt1.
    optGroup_ = new QButtonGroup(this);
    optGroup_->addButton(Opt1);
    optGroup_->addButton(Opt2);

    // Never shown, but they carry their settings through the dialog.
    for (QWidget *hidden : std::initializer_list<QWidget *>{Label6, Edit3, cd_change, RadioGroup1, Opt1, Opt2})
        hidden->hide();

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, ComboBox1);
    setTabOrder(ComboBox1, OK);
    setTabOrder(OK, Abbrechen);

    connect(Button1, &QPushButton::clicked, this, &TConfig::Button1Click);
    connect(OK, &QPushButton::clicked, this, &TConfig::OKClick);
    connect(Abbrechen, &QPushButton::clicked, this, &TConfig::AbbrechenClick);
}

// Hands the work to runReported together with the refilling prompter, so a box shown through it
// also puts the stored values back into the controls.
bool TConfig::report(const std::function<void()> &command)
{
    return runReported(*boxes_, command);
}

// Overwrites the controls without asking, so text typed but not saved is lost. LangExt has no
// control here and is left out.
void TConfig::FormActivate()
{
    Edit1->setText(settings_.GamePath);
    ComboBox1->setEditText(settings_.GameExe);
    Edit3->setText(settings_.GameParams);
    (settings_.AutoStart ? Opt1 : Opt2)->setChecked(true);
    cd_change->setChecked(settings_.CdChange);
}

void TConfig::Button1Click()
{
    report([this] {
        // The notice has refilled the controls by the time the split is written.
        if (const auto found = lookUpGameEntry(*boxes_)) {
            // Only the controls change here, not settings_. Until OKClick has saved them, a
            // further box would bring the old values back.
            Edit1->setText(found->folder);
            ComboBox1->setEditText(found->exe);
        }
    });
}

void TConfig::OKClick()
{
    // Copied before acceptConfig can show a box. Say C:\Old is stored and C:\New typed: a box puts
    // C:\Old back into Edit1, but fields.folder still holds C:\New.
    ConfigFields fields;
    fields.folder = Edit1->text();
    fields.exe = ComboBox1->currentText();
    fields.params = Edit3->text();
    fields.cdChange = cd_change->isChecked();
    fields.autoStart = Opt1->isChecked();
    // Becomes true only when acceptConfig returns true; a refusal or an exception leaves the
    // dialog open.
    bool saved = false;
    report([&] { saved = acceptConfig(settings_, fields, *boxes_); });
    if (saved)
        accept();
}

void TConfig::AbbrechenClick()
{
    // Input lives in the controls until OK, so there is nothing in settings_ to undo.
    reject();
}

void TConfig::showEvent(QShowEvent *event)
{
    // Centres the dialog on the primary screen each time it is shown; with no screen it keeps its
    // position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    // Opening is the first activation; the ones after its own boxes come
    // through the refilling prompter.
    FormActivate();
}

void TConfig::keyPressEvent(QKeyEvent *event)
{
    // Plain Escape clicks the button, so key and mouse leave through the same handler. With a
    // modifier held the key goes to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Abbrechen->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jk::menu
