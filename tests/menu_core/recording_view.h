/*
 * Takes the window's place behind a FolderBrowser: what the browser shows lands in public fields
 * that a test reads back, while the test sets focused itself to choose the row the browser is told
 * about.
 */
#pragma once
// Records what the folder handling shows, as the window would.

#include "menu/core/folder_browser.h"

namespace jk::test {

struct RecordingView : menu::BrowserView {
    QString memo;
    int count = 0;
    int focused = -1;
    bool install = false;
    int resets = 0;
    void clearDescription() override { memo.clear(); }
    void setDescription(const QString &text) override { memo = text; }
    void setItemCount(int n) override { count = n; }
    int itemCount() const override { return count; }
    void deleteAllItems() override
    {
        count = 0;
        ++resets;
    }
    int focusedRow() const override { return focused; }
    void setInstallEnabled(bool enabled) override { install = enabled; }
};

} // namespace jk::test
