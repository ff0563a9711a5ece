/*
 * Assignment turns to the source, whose AssignTo throws unless its class overrides it for the
 * target.
 */
#include "patchmgr/grid/persistent.h"

#include "platform/errors.h"

namespace jk::grid {

void TPersistent::Assign(const TPersistent &source)
{
    source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent &dest) const
{
    throw Error(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), dest.ClassName()));
}

} // namespace jk::grid
