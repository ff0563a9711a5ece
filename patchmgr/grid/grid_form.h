#pragma once
// The grid's form description: the grid, its columns and titles stored the
// way a form designer does, in the text format of form_text.h. The settings
// come from their descriptions (GridSettings here, ColumnSettings and
// TitleSettings with the columns); the fonts, the columns and the sizes are
// mapped by hand.
//
// Each setting is written only when it differs from what the grid would
// have anyway, and read back through its setter.

#include <QString>

namespace jk::grid {

class TadStringGrid;

// Reads the description into the grid while it is in its loading state.
// A malformed description fails with jk::Error naming the line.
void readGridForm(TadStringGrid &grid, const QString &text);
QString writeGridForm(const TadStringGrid &grid);

} // namespace jk::grid
