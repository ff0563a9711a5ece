#pragma once
// The grid's form description: the grid, its columns and titles as a form
// designer stores them, in the text format of form_text.h. The settings come
// from their descriptions (GridSettings here, ColumnSettings and
// TitleSettings with the columns); the fonts, the columns and the sizes are
// mapped by hand. Each setting is read through its setter, so a setting the
// description holds is assigned and one it leaves out keeps following the
// grid.

#include <QString>

namespace jk::grid {

class TadStringGrid;

// Reads the description into the grid while it is in its loading state.
// A malformed description fails with jk::Error naming the line.
void readGridForm(TadStringGrid &grid, const QString &text);

} // namespace jk::grid
