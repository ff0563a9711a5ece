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
    virtual void clearMemo() = 0;
    virtual void setMemoText(const QString &text) = 0;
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
    explicit FolderBrowser(BrowserView &view) : view_(view) {}

    TFileListing Listing;
    QString FileMask = QStringLiteral("#");
    QString LangExt;
    // Direction of the last column sort, shared by every column.
    bool ColumnAscending = true;

    // Description file names resolve here; the process's current folder
    // unless a caller pins it.
    QString currentFolder() const;

    // The window became active: the general description, when there is one.
    // A file that cannot be read raises only the first time in a row, so the
    // error box closing (which activates the window) cannot loop.
    void FormActivate();
    // The folder shown is now `folder` (already the current folder). Raises
    // when an existing description cannot be read; the list is then untouched.
    void DirsChange(const QString &folder);
    // The description file DirsChange loaded last; empty when none.
    QString descriptionFile() const { return descriptionFile_; }

    // Cell text for row and column (3 is the cached full path).
    QString FileListODGetItemInfo(int row, int column) const;
    void FileListODCacheHint(int first, int last);
    void FileListColumnClick(int column);
    void FileListClick();

private:
    BrowserView &view_;
    QString descriptionFile_;
    QString lastActivateFailure_;
};

} // namespace jk::menu
