#pragma once
// What the browser window does when the folder, the focus or the sort order
// changes, kept free of widgets: the window (or the command line) is a
// BrowserView that shows what this class decides.

#include "menu/catalogue/file_listing.h"

#include <QString>

namespace jk::menu {

// The parts of the window the folder handling touches.
class BrowserView {
public:
    virtual ~BrowserView() = default;
    virtual void clearDescription() = 0;
    virtual void setDescription(const QString &text) = 0;
    // The list's virtual row count, set without scrolling.
    virtual void setItemCount(int count) = 0;
    virtual int itemCount() const = 0;
    virtual void deleteAllItems() = 0;
    // -1 when no row has the focus.
    virtual int focusedRow() const = 0;
    virtual void setInstallEnabled(bool enabled) = 0;
};

class FolderBrowser {
public:
    // `startFolder` is the folder shown before the first change: where the
    // folder list starts. Its folders are those of `tree`: the disk's, or a
    // CD image's.
    explicit FolderBrowser(BrowserView &view, const QString &startFolder = {}, cd::CdTreePtr tree = cd::diskTree())
        : view_(view), tree_(std::move(tree)), folder_(startFolder)
    {}

    TFileListing Listing;
    QString FileMask = QStringLiteral("#");
    QString LangExt;
    // Direction of the last column sort, shared by every column.
    bool ColumnAscending = true;

    // The folder shown: description files, the listing and the installer's
    // companion texts resolve here, never against the process's current folder.
    QString folder() const { return folder_; }
    // The CD the folders belong to.
    const cd::CdTreePtr &tree() const { return tree_; }

    // The window became active: the general description of the folder
    // shown, when there is one. A file that cannot be read raises only the
    // first time in a row, so the error box closing (which activates the
    // window) cannot loop.
    void windowActivated();
    // The folder shown is now `folder`, and its files are listed. Raises,
    // after listing them, when an existing description cannot be read.
    void enterFolder(const QString &folder);
    // The window starts in the folder shown, with no folder change: a folder
    // inside a CD (one given on the command line) is listed at once, the
    // CD's own folder begins with an empty list, as its menu always has.
    void enterStartFolder();
    // The description file enterFolder loaded last; empty when none.
    QString descriptionFile() const { return descriptionFile_; }

    // Cell text for row and column (3 is the cached full path).
    QString cellText(int row, int column) const;
    // The list is about to ask for rows first to last: their full paths.
    void cacheRows(int first, int last);
    // A column title was clicked: the direction flips, then the sort.
    void sortByColumn(int column);
    // The focused row's description, and whether installing is offered.
    void showFocusedFile();

private:
    BrowserView &view_;
    cd::CdTreePtr tree_;
    QString folder_;
    QString descriptionFile_;
    QString lastActivateFailure_;
};

} // namespace jk::menu
