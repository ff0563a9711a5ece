#include "stub_program.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace jk::test {
namespace {

// Text inside single quotes for sh: a quote in it closes, escapes and reopens.
QByteArray quoted(QByteArray text)
{
    text.replace('\'', "'\\''");
    return '\'' + text + '\'';
}

} // namespace

StubProgram::StubProgram(TempTree &tree, const QString &relative, const Behaviour &behaviour)
    : program_(tree.path(relative)), record_(program_ + QStringLiteral(".record"))
{
    const QByteArray record = quoted(jk::files::nativePath(record_));
    const QByteArray part = quoted(jk::files::nativePath(record_ + QStringLiteral(".part")));
    QByteArray script =
        "#!/bin/sh\n"
        "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
        + part + " && mv " + part + " " + record + "\n";
    if (!behaviour.errorText.isEmpty())
        script += "printf '%s' " + quoted(behaviour.errorText) + " >&2\n";
    script += "exit " + QByteArray::number(behaviour.exitCode) + "\n";
    tree.write(relative, script);
    if (!QFile::setPermissions(program_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw std::runtime_error(("cannot make " + program_ + " executable").toStdString());
}

bool StubProgram::ran() const
{
    return QFileInfo::exists(record_);
}

QStringList StubProgram::waitForRun(int timeoutMs) const
{
    if (!QTest::qWaitFor([&] { return ran(); }, timeoutMs)) {
        ADD_FAILURE() << program_.toStdString() << " did not run within " << timeoutMs << " ms";
        return {};
    }
    QFile file(record_);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << record_.toStdString();
        return {};
    }
    // A folder or an argument that is not UTF-8 comes back in the form our
    // paths take, so a test compares it with the path it gave.
    QList<QByteArray> raw = file.readAll().split('\n');
    raw.removeLast(); // every line ends with a newline, so the last piece is empty
    QStringList lines;
    for (const QByteArray &line : raw)
        lines.append(jk::files::fromNativePath(line));
    return lines;
}

} // namespace jk::test
