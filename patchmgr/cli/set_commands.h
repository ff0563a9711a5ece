#pragma once
// tavrin-cli's commands on named patch sets: sets, set save|apply|delete.

#include <QString>

namespace jk::patch {
class PatchLibrary;
}

namespace tavrin_cli {

using PrintLine = void (*)(const QString &line);

// One set name per line, sorted.
int listSets(const jk::patch::PatchLibrary &library, PrintLine out);

// "save NAME", "apply NAME" or "delete NAME"; 2 for another verb (after the
// usage). An apply names on `err` each set patch it could not switch on,
// prints the rows it left, and answers 1 when the active store does not hold
// exactly the set.
int setCommand(jk::patch::PatchLibrary &library, const QString &verb, const QString &name, PrintLine out,
               PrintLine err);

} // namespace tavrin_cli
