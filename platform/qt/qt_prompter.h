#pragma once
// The prompter that shows real boxes and the real file-open dialog.

#include "platform/prompt.h"

#include <functional>

class QDialog;
class QWidget;

namespace jk {

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    // Runs on every box and dialog just before it shows: a program drawn
    // larger than Qt's own size (the menu program) has them follow. Without
    // one they stay as Qt draws them.
    void setDialogSetup(std::function<void(QWidget &)> setup) { setup_ = std::move(setup); }

    BoxButton ask(const MessageBox &box) override;
    std::optional<QStringList> chooseFiles(const OpenFileRequest &request) override;
    std::optional<QString> askText(const TextRequest &request) override;

    // "GOB Files (*.gob)|*.gob" -> "GOB Files (*.gob)"; pairs become ";;"-separated.
    static QString qtFilter(const QString &filter);

private:
    int run(QDialog &dialog) const;

    QWidget *parent_;
    std::function<void(QWidget &)> setup_;
};

} // namespace jk
