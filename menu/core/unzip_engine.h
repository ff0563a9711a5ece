#pragma once
// The window loads the unzip engine at start and unloads it at its end
// through this seam; the zip component answers it.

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

// The loader of the real program: the window's zip component ZipMaster1.
class ZipEngine : public UnzipEngineLoader {
public:
    TZipMaster ZipMaster1;
    void Load_Unz_Dll() override { ZipMaster1.Load_Unz_Dll(); }
    void Unload_Unz_Dll() override { ZipMaster1.Unload_Unz_Dll(); }
    TZipMaster *zipComponent() override { return &ZipMaster1; }
};

} // namespace jk::menu
