#pragma once
// A prompter for tests: every box must have been announced with expect();
// it answers with the scripted button and records what it showed. A box that
// was not expected, or whose text differs, fails the test.

#include "platform/prompt.h"

#include <QList>
#include <QString>
#include <deque>

namespace jk::test {

class ScriptedPrompter : public Prompter {
public:
    ~ScriptedPrompter() override;

    // The next box must carry this text; it is answered with `answer`.
    ScriptedPrompter &expect(const QString &text, BoxButton answer = BoxButton::Ok);
    // The next file dialog answers with these files (nullopt = cancel).
    ScriptedPrompter &expectFiles(std::optional<QStringList> files);
    // The next question for text answers with this (nullopt = cancel).
    ScriptedPrompter &expectText(std::optional<QString> text);

    BoxButton ask(const MessageBox &box) override;
    std::optional<QStringList> chooseFiles(const OpenFileRequest &request) override;
    std::optional<QString> askText(const TextRequest &request) override;

    const QList<MessageBox> &shown() const { return shown_; }
    const QList<OpenFileRequest> &dialogs() const { return dialogs_; }
    const QList<TextRequest> &textRequests() const { return textRequests_; }
    // Scripted answers not used yet.
    int pending() const { return int(boxes_.size() + files_.size() + texts_.size()); }

private:
    struct Expected {
        QString text;
        BoxButton answer;
    };
    std::deque<Expected> boxes_;
    std::deque<std::optional<QStringList>> files_;
    std::deque<std::optional<QString>> texts_;
    QList<MessageBox> shown_;
    QList<OpenFileRequest> dialogs_;
    QList<TextRequest> textRequests_;
};

} // namespace jk::test
