#pragma once
// A CD folder chosen as in the browser window after start-up: made the
// current folder and listed with the German descriptions.

#include "menu/core/folder_browser.h"

class QTextStream;

namespace jk::menu::cli {

class CdFolder {
public:
    CdFolder() = default;
    CdFolder(const CdFolder &) = delete;
    CdFolder &operator=(const CdFolder &) = delete;

    // Changes to `path` and lists it; false after saying why on `err`.
    bool open(const QString &path, QTextStream &err);
    int rowCount() const { return view_.count; }
    FolderBrowser &browser() { return browser_; }

private:
    // Only the row count matters here; the texts come from the listing.
    struct RowCount : BrowserView {
        int count = 0;
        void clearMemo() override {}
        void setMemoText(const QString &) override {}
        void setItemCount(int rows) override { count = rows; }
        int itemCount() const override { return count; }
        void deleteAllItems() override { count = 0; }
        int focusedRow() const override { return -1; }
        void setInstallEnabled(bool) override {}
    };
    RowCount view_;
    FolderBrowser browser_{view_};
};

} // namespace jk::menu::cli
