#pragma once
// A stand-in for an outside program (Wine, the desktop opener, a helper
// tool): a shell script that records its working folder and its arguments,
// one a line and by their bytes (also where they are not UTF-8), into a
// record file beside it, then writes the given text to standard error and
// ends with the given status. The record replaces the file whole, so a test
// that sees it sees all of it.

#include "support/temp_tree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace jk::test {

class StubProgram {
public:
    struct Behaviour {
        int exitCode = 0;
        QByteArray errorText; // written to standard error before exiting
    };

    // Writes the script at `relative` below the tree, executable.
    StubProgram(TempTree &tree, const QString &relative, const Behaviour &behaviour);
    StubProgram(TempTree &tree, const QString &relative) : StubProgram(tree, relative, Behaviour{}) {}

    QString program() const { return program_; }
    QString recordPath() const { return record_; }
    bool ran() const;
    // The physical working folder, then the arguments (empty ones kept);
    // fails the test and returns {} when the program has not run in time.
    QStringList waitForRun(int timeoutMs = 20000) const;

private:
    QString program_;
    QString record_;
};

} // namespace jk::test
