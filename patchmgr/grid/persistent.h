#pragma once
// Objects whose settings can be copied from one another. Assigning from an
// unrelated class fails with the conversion error the user would read.

#include <QString>

namespace jk::grid {

class TPersistent {
public:
    virtual ~TPersistent() = default;
    virtual QString ClassName() const = 0;
    // Copies from source; the default asks the source to copy itself here.
    virtual void Assign(const TPersistent &source);

protected:
    // Last resort of Assign: fails with "Cannot assign a %s to a %s".
    virtual void AssignTo(TPersistent &dest) const;
};

} // namespace jk::grid
