#include "set_commands.h"

#include "patchmgr/core/patch_library.h"
#include "patchmgr/core/patch_sets.h"
#include "platform/program_help.h"
#include "row_lines.h"

namespace tavrin_cli {

using namespace jk::patch;

int listSets(const PatchLibrary &library, PrintLine out)
{
    for (const QString &name : PatchSetNames(library))
        out(name);
    return 0;
}

int setCommand(PatchLibrary &library, const QString &verb, const QString &name, PrintLine out, PrintLine err)
{
    if (verb == u"save") {
        SavePatchSet(library, name);
        return 0;
    }
    if (verb == u"delete") {
        DeletePatchSet(library, name);
        return 0;
    }
    if (verb != u"apply")
        return jk::printUsage();
    const SetApplyResult result = ApplyPatchSet(library, name);
    for (const QString &line : setApplyProblems(name, result))
        err(line);
    // The rows as the stores now are; an archive that cannot be read is said
    // but is no failure of the apply.
    for (const QString &failure : library.RefreshPatchList())
        err(failure);
    for (int row = 0; row < int(library.Rows().size()); ++row)
        out(rowLine(library, row));
    return result.exact() ? 0 : 1;
}

} // namespace tavrin_cli
