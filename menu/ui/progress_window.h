#pragma once
// The install progress window "Installiere": a label over a progress bar,
// shown without blocking the browser while the installer works.

#include "menu/core/installer.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace jk::menu {

class ProgressWindow : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);

    QLabel *fileLabel; // the file being worked on
    QProgressBar *progressBar;

    // Drawn at `scale` times its size, as the browser window is on the same
    // screen; showing the window sets it for the screen it shows on.
    void setScale(int scale);

    // ProgressSink
    void showProgress() override;
    void closeProgress() override;
    void setLabel(const QString &text) override;
    void setBar(int minimum, int maximum, int position) override;

private:
    // A progress bar repaints at once on every new value; the window takes
    // the latest values when it next processes its events instead.
    void applyBar();
    int minimum_ = 0, maximum_ = 100, position_ = 0;
    bool barPending_ = false;
};

} // namespace jk::menu
