#pragma once
// Sets an environment variable for one scope and puts back what was there
// before, unset included, so no test leaks its settings into the next.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace jk::test {

class ScopedEnv {
public:
    // std::nullopt unsets the variable for the scope.
    ScopedEnv(const char *name, const std::optional<QByteArray> &value)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ScopedEnv(const char *name, const QByteArray &value) : ScopedEnv(name, std::optional<QByteArray>(value)) {}
    // Paths and other texts go in the file system's encoding.
    ScopedEnv(const char *name, const QString &value) : ScopedEnv(name, QFile::encodeName(value)) {}
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;
    ~ScopedEnv()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool wasSet_;
    QByteArray old_;
};

} // namespace jk::test
