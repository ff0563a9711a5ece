// An engine from a later release: it knows only interface version 3.

#include "menu/unzdll/unzdll_api.h"

extern "C" __attribute__((visibility("default"))) const UnzApi *UnzGetApi(uint32_t wantedVersion)
{
    static const UnzApi api{3u, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return wantedVersion == 3u ? &api : nullptr;
}
