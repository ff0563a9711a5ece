#pragma once
// The about box: program icon, name, version, the maker's line with a
// clickable address, and the game's rights notice.

#include "screen_fit.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace jk {
class Shell;
}

namespace jk::tavrin {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(Shell &shell, QWidget *parent = nullptr);

    QLabel *iconLabel;
    QLabel *productLabel;
    QLabel *versionLabel;
    QLabel *copyrightLabel;
    QLabel *addressLabel;
    QLabel *parenLabel;
    QLabel *commentsLabel;
    QPushButton *okButton;

    // The maker's contact address (the text of addressLabel).
    static QString contactAddress();

public slots:
    void lineUpMakerLine();
    void mailMaker();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Shell &shell_;
    ScreenCentring centring_;
};

} // namespace jk::tavrin
