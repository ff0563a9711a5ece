#pragma once
// A shell for window tests: records what it was asked to start or open and
// answers with a scripted result. Tests of the real shell start real programs.

#include "platform/shell.h"

#include <QList>

namespace jk::test {

class RecordingShell : public Shell {
public:
    struct Call {
        QString program, parameters, workingFolder;
        ShowCommand show;
    };
    QList<Call> executed;
    QStringList opened;
    ShellResult answer{true, {}, {}};

    ShellResult execute(const QString &program, const QString &parameters, const QString &workingFolder,
                        ShowCommand show) override
    {
        executed.append({program, parameters, workingFolder, show});
        return answer;
    }
    ShellResult open(const QString &url) override
    {
        opened.append(url);
        return answer;
    }
};

} // namespace jk::test
