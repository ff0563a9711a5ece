#pragma once
// Failures travel as exceptions carrying the text the user will read; the
// window's handler turns them into the error box (see errorText()).

#include <QString>
#include <exception>
#include <string>

namespace jk {

class Error : public std::exception {
public:
    explicit Error(QString message);
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// An input/output failure with the system's code in Windows numbering
// (2 file not found, 3 path not found, 5 access denied, ...).
class InOutError : public Error {
public:
    explicit InOutError(int code);
    int code() const { return code_; }

private:
    int code_;
};

// "File not found", "Invalid filename", ... or "I/O error %d".
QString inOutErrorText(int code);

// The text an error box shows: a period is appended unless the message is
// empty or its last character's code is at or below that of ".".
QString errorText(const QString &message);

} // namespace jk
