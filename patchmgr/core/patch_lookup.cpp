#include "patch_lookup.h"

#include "patch_library.h"
#include "platform/errors.h"
#include "platform/terminal_text.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace jk::patch {

namespace {

QString fileNameOf(const PatchRow &row)
{
    return row.patch ? row.patch->Value(QStringLiteral("File Name")) : QString();
}

// "Tavrin/NAME" or "Tavrin/active/NAME": the file's path from the game
// folder, which no other row shares.
QString pathFromGame(const PatchRow &row)
{
    return row.patch ? (row.patch->Active ? ActiveDir : InactiveDir) + fileNameOf(row) : QString();
}

// `name` with the hex digits of each "\xHH" in lower case, as escapeControls
// writes them, so that "\xFF" names what is shown as "\xff"; the rest keeps
// its case. An escaped backslash ("\\") starts no escape.
QString lowerHexEscapes(const QString &name)
{
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    QString lowered = name;
    for (qsizetype i = 0; i + 1 < lowered.size(); ++i) {
        if (lowered.at(i) != u'\\')
            continue;
        if (lowered.at(i + 1) == u'x' && i + 3 < lowered.size() && isHex(lowered.at(i + 2))
            && isHex(lowered.at(i + 3))) {
            lowered[i + 2] = lowered.at(i + 2).toLower();
            lowered[i + 3] = lowered.at(i + 3).toLower();
            i += 3;
        } else {
            ++i; // the escaped character, which starts nothing
        }
    }
    return lowered;
}

struct Step {
    std::function<QString(const PatchRow &)> text;
    Qt::CaseSensitivity sensitivity;
    QString name; // as this step compares it
};

} // namespace

int findPatchRow(const PatchLibrary &library, const QString &name)
{
    const auto &rows = library.Rows();
    const auto nameOf = [](const PatchRow &row) { return row.patch ? row.patch->Name : QString(); };
    // A caption made from a file name that is not UTF-8: by its bytes, or
    // escaped as the command line shows it.
    const auto lossless = [](const PatchRow &row) { return row.patch ? LosslessCaption(*row.patch) : QString(); };
    const auto shown = [&](const PatchRow &row) { return escapeControls(lossless(row)); };
    const Step steps[] = {
        {nameOf, Qt::CaseSensitive, name},
        {lossless, Qt::CaseSensitive, name},
        {shown, Qt::CaseSensitive, lowerHexEscapes(name)},
        {pathFromGame, Qt::CaseInsensitive, name},
        {fileNameOf, Qt::CaseInsensitive, name},
        {nameOf, Qt::CaseInsensitive, name},
    };
    for (const Step &step : steps) {
        std::vector<int> found;
        for (size_t i = 0; i < rows.size(); ++i)
            if (step.text(rows[i]).compare(step.name, step.sensitivity) == 0)
                found.push_back(int(i));
        // Names that differ only in letter case: the one written exactly wins.
        if (found.size() > 1) {
            std::vector<int> exact;
            for (int row : found)
                if (step.text(rows[size_t(row)]) == step.name)
                    exact.push_back(row);
            if (exact.size() == 1)
                found = exact;
        }
        if (found.size() == 1)
            return found.front();
        if (found.size() > 1) {
            // Never pick one silently: the paths tell the user how to say which.
            QStringList paths;
            for (int row : found)
                paths.append(pathFromGame(rows[size_t(row)]));
            paths.sort(Qt::CaseInsensitive);
            throw Error(QStringLiteral("%1 names more than one patch: %2").arg(name, paths.join(QStringLiteral(", "))));
        }
    }
    throw Error(QStringLiteral("No patch named %1").arg(name));
}

} // namespace jk::patch
