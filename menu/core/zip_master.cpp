/*
 * Loads the unzip engine at run time, takes its function table and uses it to list and unpack one
 * archive. tryLoad sets library_ and api_ together and Unload_Unz_Dll clears them together, so
 * api_ alone tells whether the engine can be called. Listing and extracting both borrow the engine
 * for the call and then open the archive through an owning handle; the handle has to be closed
 * before the engine is unloaded. During extraction the engine's callbacks pass through Callbacks
 * to the event handlers.
 */
#include "zip_master.h"

#include "menu/unzdll/unzdll_api.h"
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

// Carries the function table along because close is a function of the loaded engine, so a handle
// must be gone before the module is. unique_ptr skips the deleter for null, so a failed open
// closes nothing.
struct ArchiveCloser {
    const UnzApi *api;
    void operator()(UnzArchive *archive) const { api->close(archive); }
};
using ArchiveHandle = std::unique_ptr<UnzArchive, ArchiveCloser>;

ArchiveHandle openArchive(const UnzApi *api, const QString &path)
{
    return ArchiveHandle(api->open(files::nativePath(path).constData()), ArchiveCloser{api});
}

// Loads the engine for one call when it is not loaded, and unloads it after.
class EngineForCall {
public:
    // loadedHere_ is taken before the load. Asked after a successful load it would be false, and
    // the destructor would leave the engine loaded. An engine that was loaded already stays so.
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
// not cross the engine, so it is held and thrown once the engine returns.
struct TZipMaster::Callbacks {
    TZipMaster *zip;
    std::exception_ptr error;

    static void progress(void *context, int kind, const char *name, int64_t size)
    {
        auto *self = static_cast<Callbacks *>(context);
        // Once an exception is held, later events are dropped, so the first exception is the one
        // that Extract throws again.
        if (self->error || !self->zip->OnProgress)
            return;
        // A kind that matches neither test below reaches the handler as EndOfBatch.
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
};

TZipMaster::TZipMaster() : FallbackEngines(defaultFallbackEngines()) {}

TZipMaster::~TZipMaster()
{
    Unload_Unz_Dll();
}

QStringList TZipMaster::defaultFallbackEngines()
{
    QStringList paths;
    // applicationDirPath needs an application object, so without one this candidate is left out. A
    // program in /opt/v/bin gives /opt/v/lib/jk-addons/UNZDLL.DLL after cleaning.
    if (QCoreApplication::instance())
        paths << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/jk-addons/")
                                 + engineFileName);
#ifdef JK_UNZDLL_BUILD_PATH
    paths << QStringLiteral(JK_UNZDLL_BUILD_PATH);
#endif
    return paths;
}

void TZipMaster::message(int code, const QString &text)
{
    if (OnMessage)
        OnMessage(code, text);
}

// Touches library_ and api_ only after the symbol and the version have passed, so a refused
// candidate leaves the object unchanged and the caller can try the next path with the reason in
// hand.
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
    QStringList failures;
    const QString local = files::findNameNoCase(QDir::currentPath(), engineFileName);
    if (!local.isEmpty()) {
        // An absolute path keeps the system loader from searching its own library folders for the
        // name.
        const QString path = QDir::current().absoluteFilePath(local);
        QString reason;
        if (tryLoad(path, reason))
            return true;
        failures << path + QStringLiteral(": ") + reason;
    } else {
        failures << QDir::current().absoluteFilePath(engineFileName) + QStringLiteral(": not found");
    }
    for (const QString &path : std::as_const(FallbackEngines)) {
        // A fallback that does not exist is passed over without a reason, so the final message
        // lists the current folder's file and the fallbacks that were really tried.
        if (!QFileInfo(path).isFile())
            continue;
        QString reason;
        if (tryLoad(path, reason))
            return true;
        failures << path + QStringLiteral(": ") + reason;
    }
    message(ZipMsgEngine, QStringLiteral("The unzip engine UNZDLL.DLL cannot be loaded. ") + failures.join(u"; "));
    return false;
}

void TZipMaster::Unload_Unz_Dll()
{
    if (!library_)
        return;
    // The table came from the module, so the pointer is dropped before the module goes.
    api_ = nullptr;
    library_->unload();
    library_.reset();
}

QString TZipMaster::UnzDllPath() const
{
    return library_ ? library_->fileName() : QString();
}

void TZipMaster::setZipFileName(const QString &name)
{
    // Made absolute at once because Extract changes the current folder before it opens the
    // archive; a relative name would then point somewhere else.
    zipFileName_ = name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
    readDirectory();
}

void TZipMaster::readDirectory()
{
    // Cleared before the early returns, so a failed read cannot leave the previous archive's
    // entries behind.
    entryNames_.clear();
    entrySizes_.clear();
    if (zipFileName_.isEmpty())
        return;
    // Declared before the archive handle and therefore destroyed after it: closing the archive
    // still needs the engine.
    EngineForCall engine(*this);
    if (!engine.ok())
        return;
    ArchiveHandle archive = openArchive(api_, zipFileName_);
    if (!archive) {
        message(ZipMsgArchive, zipFileName_ + QStringLiteral(": out of memory"));
        return;
    }
    const int64_t count = api_->entry_count(archive.get());
    // Names and sizes are appended in pairs, so one index serves both lists.
    for (int64_t i = 0; i < count; ++i) {
        entryNames_ << QString::fromUtf8(api_->entry_name(archive.get(), i));
        entrySizes_ << api_->entry_size(archive.get(), i);
    }
    // Asked after the loop, so entries read before the damage stay listed and the error is still
    // reported.
    if (api_->status(archive.get()) != UNZ_OK)
        message(ZipMsgArchive, QString::fromUtf8(api_->error_text(archive.get())));
}

int TZipMaster::Extract()
{
    summary_ = {};
    // Holds for the exit without an archive name; the later exits replace it.
    lastResult_ = UNZ_E_ARGUMENT;
    if (zipFileName_.isEmpty()) {
        message(ZipMsgArchive, QStringLiteral("No archive name was given."));
        return 0;
    }
    // Comes before the current folder changes below, because Load_Unz_Dll looks in the current
    // folder first.
    EngineForCall engine(*this);
    if (!engine.ok()) {
        lastResult_ = ZipNoEngine;
        return 0;
    }
    // Resolved while the old current folder still holds. With /cd current, "out" becomes /cd/out;
    // resolved after the change it would become /cd/out/out.
    QString base = ExtrBaseDir.isEmpty() ? QDir::currentPath() : QFileInfo(ExtrBaseDir).absoluteFilePath();
    if (files::directoryExists(base))
        QDir::setCurrent(base);

    ArchiveHandle archive = openArchive(api_, zipFileName_);
    if (!archive) {
        lastResult_ = UNZ_E_MEMORY;
        message(ZipMsgArchive, zipFileName_ + QStringLiteral(": out of memory"));
        return 0;
    }
    const QByteArray baseBytes = files::nativePath(base);
    std::vector<QByteArray> patternBytes;
    // patternBytes owns the UTF-8 bytes and patterns merely points into them, so both have to live
    // until extract returns. The pointers are collected in a second pass, once the owning list is
    // complete.
    for (const QString &pattern : std::as_const(FSpecArgs))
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

    Callbacks forward{this, nullptr};
    const UnzCallbacks callbacks{&forward, &Callbacks::progress, &Callbacks::message};
    UnzSummary result{};
    lastResult_ = api_->extract(archive.get(), &options, &callbacks, &result);
    // Stored before the rethrow, so LastSummary and LastResult describe this run even when a
    // handler's exception ends it.
    summary_ = {result.extracted, result.kept, result.refused, result.failed};
    if (forward.error)
        std::rethrow_exception(forward.error);
    return int(result.extracted);
}

} // namespace jk
