#pragma once
// Text for a terminal or a pipe, from the command-line programs.

#include <QByteArray>
#include <QString>
#include <cstdio>

class QTextStream;

namespace jk {

// The bytes to write for `text`: UTF-8, and a file name that is not UTF-8
// as the bytes it has on disk (files::sys::encode), never a stand-in.
QByteArray terminalBytes(const QString &text);

// Writes `line` and a line break to `stream`.
void printLine(std::FILE *stream, const QString &line);
// The same through a text stream, whose own encoding would put a stand-in
// for each byte of a name that is not UTF-8.
void printLine(QTextStream &stream, const QString &line);

// A name for an output of one row per line with tab-separated fields: a
// backslash is written "\\", a line feed "\n", a tab "\t", a carriage return
// "\r", any other control character (C1 ones too, as their UTF-8 bytes
// "\xc2\xHH") and each byte of a file name that is not UTF-8 "\xHH", so a
// row stays one line of UTF-8 and the name's bytes can be read back.
QString escapeControls(const QString &name);

// A message for a person at a terminal (standard error): each control
// character written as escapeControls writes it, so that a name in the
// message cannot move the cursor, fake a line or retitle the window. A
// backslash stays (registry keys and Windows paths hold them), and so do
// the bytes of a name that is not UTF-8, which terminalBytes gives as they
// are on disk. No message spans lines: a line break in one is a name's.
QString escapeMessage(const QString &message);
// Writes `message`, so escaped, and a line break to `stream`.
void printMessage(std::FILE *stream, const QString &message);
void printMessage(QTextStream &stream, const QString &message);

} // namespace jk
