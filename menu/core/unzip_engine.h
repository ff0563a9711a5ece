#pragma once
// The window loads the unzip engine at start and unloads it at its end
// through this seam; the zip component answers it.

namespace jk::menu {

class UnzipEngineLoader {
public:
    virtual ~UnzipEngineLoader() = default;
    // Loads "UNZDLL.DLL" from the current folder; a failure is the loader's
    // own to report.
    virtual void Load_Unz_Dll() = 0;
    // Does nothing when nothing is loaded.
    virtual void Unload_Unz_Dll() = 0;
};

} // namespace jk::menu
