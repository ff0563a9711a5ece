#pragma once
// The zip component: reads a ZIP archive's entry directory and unpacks it
// through the unzip engine UNZDLL.DLL, loaded at run time, turning the
// engine's callbacks into progress and message events. Widget-free; the
// window hands its handlers to OnProgress and OnMessage.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>

class QLibrary;
struct UnzApi;

namespace jk {

enum class ZipProgressKind { NewEntry, ProgressStep, EndOfBatch };
enum class ZipPlaceKind { Folder, File };

// Message codes above 0 are for the user. The engine's own codes run from 1
// to 4; the component adds its own for an engine it cannot use.
enum ZipMessageCode : int {
    ZipMsgKept = 1,
    ZipMsgRefused = 2,
    ZipMsgFailed = 3,
    ZipMsgArchive = 4,
    ZipMsgEngine = 10,
};

// Extraction options the installer relies on; freshen, update and test
// stay off, so they are not offered at all.
struct ZipExtrOptions {
    bool ExtrDirNames = true; // keep the folders stored in the archive
    bool ExtrOverWrite = false;
};

// What the last extraction did, entry by entry.
struct ZipExtractSummary {
    qint64 Extracted = 0;
    qint64 Kept = 0;
    qint64 Refused = 0;
    qint64 Failed = 0;
};

class TZipMaster {
public:
    using ProgressHandler = std::function<void(ZipProgressKind kind, const QString &name, qint64 size)>;
    using MessageHandler = std::function<void(int code, const QString &text)>;
    // Told, in the archive's order, before a folder is made, or before a
    // file whose bytes are all written in `written` takes its name, both as
    // absolute paths: so the caller can record them first. An exception
    // stops the extraction before that one appears.
    using PlacingHandler = std::function<void(ZipPlaceKind kind, const QString &path, const QString &written)>;
    // After OnPlacing was told of one or more, before any of them appears:
    // the caller's records of them must be durable when it returns. Once
    // per folder, once per batch of files. An exception stops as above.
    using CommitHandler = std::function<void()>;

    TZipMaster();
    ~TZipMaster();
    TZipMaster(const TZipMaster &) = delete;
    TZipMaster &operator=(const TZipMaster &) = delete;

    // Loads the engine from Engines, each tried in turn by its absolute path,
    // and nothing else: never a file of the engine's name in the current folder,
    // on a CD or in the game, since native code from there would run
    // whatever it holds. When none can be used, OnMessage gets ZipMsgEngine
    // with each path and reason, and the result is false. Loading when
    // loaded does nothing.
    bool Load_Unz_Dll();
    // Does nothing when nothing is loaded.
    void Unload_Unz_Dll();
    bool UnzDllLoaded() const { return api_ != nullptr; }
    // The module in use; empty when none is loaded.
    QString UnzDllPath() const;
    // The first of Engines that is a file: the engine a load would try
    // first; empty when none is installed.
    QString InstalledEngine() const;

    // Assigning reads the entry directory at once (loading the engine for
    // the read when it is not loaded). An archive that cannot be read gives
    // a ZipMsgArchive message with its path and reason; Count is then the
    // number of entries read before the damage, 0 for an unreadable one.
    void setZipFileName(const QString &name);
    int Count() const { return int(entryNames_.size()); }
    QStringList EntryNames() const { return entryNames_; }

    // Unpacks the entries that fit Patterns below `destination`, an existing
    // folder (a relative one counts from the current folder, which stays as
    // it is). Loads the engine for the call when it is not loaded and
    // unloads it afterwards. Returns the number of files written;
    // LastSummary tells the rest. An exception thrown by an event handler
    // stops further events and the extraction (nothing is placed after
    // it), and leaves Extract once the engine is done.
    int Extract(const QString &destination);
    ZipExtractSummary LastSummary() const { return summary_; }
    // 0 when every entry was extracted or kept; ZipNoEngine when no engine
    // could be loaded; otherwise the engine's result code.
    int LastResult() const { return lastResult_; }
    static constexpr int ZipNoEngine = -1;

    // Removes from `folder` the temporary files that killed extractions left
    // there, loading the engine for the call; nothing when none can be loaded.
    void RemoveLeftovers(const QString &folder);

    // Wildcard patterns of the entries to extract; "*.*" takes every one.
    QStringList Patterns{QStringLiteral("*.*")};
    ZipExtrOptions ExtrOptions;
    ProgressHandler OnProgress;
    MessageHandler OnMessage;
    PlacingHandler OnPlacing;
    CommitHandler OnCommit;

    // The engine installed with the running program (see EnginesOf); tests
    // replace the list.
    QStringList Engines;
    // The engine of a program in `programDir`: ../lib/jk-addons/UNZDLL.DLL
    // when installed; the engine built with it when the program runs from
    // its build tree.
    static QStringList EnginesOf(const QString &programDir);

private:
    struct Callbacks;
    bool tryLoad(const QString &path, QString &reason);
    void message(int code, const QString &text);
    void readDirectory();

    std::unique_ptr<QLibrary> library_;
    const UnzApi *api_ = nullptr;
    QString zipFileName_;
    QStringList entryNames_;
    ZipExtractSummary summary_;
    int lastResult_ = 0;
};

} // namespace jk
