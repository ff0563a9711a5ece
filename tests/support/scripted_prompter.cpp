/*
 * Plays back scripted answers from three separate first-in, first-out queues: boxes, file dialogs
 * and text questions. The expect calls fill them and return the object for chaining. A question is
 * recorded first, then takes the front answer of its own queue, so order is kept within a kind but
 * not checked between kinds. An empty queue fails the test yet still returns a neutral answer, and
 * the code under test runs on.
 */
#include "scripted_prompter.h"

#include <gtest/gtest.h>

namespace jk::test {

ScriptedPrompter::~ScriptedPrompter()
{
    EXPECT_EQ(pending(), 0) << "scripted answers were never asked for";
}

ScriptedPrompter &ScriptedPrompter::expect(const QString &text, BoxButton answer)
{
    boxes_.push_back({text, answer});
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectFiles(std::optional<QStringList> files)
{
    files_.push_back(std::move(files));
    return *this;
}

ScriptedPrompter &ScriptedPrompter::expectText(std::optional<QString> text)
{
    texts_.push_back(std::move(text));
    return *this;
}

BoxButton ScriptedPrompter::ask(const MessageBox &box)
{
    // Recorded before the queue is looked at, so shown() also holds a box that nobody expected.
    shown_.append(box);
    if (boxes_.empty()) {
        ADD_FAILURE() << "unexpected box: " << box.text.toStdString();
        return BoxButton::None;
    }
    const Expected next = boxes_.front();
    boxes_.pop_front();
    EXPECT_EQ(box.text.toStdString(), next.text.toStdString());
    return next.answer;
}

std::optional<QStringList> ScriptedPrompter::chooseFiles(const OpenFileRequest &request)
{
    dialogs_.append(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.filter.toStdString();
        return std::nullopt;
    }
    auto next = files_.front();
    files_.pop_front();
    return next;
}

std::optional<QString> ScriptedPrompter::askText(const TextRequest &request)
{
    textRequests_.append(request);
    if (texts_.empty()) {
        ADD_FAILURE() << "unexpected question for text: " << request.label.toStdString();
        return std::nullopt;
    }
    auto next = texts_.front();
    texts_.pop_front();
    return next;
}

} // namespace jk::test
