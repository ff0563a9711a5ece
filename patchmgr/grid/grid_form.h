#pragma once
// The grid's form description: a small text format that stores the grid,
// its columns and titles the way a form designer does, e.g.
//
//   object PropertyGrid: TadStringGrid
//     ColCount = 2
//     Options = [goFixedVertLine, goVertLine]
//     Columns = <
//       item
//         Ellipsis = True
//         Title.Caption = 'Property'
//       end>
//     ColWidths = (
//       64
//       267)
//   end
//
// Each property is written only when it differs from what the grid would
// have anyway, and read back through its setter.

#include <QString>

namespace jk::grid {

class TadStringGrid;

// Reads the description into the grid while it is in its loading state.
// A malformed description fails with jk::Error naming the line.
void readGridForm(TadStringGrid &grid, const QString &text);
QString writeGridForm(const TadStringGrid &grid);

} // namespace jk::grid
