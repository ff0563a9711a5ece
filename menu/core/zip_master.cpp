/*
 * Speaks to an unzip engine that is a library loaded at run time, through a table of C functions.
 * Loading sets library_ and api_ together, and archive work goes through api_, so listing and
 * extracting first make sure the engine is there, for that one call if need be. An archive is
 * opened for one operation and closed at its end; between calls the object keeps its path and the
 * entry names read from it. During an extraction the engine calls back into static functions,
 * which turn its C values into Qt ones for the event handlers.
 */
#include "zip_master.h"

#include "menu/unzdll/unzdll_api.h"
#include "platform/file_sys.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <vector>

namespace jk {

namespace {

const QString engineFileName = QStringLiteral("UNZDLL.DLL");

// Closes an archive through the table that opened it, so the engine must still be loaded when the
// handle dies. Callers therefore declare the handle after their EngineForCall: locals are
// destroyed in reverse order, the archive first and the engine after it. A null handle is never
// passed to close.
struct ArchiveCloser {
    const UnzApi *api;
    void operator()(UnzArchive *archive) const { api->close(archive); }
};
using ArchiveHandle = std::unique_ptr<UnzArchive, ArchiveCloser>;

// A null handle is reported by the callers as out of memory. Trouble with the archive itself shows
// later, in status() or in the result of extract().
ArchiveHandle openArchive(const UnzApi *api, const QString &path)
{
    return ArchiveHandle(api->open(files::nativePath(path).constData()), ArchiveCloser{api});
}

// Loads the engine for one call when it is not loaded, and unloads it after.
class EngineForCall {
public:
    // The earlier state must be noted before Load_Unz_Dll changes it. An engine that was already
    // loaded stays loaded after the call; one loaded here goes with this object, also when an
    // exception leaves the caller.
    explicit EngineForCall(TZipMaster &zip) : zip_(zip), loadedHere_(!zip.UnzDllLoaded()) { ok_ = zip.Load_Unz_Dll(); }
    ~EngineForCall()
    {
        if (loadedHere_)
            zip_.Unload_Unz_Dll();
    }
    bool ok() const { return ok_; }

private:
    TZipMaster &zip_;
    bool loadedHere_;
    bool ok_ = false;
};

} // namespace

// Forwards the engine's callbacks to the events. A handler's exception may
// not cross the engine, so it is held, stops the extraction at the next
// placing, and is thrown once the engine returns.
struct TZipMaster::Callbacks {
    TZipMaster *zip;
    QString base; // with its trailing delimiter
    // Holds the first exception of a handler. While it is set, progress and message return at
    // once, and placing and commit answer 1, which tells the engine to stop.
    std::exception_ptr error;

    static void progress(void *context, int kind, const char *name, int64_t size)
    {
        auto *self = static_cast<Callbacks *>(context);
        if (self->error || !self->zip->OnProgress)
            return;
        // A kind that is neither a new entry nor a step counts as the end of the batch.
        ZipProgressKind k = ZipProgressKind::EndOfBatch;
        if (kind == UNZ_PROGRESS_NEW_ENTRY)
            k = ZipProgressKind::NewEntry;
        else if (kind == UNZ_PROGRESS_STEP)
            k = ZipProgressKind::ProgressStep;
        try {
            self->zip->OnProgress(k, QString::fromUtf8(name ? name : ""), size);
        } catch (...) {
            self->error = std::current_exception();
        }
    }
    static void message(void *context, int code, const char *text)
    {
        auto *self = static_cast<Callbacks *>(context);
        if (self->error)
            return;
        try {
            self->zip->message(code, QString::fromUtf8(text ? text : ""));
        } catch (...) {
            self->error = std::current_exception();
        }
    }
    // Answers 0 to go on and 1 to stop. The engine's paths are relative to the destination: with
    // base "/games/jk/", "gob/a.gob" is told as "/games/jk/gob/a.gob". They are decoded as file
    // system names, unlike the UTF-8 names in progress. A null `written` becomes an empty string.
    static int placing(void *context, int kind, const char *path, const char *written)
    {
        auto *self = static_cast<Callbacks *>(context);
        if (self->error)
            return 1;
        if (!self->zip->OnPlacing || !path)
            return 0;
        try {
            self->zip->OnPlacing(kind == UNZ_PLACE_FOLDER ? ZipPlaceKind::Folder : ZipPlaceKind::File,
                                 self->base + files::sys::decode(path),
                                 written ? self->base + files::sys::decode(written) : QString());
        } catch (...) {
            self->error = std::current_exception();
            return 1;
        }
        return 0;
    }
    static int commit(void *context)
    {
        auto *self = static_cast<Callbacks *>(context);
        if (self->error)
            return 1;
        if (!self->zip->OnCommit)
            return 0;
        try {
            self->zip->OnCommit();
        } catch (...) {
            self->error = std::current_exception();
            return 1;
        }
        return 0;
    }
};

// The program's folder is known only once an application object exists. Without one the list stays
// empty, and a load then reports that no engine is installed.
TZipMaster::TZipMaster()
    : Engines(QCoreApplication::instance() ? EnginesOf(QCoreApplication::applicationDirPath()) : QStringList())
{}

TZipMaster::~TZipMaster()
{
    Unload_Unz_Dll();
}

// The canonical path has its links resolved, so cleaning away ".." as text afterwards gives the
// real neighbour: "/opt/velmora/bin" leads to "/opt/velmora/lib/jk-addons/UNZDLL.DLL". A folder
// that does not exist has no canonical path and yields an empty list.
QStringList TZipMaster::EnginesOf(const QString &programDir)
{
    const QString program = QFileInfo(programDir).canonicalFilePath();
#if defined(JK_BUILD_TREE) && defined(JK_UNZDLL_BUILD_PATH)
    // Only a program of this build tree takes the engine built there; an
    // installed copy of it never reaches back into a build folder.
    const QString tree = QFileInfo(QStringLiteral(JK_BUILD_TREE)).canonicalFilePath();
    // The slash keeps a neighbour such as "/src/tree2" from passing as part of "/src/tree".
    if (!program.isEmpty() && !tree.isEmpty() && (program == tree || program.startsWith(tree + u'/')))
        return {QStringLiteral(JK_UNZDLL_BUILD_PATH)};
#endif
    if (program.isEmpty())
        return {};
    return {QDir::cleanPath(program + QStringLiteral("/../lib/jk-addons/") + engineFileName)};
}

void TZipMaster::message(int code, const QString &text)
{
    if (OnMessage)
        OnMessage(code, text);
}

// The members are set only after every check has passed, so a refused module leaves the object
// unloaded and `reason` filled.
bool TZipMaster::tryLoad(const QString &path, QString &reason)
{
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        reason = library->errorString();
        return false;
    }
    auto getApi = reinterpret_cast<UnzGetApiFn>(library->resolve(UNZ_GET_API_SYMBOL));
    const UnzApi *api = getApi ? getApi(UNZ_INTERFACE_VERSION) : nullptr;
    if (!getApi || !api || api->version != UNZ_INTERFACE_VERSION) {
        reason = getApi
                     ? QStringLiteral("the engine speaks another interface version than %1").arg(UNZ_INTERFACE_VERSION)
                     : QStringLiteral("no unzip engine interface in the module");
        // Destroying a QLibrary does not unload its module, so a refused one is unloaded by hand.
        library->unload();
        return false;
    }
    library_ = std::move(library);
    api_ = api;
    return true;
}

bool TZipMaster::Load_Unz_Dll()
{
    if (api_)
        return true;
    // Each failed candidate adds its path and reason; they are reported in one message, and only
    // when none could be used.
    QStringList failures;
    for (const QString &path : std::as_const(Engines)) {
        QString reason;
        // A relative name would be looked up in the current folder.
        if (QDir::isRelativePath(path))
            reason = QStringLiteral("not an absolute path");
        else if (!QFileInfo(path).isFile())
            reason = QStringLiteral("not found");
        else if (tryLoad(path, reason))
            return true;
        failures << path + QStringLiteral(": ") + reason;
    }
    if (failures.isEmpty())
        failures << QStringLiteral("No engine is installed with the program.");
    message(ZipMsgEngine, QStringLiteral("The unzip engine UNZDLL.DLL cannot be loaded. ") + failures.join(u"; "));
    return false;
}

void TZipMaster::Unload_Unz_Dll()
{
    if (!library_)
        return;
    // The table comes from the module, so the pointer is dropped before the module goes.
    api_ = nullptr;
    library_->unload();
    library_.reset();
}

QString TZipMaster::UnzDllPath() const
{
    return library_ ? library_->fileName() : QString();
}

QString TZipMaster::InstalledEngine() const
{
    // Makes the same path checks as Load_Unz_Dll but loads nothing, so a file found here can still
    // be refused by a load.
    for (const QString &path : Engines)
        if (QDir::isAbsolutePath(path) && QFileInfo(path).isFile())
            return path;
    return {};
}

void TZipMaster::setZipFileName(const QString &name)
{
    // Made absolute now, so a later change of the current folder does not point to another
    // archive.
    zipFileName_ = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
    readDirectory();
}

void TZipMaster::readDirectory()
{
    // Cleared first, so a failed read leaves no names of the previous archive behind.
    entryNames_.clear();
    if (zipFileName_.isEmpty())
        return;
    EngineForCall engine(*this);
    if (!engine.ok())
        return;
    ArchiveHandle archive = openArchive(api_, zipFileName_);
    if (!archive) {
        message(ZipMsgArchive, zipFileName_ + QStringLiteral(": out of memory"));
        return;
    }
    const int64_t count = api_->entry_count(archive.get());
    for (int64_t i = 0; i < count; ++i)
        entryNames_ << QString::fromUtf8(api_->entry_name(archive.get(), i));
    // Asked after the loop, so the names read before any damage are kept.
    if (api_->status(archive.get()) != UNZ_OK)
        message(ZipMsgArchive, QString::fromUtf8(api_->error_text(archive.get())));
}

int TZipMaster::Extract(const QString &destination)
{
    // Reset before the early returns, so that they do not leave the previous call's figures. The
    // argument error stands for a missing archive name or destination; later steps replace it.
    summary_ = {};
    lastResult_ = UNZ_E_ARGUMENT;
    if (zipFileName_.isEmpty()) {
        message(ZipMsgArchive, QStringLiteral("No archive name was given."));
        return 0;
    }
    if (destination.isEmpty()) {
        message(ZipMsgArchive, zipFileName_ + QStringLiteral(": no folder to extract into was given"));
        return 0;
    }
    EngineForCall engine(*this);
    if (!engine.ok()) {
        lastResult_ = ZipNoEngine;
        return 0;
    }
    const QString base = QFileInfo(destination).absoluteFilePath();

    ArchiveHandle archive = openArchive(api_, zipFileName_);
    if (!archive) {
        lastResult_ = UNZ_E_MEMORY;
        message(ZipMsgArchive, zipFileName_ + QStringLiteral(": out of memory"));
        return 0;
    }
    // The options carry bare pointers into baseBytes and patternBytes, so both must stay alive and
    // unchanged until extract returns.
    const QByteArray baseBytes = files::nativePath(base);
    std::vector<QByteArray> patternBytes;
    for (const QString &pattern : std::as_const(Patterns))
        patternBytes.push_back(pattern.toUtf8());
    std::vector<const char *> patterns;
    for (const QByteArray &pattern : patternBytes)
        patterns.push_back(pattern.constData());

    UnzExtractOptions options{};
    options.base_dir = baseBytes.constData();
    options.patterns = patterns.data();
    options.pattern_count = int(patterns.size());
    options.keep_dir_names = ExtrOptions.ExtrDirNames ? 1 : 0;
    options.overwrite = ExtrOptions.ExtrOverWrite ? 1 : 0;

    // The root folder already ends in a slash and gets no second one.
    Callbacks forward{this, base.endsWith(u'/') ? base : base + u'/', nullptr};
    // Told of placings only when someone listens: the engine then names its
    // files on this thread, which costs a little speed.
    const bool told = bool(OnPlacing);
    // Placing and commit go together: without an OnPlacing handler the engine gets neither, and
    // OnCommit is not called.
    const UnzCallbacks callbacks{&forward, &Callbacks::progress, &Callbacks::message,
                                 told ? &Callbacks::placing : nullptr, told ? &Callbacks::commit : nullptr};
    UnzSummary result{};
    lastResult_ = api_->extract(archive.get(), &options, &callbacks, &result);
    // Stored before a held exception is thrown on, so LastSummary and LastResult also describe an
    // extraction that a handler stopped.
    summary_ = {result.extracted, result.kept, result.refused, result.failed};
    if (forward.error)
        std::rethrow_exception(forward.error);
    return int(result.extracted);
}

// When the engine cannot be loaded, Load_Unz_Dll has already sent its message, and nothing is
// removed.
void TZipMaster::RemoveLeftovers(const QString &folder)
{
    EngineForCall engine(*this);
    if (engine.ok())
        api_->remove_leftovers(files::nativePath(QFileInfo(folder).absoluteFilePath()).constData());
}

} // namespace jk
