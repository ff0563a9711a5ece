// An engine from a later release: it knows only interface version 2.

#include "menu/unzdll/unzdll_api.h"

extern "C" __attribute__((visibility("default"))) const UnzApi *UnzGetApi(uint32_t wantedVersion)
{
    static const UnzApi api{2u, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return wantedVersion == 2u ? &api : nullptr;
}
