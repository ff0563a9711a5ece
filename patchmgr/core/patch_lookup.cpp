#include "patch_lookup.h"

#include "patch_library.h"
#include "platform/errors.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace jk::patch {

namespace {

QString fileNameOf(const PatchRow &row)
{
    return row.patch ? row.patch->Value(QStringLiteral("File Name")) : QString();
}

} // namespace

int findPatchRow(const PatchLibrary &library, const QString &name)
{
    const auto &rows = library.Rows();
    const std::function<bool(const PatchRow &)> steps[] = {
        [&](const PatchRow &row) { return row.patch->Name == name; },
        [&](const PatchRow &row) { return fileNameOf(row).compare(name, Qt::CaseInsensitive) == 0; },
        [&](const PatchRow &row) { return row.patch->Name.compare(name, Qt::CaseInsensitive) == 0; },
    };
    for (const auto &matches : steps) {
        std::vector<int> found;
        for (size_t i = 0; i < rows.size(); ++i)
            if (matches(rows[i]))
                found.push_back(int(i));
        if (found.size() == 1)
            return found.front();
        if (found.size() > 1) {
            // Never pick one silently: the file names tell the user how to say which.
            QStringList files;
            for (int row : found)
                files.append(fileNameOf(rows[size_t(row)]));
            files.sort(Qt::CaseInsensitive);
            throw Error(QStringLiteral("%1 names more than one patch: %2").arg(name, files.join(QStringLiteral(", "))));
        }
    }
    throw Error(QStringLiteral("No patch named %1").arg(name));
}

} // namespace jk::patch
