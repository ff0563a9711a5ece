#pragma once
// A CD folder chosen as in the browser window after start-up: listed with
// the German descriptions. The folder may lie in a CD image
// ("ADDONS.iso/SKINS"). The process's current folder stays as it is.

#include "menu/core/folder_browser.h"

#include <memory>

class QTextStream;

namespace jk::menu::cli {

class CdFolder {
public:
    CdFolder() = default;
    CdFolder(const CdFolder &) = delete;
    CdFolder &operator=(const CdFolder &) = delete;

    // Lists `path` (a relative one from the current folder); false after
    // saying why on `err`. A description that cannot be read is said on
    // `err` too, and the folder listed all the same.
    bool open(const QString &path, QTextStream &err);
    bool descriptionRefused() const { return descriptionRefused_; }
    int rowCount() const { return view_.count; }
    // Only after open() succeeded.
    FolderBrowser &browser() { return *browser_; }

private:
    // Only the row count matters here; the texts come from the listing.
    struct RowCount : BrowserView {
        int count = 0;
        void clearDescription() override {}
        void setDescription(const QString &) override {}
        void setItemCount(int rows) override { count = rows; }
        int itemCount() const override { return count; }
        void deleteAllItems() override { count = 0; }
        int focusedRow() const override { return -1; }
        void setInstallEnabled(bool) override {}
    };
    RowCount view_;
    std::unique_ptr<FolderBrowser> browser_;
    bool descriptionRefused_ = false;
};

} // namespace jk::menu::cli
