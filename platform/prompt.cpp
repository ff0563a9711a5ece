/*
 * Builds confirmation and error boxes as plain data and hands them to a Prompter to show. The
 * title is one value for the whole process, read when an error box is built, so it must be set
 * before the first error. Commands can be run so that a failure ends in such a box.
 */
#include "prompt.h"

#include "errors.h"

namespace jk {

namespace {
QString &titleStorage()
{
    static QString title;
    return title;
}
} // namespace

std::optional<QString> Prompter::askText(const TextRequest &)
{
    return std::nullopt;
}

void setApplicationTitle(const QString &title)
{
    titleStorage() = title;
}
QString applicationTitle()
{
    return titleStorage();
}

MessageBox confirmationBox(const QString &text)
{
    return {BoxIcon::Question, QStringLiteral("Confirm"), text, {BoxButton::Yes, BoxButton::No}};
}

bool confirm(Prompter &prompter, const QString &text)
{
    return prompter.ask(confirmationBox(text)) == BoxButton::Yes;
}

MessageBox errorBox(const QString &message)
{
    return {BoxIcon::Error, applicationTitle(), errorText(message), {BoxButton::Ok}};
}

void reportError(Prompter &prompter, const QString &message)
{
    prompter.ask(errorBox(message));
}

} // namespace jk

namespace jk {

bool runReported(Prompter &prompter, const std::function<void()> &command)
{
    // The bad_alloc handler has to stand before the one for its base, std::exception, or it would
    // never be reached.
    try {
        command();
        return true;
    } catch (const Error &e) {
        reportError(prompter, e.message());
    } catch (const std::bad_alloc &) {
        reportError(prompter, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        reportError(prompter, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace jk
