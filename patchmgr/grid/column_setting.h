#pragma once
// The description of one assignable setting of a column or its title: the
// accessors, Assign, RestoreDefaults and the form description all work
// from it, so a setting is named once.

#include "patchmgr/grid/grid_types.h"

#include <tuple>

namespace jk::grid {

// What a change tells the grid: repaint the one column, or lay out them all.
enum class Notice { Column, Layout };

template <class Owner, class T>
struct ColumnSetting {
    using Type = T;
    const char *name;             // as the form description stores it
    TadColumnValue bit;           // set while the value is assigned
    T Owner::*field;              // the value while assigned
    T (Owner::*fallback)() const; // the value while unassigned
    Notice notice;
};

// Calls f once for each setting of a table, in its order.
template <class Table, class F>
void forEachSetting(const Table &table, F &&f)
{
    std::apply([&](const auto &...setting) { (f(setting), ...); }, table);
}

} // namespace jk::grid
