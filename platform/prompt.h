#pragma once
// Questions and messages are data handed to a Prompter; the logic never opens
// a window itself. The Qt prompter shows real boxes, the scripted one in
// tests/support answers from a script and records every box.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace jk {

enum class BoxIcon { None, Information, Warning, Error, Question };

// Values follow the Windows dialog results so that logs read familiar.
enum class BoxButton { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageBox {
    BoxIcon icon = BoxIcon::None;
    QString caption;
    QString text;
    QList<BoxButton> buttons;
    BoxButton defaultButton = BoxButton::None; // None: the first button
    bool operator==(const MessageBox &) const = default;
};

struct OpenFileRequest {
    QString title;
    QString filter; // "Description (*.ext)|*.ext", pairs separated by "|"
    QString folder; // where the dialog starts; empty for the current folder
    bool multiple = false;
    bool mustExist = true;
    bool chooseFolder = false; // one existing folder instead of files
};

// A line of text to type, or one of some texts to pick.
struct TextRequest {
    QString caption;
    QString label;       // the "&" marks the key that reaches the field
    QString text;        // what the field starts with
    QStringList choices; // when not empty, the answer is one of these
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // The button that closed the box; BoxButton::None when it was closed otherwise.
    virtual BoxButton ask(const MessageBox &box) = 0;
    // The chosen files in the dialog's order, or nothing when cancelled.
    virtual std::optional<QStringList> chooseFiles(const OpenFileRequest &request) = 0;
    // The text given, or nothing when cancelled. A prompter that cannot ask
    // for text (a terminal's) answers nothing.
    virtual std::optional<QString> askText(const TextRequest &request);
};

// The title error boxes carry ("Tavrin", "Velmora").
void setApplicationTitle(const QString &title);
QString applicationTitle();

// Caption "Confirm", question icon, "&Yes" and "&No".
MessageBox confirmationBox(const QString &text);
// Only "&Yes" proceeds; any other way of closing the box is a no.
bool confirm(Prompter &prompter, const QString &text);

// Caption = application title, error icon, OK, the message with the period rule.
MessageBox errorBox(const QString &message);
void reportError(Prompter &prompter, const QString &message);

} // namespace jk

#include <functional>

namespace jk {

// The application's default error handler: runs a command; whatever it
// raises ends it and is shown in the error box. Answers whether it ran to its end.
bool runReported(Prompter &prompter, const std::function<void()> &command);

} // namespace jk
