#pragma once
// The window asks at its start whether the unzip engine is installed, loads
// it, and unloads it at its end through this seam; the program answers it
// with the zip component.

#include "menu/core/zip_master.h"

namespace jk::menu {

class UnzipEngineLoader {
public:
    virtual ~UnzipEngineLoader() = default;
    // Whether the engine installed with the program is there; a file of its
    // name anywhere else does not count.
    virtual bool installed() const = 0;
    // Loads that engine; a failure is the loader's own to report.
    virtual void load() = 0;
    // Does nothing when nothing is loaded.
    virtual void unload() = 0;
    // The zip component behind the loader, which the installer extracts
    // with; none when the loader only stands in for one.
    virtual TZipMaster *zipComponent() { return nullptr; }
};

// The zip component behind the seam; it reports a failed load through its
// message event.
class ZipMasterLoader : public UnzipEngineLoader {
public:
    explicit ZipMasterLoader(TZipMaster &zip) : zip_(zip) {}
    bool installed() const override { return !zip_.InstalledEngine().isEmpty(); }
    void load() override { zip_.Load_Unz_Dll(); }
    void unload() override { zip_.Unload_Unz_Dll(); }
    TZipMaster *zipComponent() override { return &zip_; }

private:
    TZipMaster &zip_;
};

} // namespace jk::menu
