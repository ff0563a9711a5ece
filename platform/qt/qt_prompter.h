#pragma once
// The prompter that shows real boxes and the real file-open dialog.

#include "platform/prompt.h"

class QWidget;

namespace jk {

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }

    BoxButton ask(const MessageBox &box) override;
    std::optional<QStringList> chooseFiles(const OpenFileRequest &request) override;
    std::optional<QString> askText(const TextRequest &request) override;

    // "GOB Files (*.gob)|*.gob" -> "GOB Files (*.gob)"; pairs become ";;"-separated.
    static QString qtFilter(const QString &filter);

private:
    QWidget *parent_;
};

} // namespace jk
