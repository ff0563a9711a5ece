#pragma once
// One add-on CD held twice: as a folder and as an ISO 9660 image made from
// that folder, so that whatever the program does with one can be compared
// with what it does with the other.

#include "support/iso_builder.h"
#include "support/temp_tree.h"

#include <QStringList>

namespace jk::test {

struct CdPair {
    explicit CdPair(IsoNames names = IsoNames::JolietAndRockRidge);

    TempTree tree;
    QString folder; // <tree>/cd
    QString image;  // <tree>/ADDONS.iso

    // Every folder of the CD below its top ("" for the top itself, "SKINS", ...).
    static QStringList folders();
    // The same place on the folder and in the image.
    QString onDisk(const QString &relative) const;
    QString inImage(const QString &relative) const;
};

} // namespace jk::test
