#pragma once
// The patch properties dialog: one patch record shown read-only, its name in
// large type, its properties in a grid, its description and the entries of
// its archive.

#include <QColor>
#include <QDialog>
#include <QSize>
#include <QStringList>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace jk::grid {
class TadStringGrid;
}

namespace jk::patch {
class TPatch;
}

namespace jk::tavrin {

class TPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget *parent = nullptr);

    // The record to show; set before every showing. Only read, never owned.
    const patch::TPatch *record = nullptr;

    QLabel *nameLabel;
    grid::TadStringGrid *propertyGrid;
    QLabel *descriptionLabel;
    QPlainTextEdit *descriptionMemo;
    QLabel *filesLabel;
    QListWidget *fileList;
    QPushButton *okButton;

    // Per entry of `record`, the active patches that hold it too; the list
    // marks those entries. Set with `record`; no marks when it does not match
    // the record's entries.
    std::vector<QStringList> entryClashes;
    // The text colour of a marked entry.
    static const QColor ClashColour;

    // Shows the record modally, its entries marked by `clashes`.
    void showPatch(const patch::TPatch &patch, std::vector<QStringList> clashes = {});

    // Answers whether a key typed into the memo or the file list is dropped:
    // typing, Backspace and Enter change nothing in the memo, and the list
    // does no type-ahead search.
    bool ignoresKeyPress(QObject *sender, const QKeyEvent &key) const;

    // The designed size in device-independent pixels; the dialog is smaller
    // only where the screen is.
    static constexpr QSize DesignedSize{354, 377};

    // The name's type and the file list's lines, in pixels.
    static constexpr int NameFontHeight = 27;
    static constexpr int FileItemHeight = 13;

public slots:
    void fillControls();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillGrid();
    void markClashes();
    void fitToScreen();
    void showFromTheTop();
};

} // namespace jk::tavrin
