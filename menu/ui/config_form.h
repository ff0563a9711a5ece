#pragma once
// Velmora's configuration dialog "Einstellungen": the game's folder and
// executable, typed or taken from the game's registry entry, checked and
// saved. The hidden controls carry the other settings through unchanged.

#include "menu/core/settings.h"

#include <QDialog>

#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace jk {
class Prompter;
}

namespace jk::menu {

class TConfig : public QDialog {
    Q_OBJECT
public:
    // Edits `settings` (the browser window's) and asks through `prompter`.
    TConfig(Settings &settings, Prompter &prompter, QWidget *parent = nullptr);
    ~TConfig() override;

    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QLabel *Label2;
    QComboBox *ComboBox1;
    QLabel *Label6;
    QLineEdit *Edit3;
    QCheckBox *cd_change;
    QPushButton *OK;
    QPushButton *Abbrechen;
    QGroupBox *RadioGroup1;
    QRadioButton *Opt1;
    QRadioButton *Opt2;

public slots:
    void FormActivate();
    void Button1Click();
    void OKClick();
    void AbbrechenClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    bool report(const std::function<void()> &command);

    Settings &settings_;
    // Forwards to the program's prompter and fills the controls again once a
    // box closes, as the dialog does each time it becomes active again.
    std::unique_ptr<Prompter> boxes_;
    QButtonGroup *optGroup_;
};

} // namespace jk::menu
