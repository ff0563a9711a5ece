#pragma once
// The installer behind the browser's double click, Enter and "Installieren":
// GOB files are copied block by block into the game's EPISODE folder with
// their companion text, ZIP archives are unpacked through the zip component
// into the game folder of their category. Each row is one install in the
// game folder's journal (install_journal.h), which records every folder and
// file before it appears and keeps a backup of every file replaced, so any
// install can be undone. Widget-free: boxes go through the prompter, the
// bar and label through a ProgressSink, and pending window events are
// processed through a hook, so tests drive a whole run.

#include "menu/cd/cd_tree.h"
#include "menu/core/zip_master.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>

namespace jk {
class Prompter;
class TFileListing;
namespace files {
class StepCopy;
}
} // namespace jk

namespace jk::menu {

class InstallRecorder;

// The progress window as the installer sees it.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void showProgress() = 0;
    virtual void closeProgress() = 0;
    virtual void setLabel(const QString &text) = 0;
    virtual void setBar(int minimum, int maximum, int position) = 0;
};

enum class InstallKind { Gob, Zip, Other };

// One selected row and where it goes, fixed when the run starts.
struct InstallRow {
    QString source;   // the file in the CD folder
    QString fileName; // its name as listed
    InstallKind kind = InstallKind::Other;
    QString destination; // the folder below the game folder; empty when the row has none
    QString companion;   // a GOB's text file in the CD folder; empty when there is none
};

// What a run works on, fixed when it starts, so that a folder change or a
// re-sort while it runs cannot make it install other files or to other places.
struct InstallChoice {
    int focusedRow = -1;
    cd::CdTreePtr cd = cd::diskTree(); // where the rows' files are: the disk or a CD image
    QString cdFolder;                  // the folder the tree shows
    QString gamePath;                  // the game folder with its trailing delimiter
    QList<InstallRow> rows;            // the selected rows in ascending index order
};

// The next selected row after `start` (-1 finds the first); -1 when there is
// none or when the list has no window yet (rowCount < 0). `selected` may be
// in any order.
int GetNextItemIndex(const QList<int> &selected, int rowCount, int start);

// The choice for the rows of `listing` that are selected, listed from
// `cdFolder` of the CD `cd`, each with its destination below `gamePath` and
// its companion text found in `cdFolder`.
InstallChoice takeChoice(const TFileListing &listing, const QList<int> &selected, int focusedRow,
                         const QString &cdFolder, const QString &gamePath, const cd::CdTreePtr &cd = cd::diskTree());

// Where a ZIP goes by the word found in its CD folder's path, the first
// match in this order winning; no folder: the archive's base name.
struct ZipCategory {
    const char *word;
    const char *folder;
};
inline constexpr ZipCategory ZipCategories[] = {{"SINGLE", "EPISODE"},  {"EDITOR", "EDITOREN"}, {"ICONS", "ICONS"},
                                                {"PATCHES", "PATCHES"}, {"UTILS", "UTILS"},     {"SKINS", nullptr}};

// The four characters from the name's last "." in ASCII upper case; empty without one.
QString installExtension(const QString &fileName);
// The part of the name before its first ".".
QString installBaseName(const QString &fileName);
// The destination below gamePath for a row of this name listed in `folder`:
// EPISODE/ for GOBs and single-player ZIPs, the category folder for other
// ZIPs, the archive's base name under SKINS. Empty when the row has none.
QString destinationFor(const QString &fileName, const QString &folder, const QString &gamePath);

// A GOB's companion: the file B + ".TXT" (B the name before its first ".")
// in `cdFolder` of the CD tree, found without regard to case; empty when
// there is none.
QString companionText(const cd::CdTree &tree, const QString &fileName, const QString &cdFolder);

// The bar's position after c of size bytes: 100 div (size div c), and 100
// once c passes the size (a source that grew).
int copyPosition(qint64 size, qint64 copied);

class Installer {
public:
    Installer(Prompter &prompter, ProgressSink &progress, TZipMaster &zip);
    Installer(const Installer &) = delete;
    Installer &operator=(const Installer &) = delete;

    // Lets the window process its pending events.
    std::function<void()> pumpEvents;
    // At most one event pass per this many milliseconds during a copy or an
    // extraction; 0 for one after every block and every zip event.
    int eventInterval = 16;

    // Installs the chosen rows, each recorded in the game folder's journal
    // before anything of it is placed. Failures raise jk::Error and end the
    // run, leaving the progress window as it was; a journal that cannot be
    // written ends it before the row's first file. A request while a run is
    // in progress is ignored.
    void install(const InstallChoice &choice);
    bool running() const { return running_; }
    // The failures the last run told in its boxes: a row skipped, an empty
    // or unreadable archive, an entry the engine refused.
    int failures() const { return failures_; }

    // Copies S to T (a folder or a file) through a temporary file beside the
    // target, showing progress. S is a file of the disk or of `from`. A
    // file of the target's name in another letter case is the one replaced,
    // as Windows would. Within a run the journal keeps what is replaced.
    void copyWithProgress(const QString &source, const QString &target);
    void copyWithProgress(const cd::CdTree &from, const QString &source, const QString &target);
    // Unpacks archive A below folder D through the zip component; within a
    // run the journal records each file before it appears. An archive
    // of a CD image is first copied out beside D, where the engine can read
    // it, and that copy goes once the extraction is over, however it ends;
    // the messages name the archive in the image. A copy that cannot be made
    // (no room for it, a damaged image) is a message of its own.
    void extractZip(const QString &archive, const QString &folder);
    void extractZip(const cd::CdTree &from, const QString &archive, const QString &folder);

    void zipProgress(ZipProgressKind kind, const QString &name, qint64 size);
    void zipMessage(int code, const QString &text);

private:
    void message(const QString &text);
    void setBar(int minimum, int maximum, int position);
    void setLabel(const QString &text);
    void processEvents(bool force = false);
    // Whether it had to create the folder.
    bool makeFolder(const QString &folder);
    // Moves a copy to its end, the bar following its blocks, and finishes
    // it; the caller puts it in place. Raises the German texts naming
    // `source` or `target`.
    void runCopy(files::StepCopy &copy, const QString &source, const QString &target);
    // Whether the game disk takes an archive of a CD image copied out and
    // its declared files unpacked (in disk blocks, as the engine counts),
    // read from the archive's directory in the image before anything is
    // written; a message when it does not.
    bool fitsGameDisk(const cd::CdTree &from, const QString &archive, const QString &folder);
    // Copies an archive of a CD image to `copied`, when the disk has room for it.
    void copyOut(const cd::CdTree &from, const QString &archive, const QString &copied);
    void failure(const QString &text);

    Prompter &prompter_;
    ProgressSink &progress_;
    TZipMaster &zip_;
    bool running_ = false;
    int failures_ = 0;
    int min_ = 0, max_ = 100, pos_ = 0;
    QString label_;
    bool barKnown_ = false;
    // While an archive copied out of an image is extracted: that copy, and
    // the archive the messages name instead.
    QString copiedArchive_, shownArchive_;
    QElapsedTimer sinceEvents_;
    InstallRecorder *recorder_ = nullptr; // the row's install, while a run is at work on one
};

} // namespace jk::menu
