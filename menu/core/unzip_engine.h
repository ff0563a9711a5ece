#pragma once
// The window loads the unzip engine at start and unloads it at its end
// through this seam; the program answers it with the zip component.

#include "menu/core/zip_master.h"

namespace jk::menu {

class UnzipEngineLoader {
public:
    virtual ~UnzipEngineLoader() = default;
    // Loads "UNZDLL.DLL" from the current folder; a failure is the loader's
    // own to report.
    virtual void Load_Unz_Dll() = 0;
    // Does nothing when nothing is loaded.
    virtual void Unload_Unz_Dll() = 0;
    // The zip component behind the loader, which the installer extracts
    // with; none when the loader only stands in for one.
    virtual TZipMaster *zipComponent() { return nullptr; }
};

// The zip component behind the seam; it reports a failed load through its
// message event.
class ZipMasterLoader : public UnzipEngineLoader {
public:
    explicit ZipMasterLoader(TZipMaster &zip) : zip_(zip) {}
    void Load_Unz_Dll() override { zip_.Load_Unz_Dll(); }
    void Unload_Unz_Dll() override { zip_.Unload_Unz_Dll(); }
    TZipMaster *zipComponent() override { return &zip_; }

private:
    TZipMaster &zip_;
};

} // namespace jk::menu
