/*
 * Turns the box, file and text requests into Qt dialogs, runs them modally and translates the
 * outcome back into the caller's terms. Each request builds its dialog on the stack, fills it in
 * completely and passes it to run(), which applies the setup hook last, so the hook sees the
 * finished contents.
 */
#include "qt_prompter.h"

#include "platform/files.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace jk {

namespace {

QMessageBox::Icon qtIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Warning: return QMessageBox::Warning;
    case BoxIcon::Error: return QMessageBox::Critical;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QString buttonText(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return QStringLiteral("OK");
    case BoxButton::Cancel: return QStringLiteral("Cancel");
    case BoxButton::Yes: return QStringLiteral("&Yes");
    case BoxButton::No: return QStringLiteral("&No");
    case BoxButton::None: break;
    }
    return {};
}

// The role also settles what Escape does: in a Yes/No box the single NoRole button is the one Qt
// presses.
QMessageBox::ButtonRole buttonRole(BoxButton button)
{
    switch (button) {
    case BoxButton::Ok: return QMessageBox::AcceptRole;
    case BoxButton::Yes: return QMessageBox::YesRole;
    case BoxButton::No: return QMessageBox::NoRole;
    case BoxButton::Cancel: return QMessageBox::RejectRole;
    case BoxButton::None: break;
    }
    return QMessageBox::RejectRole;
}

QString windowTitle(const QString &caption)
{
    // Qt hands the window system the application's name for an empty
    // title; a blank one shows as none.
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

} // namespace

int QtPrompter::run(QDialog &dialog) const
{
    if (setup_)
        setup_(dialog);
    return dialog.exec();
}

BoxButton QtPrompter::ask(const MessageBox &box)
{
    // A path that is not UTF-8 shows its odd bytes as replacement characters.
    QMessageBox dialog(qtIcon(box.icon), windowTitle(box.caption), files::displayName(box.text), QMessageBox::NoButton,
                       parent_);
    // These are custom buttons without a standard-button value, so the pairs are what leads from
    // the clicked widget back to its BoxButton.
    QList<std::pair<QAbstractButton *, BoxButton>> buttons;
    for (BoxButton b : box.buttons) {
        QPushButton *button = dialog.addButton(buttonText(b), buttonRole(b));
        buttons.append({button, b});
    }
    // The first button is the fallback; a defaultButton that is not among the box's buttons leaves
    // it in place.
    if (!buttons.isEmpty())
        dialog.setDefaultButton(static_cast<QPushButton *>(buttons.first().first));
    for (const auto &[button, id] : buttons)
        if (id == box.defaultButton)
            dialog.setDefaultButton(static_cast<QPushButton *>(button));
    run(dialog);
    for (const auto &[button, id] : buttons)
        if (dialog.clickedButton() == button)
            return id;
    return BoxButton::None;
}

QString QtPrompter::qtFilter(const QString &filter)
{
    // "Text|*.txt|All (*.*)|*.*" splits into four parts and gives "Text (*.txt);;All (*.*)": a
    // pattern is added only where the label shows none. A last part without a partner is dropped,
    // and an empty filter gives an empty result.
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString &label = parts[i];
        filters << (label.contains(u'(') ? label : label + QStringLiteral(" (") + parts[i + 1] + u')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QStringList> QtPrompter::chooseFiles(const OpenFileRequest &request)
{
    QFileDialog dialog(parent_, request.title, request.folder, qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    // mustExist counts only for a single file; several files have to exist in any case.
    dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles
                                        : (request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // Comes after the file mode above because it replaces it.
    if (request.chooseFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> QtPrompter::askText(const TextRequest &request)
{
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(request.caption);
    dialog.setLabelText(request.label);
    if (request.choices.isEmpty()) {
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(request.text);
    } else {
        dialog.setComboBoxItems(request.choices);
        dialog.setComboBoxEditable(false);
        // A starting text outside the choices is not passed on, as the list cannot be edited to
        // hold it.
        if (request.choices.contains(request.text))
            dialog.setTextValue(request.text);
    }
    if (run(dialog) != QDialog::Accepted)
        return std::nullopt;
    // An accepted empty field comes back as an empty string, which callers can tell from the
    // nullopt of a cancelled dialog.
    return dialog.textValue();
}

} // namespace jk
