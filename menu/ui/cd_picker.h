#pragma once
// Asking the player for the add-on CD when a start found none or several:
// a small chooser over the CDs found, and a folder dialog that also takes
// an ISO image. Both are German, as the program is.

#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <QTranslator>
#include <optional>

class QDialogButtonBox;
class QListWidget;

namespace jk::menu {

class CdPicker {
public:
    virtual ~CdPicker() = default;
    // One of several CDs found; nothing when the player cancels.
    virtual std::optional<QString> chooseCd(const QStringList &found) = 0;
    // A CD folder or image file, chosen in a dialog that starts in `folder`;
    // nothing when the player cancels.
    virtual std::optional<QString> browseForCd(const QString &folder) = 0;
};

// Lists the CDs found, the first one chosen; OK or a double click takes the
// one chosen.
class CdChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit CdChoiceDialog(const QStringList &found, QWidget *parent = nullptr);
    QString chosen() const;
    void setVisible(bool visible) override;

    QListWidget *list;
    QDialogButtonBox *buttons;
};

// A file dialog for a CD folder or an ISO image: a double click on a folder
// looks inside, "Öffnen" takes the folder or image chosen.
class CdFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit CdFileDialog(const QString &folder, QWidget *parent = nullptr);
    ~CdFileDialog() override;
    QString chosen() const { return chosen_; }

    void setVisible(bool visible) override;

public slots:
    void accept() override;

private:
    class GermanQt : public QTranslator {
    public:
        bool isEmpty() const override { return false; }
        QString translate(const char *context, const char *sourceText, const char *disambiguation,
                          int n) const override;
    };
    // The detail view's columns and the places beside the list, `times` /
    // `by` as wide.
    void growColumns(int times, int by);
    // Laid out, the places get the width their names ask for.
    void fitPlaces();

    GermanQt german_;
    QString chosen_;
    int scale_ = 1; // the factor it is drawn at
};

// The picker of the running program: the dialogs above, over the browser.
class QtCdPicker : public CdPicker {
public:
    std::optional<QString> chooseCd(const QStringList &found) override;
    std::optional<QString> browseForCd(const QString &folder) override;
};

} // namespace jk::menu
