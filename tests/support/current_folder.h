#pragma once
// The process's current folder switched for one scope and put back after,
// so a test that moves (or whose code moves) cannot disturb the next.

#include <QDir>
#include <QString>

namespace jk::test {

class CurrentFolder {
public:
    // Keeps the current folder to put back.
    CurrentFolder() : saved_(QDir::currentPath()) {}
    // Moves to folder as well.
    explicit CurrentFolder(const QString &folder) : CurrentFolder() { QDir::setCurrent(folder); }
    ~CurrentFolder() { QDir::setCurrent(saved_); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;

private:
    QString saved_;
};

} // namespace jk::test
