/*
 * Generates a shell script whose record file doubles as the signal that it ran. The constructor
 * writes the script, ran() looks for the record, and waitForRun() polls through ran() before it
 * splits the record into lines.
 */
#include "stub_program.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

namespace jk::test {
namespace {

// A path inside single quotes for sh: a quote in it closes, escapes and reopens.
QByteArray quoted(const QString &path)
{
    QByteArray text = path.toUtf8();
    // it's becomes 'it'\''s', which sh joins back into one word.
    text.replace('\'', "'\\''");
    return '\'' + text + '\'';
}

} // namespace

StubProgram::StubProgram(TempTree &tree, const QString &relative, const Behaviour &behaviour)
    : program_(tree.path(relative)), record_(program_ + QStringLiteral(".record"))
{
    // The script fills the .part name first and renames it only when that succeeded; both lie in
    // one folder, so the rename is a single step.
    const QByteArray record = quoted(record_);
    const QByteArray part = quoted(record_ + QStringLiteral(".part"));
    QByteArray script =
        "#!/bin/sh\n"
        "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > "
        + part + " && mv " + part + " " + record + "\n";
    if (!behaviour.errorText.isEmpty())
        script += "printf '%s' " + quoted(QString::fromUtf8(behaviour.errorText)) + " >&2\n";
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
    // A folder and one empty argument are stored as "dir\n\n", which splits into three pieces;
    // dropping just the last keeps the empty argument.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    lines.removeLast(); // every line ends with a newline, so the last piece is empty
    return lines;
}

} // namespace jk::test
