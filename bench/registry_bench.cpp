// Registries of real size, each piece of work timed in turn with plain file
// work on the same file, round after round; each ratio is the median of the
// ratios within a round:
//   build/bench/bench_registry [ROUNDS]
// - the game key looked up in a 25,000-key Wine system.reg, against reading
//   that file line by line;
// - one value written into a 20,000-key hive of our own (read, changed,
//   written back and flushed), against copying the file (written and
//   flushed the same way), and against a plain copy.
// Every round touches the file first, so the registry reads and parses it
// again as a new process would.

#include "platform/registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

const QString GameKey = QStringLiteral("Software\\LucasArts Entertainment Company\\JediKnight\\v1.0");

// Wine's own layout: COM classes, file types and an uninstall list, with the
// game's key among them.
QByteArray systemReg(int keys)
{
    QByteArray text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win32\n\n";
    for (int i = 0; i < keys; ++i) {
        if (i == keys * 2 / 3) {
            text +=
                "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1602012345\n"
                "#time=1d6a0b1c2d3e4f5\n\"Install Path\"=\"C:\\\\Games\\\\Jedi Knight\\\\\"\n\n";
        }
        char line[400];
        std::snprintf(line, sizeof line,
                      "[Software\\\\Classes\\\\CLSID\\\\{%08X-0000-0000-C000-%012X}\\\\InprocServer32] 1602012345\n"
                      "#time=1d6a0b1c2d3e4f5\n@=\"C:\\\\windows\\\\system32\\\\ole%d.dll\"\n"
                      "\"ThreadingModel\"=\"Both\"\n\n",
                      i, i * 7, i % 97);
        text += line;
    }
    return text;
}

QByteArray ownHive(int keys)
{
    QByteArray text = "Windows Registry Editor Version 5.00\n\n";
    for (int i = 0; i < keys; ++i) {
        char line[300];
        std::snprintf(line, sizeof line,
                      "[HKEY_CURRENT_USER\\Software\\Orbisk\\Bench\\Group%d\\Key%d]\n\"Name\"=\"value %d\"\n"
                      "\"Count\"=dword:%08x\n\"Bytes\"=hex:01,02,03,%02x\n\n",
                      i / 100, i, i, i, i % 256);
        text += line;
    }
    return text;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A new modification time: the registry must read the file again.
void touch(const QString &path)
{
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
}

double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor time (user and system) and wall time of one piece of work. On a
// shared machine the wall time mostly measures the other processes, so the
// ratios use processor time; the flushed copies wait for the disk, which only
// the wall time shows.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

Cost timed(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const double start = cpuMs();
    work();
    return {cpuMs() - start, double(timer.nsecsElapsed()) / 1e6};
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A piece of work and the plain file work it is measured against, timed in
// turn round after round, so that both see the same moment of a shared
// machine and of its disk: the medians of each, and the median of the
// ratios taken within each round.
struct Comparison {
    Cost work, base;
    double cpuRatio = 0, wallRatio = 0;
};

Comparison compare(int rounds, const std::function<void()> &work, const std::function<void()> &base)
{
    std::vector<double> workCpu, workWall, baseCpu, baseWall, cpuRatios, wallRatios;
    for (int i = 0; i < rounds; ++i) {
        const Cost w = timed(work);
        const Cost b = timed(base);
        workCpu.push_back(w.cpu);
        workWall.push_back(w.wall);
        baseCpu.push_back(b.cpu);
        baseWall.push_back(b.wall);
        cpuRatios.push_back(w.cpu / b.cpu);
        wallRatios.push_back(w.wall / b.wall);
    }
    return {{medianOf(workCpu), medianOf(workWall)},
            {medianOf(baseCpu), medianOf(baseWall)},
            medianOf(cpuRatios),
            medianOf(wallRatios)};
}

void report(const char *what, const char *against, const Comparison &c)
{
    std::printf(
        "  %s: %.2f ms processor (%.2f ms wall); %s: %.2f ms processor (%.2f ms wall); "
        "ratio %.2f processor, %.2f wall\n",
        what, c.work.cpu, c.work.wall, against, c.base.cpu, c.base.wall, c.cpuRatio, c.wallRatio);
}

void readLines(const QString &path)
{
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "r");
    char *line = nullptr;
    size_t capacity = 0;
    size_t count = 0;
    while (::getline(&line, &capacity, file) >= 0)
        ++count;
    std::free(line);
    std::fclose(file);
    if (count == 0)
        std::exit(1);
}

// Read, written beside, flushed and renamed over: the durable copy our own
// writer makes, without the parsing.
void copyFlushed(const QString &from, const QString &to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        std::exit(1);
    const QByteArray bytes = in.readAll();
    const QString temp = to + QStringLiteral(".tmp");
    const int fd = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0)
        std::exit(1);
    ::close(fd);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(to).constData()) != 0)
        std::exit(1);
}

void plainCopy(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/prefix");
    const QString registry = dir.path() + QStringLiteral("/registry");
    QDir().mkpath(prefix);
    QDir().mkpath(registry);
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    qputenv("JK_ADDONS_REGISTRY", QFile::encodeName(registry));

    const QString systemPath = prefix + QStringLiteral("/system.reg");
    const QByteArray system = systemReg(25000);
    writeFile(systemPath, system);
    const auto lookUp = [&] {
        touch(systemPath);
        jk::Registry reg(jk::RootKey::LocalMachine);
        if (!reg.openKeyReadOnly(GameKey) || reg.readString(QStringLiteral("Install Path")).isEmpty())
            std::exit(1);
    };
    const Comparison lookUpVsLines = compare(rounds, lookUp, [&] { readLines(systemPath); });
    std::printf("system.reg, 25000 keys, %.1f MB\n", double(system.size()) / 1e6);
    report("game key looked up", "read line by line", lookUpVsLines);

    const QString hivePath = registry + QStringLiteral("/HKEY_CURRENT_USER.reg");
    const QByteArray hive = ownHive(20000);
    writeFile(hivePath, hive);
    const QString copyPath = dir.path() + QStringLiteral("/copy.reg");
    int round = 0;
    const auto write = [&] {
        touch(hivePath);
        jk::Registry reg(jk::RootKey::CurrentUser);
        if (!reg.openKey(QStringLiteral("Software\\Orbisk\\Bench\\Group100\\Key10000"), false))
            std::exit(1);
        reg.writeInteger(QStringLiteral("Count"), ++round);
    };
    const Comparison vsFlushed = compare(rounds, write, [&] { copyFlushed(hivePath, copyPath); });
    const Comparison vsPlain = compare(rounds, write, [&] { plainCopy(hivePath, copyPath); });
    std::printf("own hive, 20000 keys, %.1f MB\n", double(hive.size()) / 1e6);
    report("value written back", "flushed copy", vsFlushed);
    report("value written back", "plain copy", vsPlain);
    return 0;
}
