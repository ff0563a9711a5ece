#pragma once
// Holds the configuration dialog's place until the real one arrives: an
// empty modal dialog that the configuration picture opens.

#include <QDialog>

namespace jk::menu {

class ConfigStandIn : public QDialog {
    Q_OBJECT
public:
    explicit ConfigStandIn(QWidget *parent = nullptr) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Config"));
        setWindowTitle(QStringLiteral("Konfiguration"));
        setModal(true);
    }
};

} // namespace jk::menu
