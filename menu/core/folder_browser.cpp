/*
 * Decides what the browser window shows when the folder, the focus or the sort order changes, and
 * passes it on through BrowserView. enterFolder sets the folder, loads a description, then refills
 * and sorts Listing. The other methods address files by row number in Listing, so a new folder or
 * sort changes which file a row means. Column 3 shows the path cacheRows stored, so cacheRows has
 * to run before cellText.
 */
#include "menu/core/folder_browser.h"

#include "menu/core/browser_text.h"
#include "menu/core/cd_search.h"
#include "platform/errors.h"

#include <exception>

namespace jk::menu {

void FolderBrowser::windowActivated()
{
    if (folder_.isEmpty())
        return;
    const QString path = findDescriptionFile(*tree_, folder_, QStringLiteral("JEDI") + LangExt);
    if (path.isEmpty())
        return;
    try {
        view_.setDescription(readDescription(*tree_, path));
        lastActivateFailure_.clear();
    } catch (const Error &) {
        // The same path failed last time, so it stays quiet. Another path raises again, and a
        // successful read clears the memory.
        if (lastActivateFailure_ == path)
            return;
        lastActivateFailure_ = path;
        throw;
    }
}

void FolderBrowser::enterStartFolder()
{
    if (!isAddOnCd(*tree_, folder_, LangExt))
        enterFolder(folder_);
}

// The parameter can refer to folder_ itself, as enterStartFolder passes it, so folder_ must not be
// cleared before the assignment.
void FolderBrowser::enterFolder(const QString &folder)
{
    // The folder is shown from here on, even when its description fails.
    folder_ = folder;
    const QString name = folderName(folder);
    view_.clearDescription();
    descriptionFile_.clear();
    // A description that cannot be read (a FIFO, a device, a damaged image)
    // is refused alone: the rows are this folder's all the same, never the
    // previous folder's under this one's name.
    std::exception_ptr failure;
    try {
        const QString path =
            findDescriptionFile(*tree_, folder, QStringList{name + LangExt, QStringLiteral("JEDI") + LangExt});
        if (!path.isEmpty())
            view_.setDescription(readDescription(*tree_, path));
        // Set only after the read has succeeded, so a description that fails leaves it empty.
        descriptionFile_ = path;
    } catch (const Error &) {
        failure = std::current_exception();
    }
    FileMask = chooseFileMask(folder);
    const int count = Listing.ReadFolder(*tree_, folder, FileMask);
    view_.setItemCount(count);
    Listing.SortFiles(SortByName, true);
    if (failure)
        std::rethrow_exception(failure);
}

QString FolderBrowser::cellText(int row, int column) const
{
    if (row < 0 || row >= Listing.Count())
        return {};
    const TFileObject *item = Listing.Items(row);
    switch (column) {
    case 0: return CapitalizeName(item->FileName);
    case 1: return germanFileSize(item->FileSize);
    case 2: return fileDateText(item->FileDate);
    case 3: return item->FullPath;
    default: return {};
    }
}

void FolderBrowser::cacheRows(int first, int last)
{
    if (last < first)
        return;
    first = qMax(first, 0);
    // With an empty listing this becomes -1 and the loop does not run.
    last = qMin(last, Listing.Count() - 1);
    for (int row = first; row <= last; ++row)
        Listing.Items(row)->FullPath = Listing.GetFullPath(row);
}

void FolderBrowser::sortByColumn(int column)
{
    // The flag starts as true, so the first title clicked sorts with false. enterFolder sorts by
    // name without touching the flag, so the direction carries over from one folder to the next.
    ColumnAscending = !ColumnAscending;
    if (column >= 0 && column <= 3)
        Listing.SortFiles(quint8(column + 1), ColumnAscending);
    // Read before the deletion, which may reset it. Dropping the rows and setting the same count
    // again makes the view start afresh in the new order.
    const int count = view_.itemCount();
    view_.deleteAllItems();
    view_.setItemCount(count);
}

void FolderBrowser::showFocusedFile()
{
    const int focused = view_.focusedRow();
    if (focused < 0 || focused >= Listing.Count()) {
        view_.setInstallEnabled(false);
        return;
    }
    // Done before the description is read, so a text that raises still leaves installing enabled.
    view_.setInstallEnabled(true);
    const QString wanted = fileDescriptionName(Listing.GetFullPath(focused));
    // The CD's file system ignores case: "ROBE.TXT" serves "ROBE.txt".
    const int slash = LastCharPos(u'/', wanted);
    const QString path = findDescriptionFile(*tree_, wanted.left(slash), wanted.mid(slash));
    if (path.isEmpty()) {
        view_.clearDescription();
        view_.setDescription(QStringLiteral("Keine Beschreibung vorhanden!"));
        return;
    }
    view_.setDescription(readDescription(*tree_, path));
}

} // namespace jk::menu
