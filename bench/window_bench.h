#pragma once
// What the benchmarks that run a window share: the offscreen platform unless
// a display was asked for, and a prompter that answers every box at once and
// counts it, as a box in a timed run is a problem to report.

#include "platform/prompt.h"

#include <QtGlobal>
#include <optional>

namespace bench_window {

// Before the QApplication exists.
inline void renderOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class CountingPrompter : public jk::Prompter {
public:
    explicit CountingPrompter(jk::BoxButton answer) : answer_(answer) {}

    int boxes = 0;
    jk::BoxButton ask(const jk::MessageBox &) override
    {
        ++boxes;
        return answer_;
    }
    std::optional<QStringList> chooseFiles(const jk::OpenFileRequest &) override { return std::nullopt; }

private:
    jk::BoxButton answer_;
};

} // namespace bench_window
