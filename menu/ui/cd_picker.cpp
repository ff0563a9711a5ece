#include "cd_picker.h"

#include "window_scale.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace jk::menu {

namespace {

// Qt's own texts of its file dialog, in German, as no Qt translations may
// be installed.
const struct {
    const char *context, *text, *german;
} GermanTexts[] = {
    {"QFileDialog", "Look in:", "Suchen in:"},
    {"QFileDialog", "File &name:", "Datei&name:"},
    {"QFileDialog", "Files of type:", "Dateityp:"},
    {"QFileDialog", "&Open", "Ö&ffnen"},
    {"QFileDialog", "&Choose", "&Auswählen"},
    {"QFileDialog", "Back", "Zurück"},
    {"QFileDialog", "Forward", "Vor"},
    {"QFileDialog", "Parent Directory", "Übergeordneter Ordner"},
    {"QFileDialog", "Create New Folder", "Neuen Ordner erstellen"},
    {"QFileDialog", "List View", "Liste"},
    {"QFileDialog", "Detail View", "Details"},
    {"QFileDialog", "Recent Places", "Zuletzt besucht"},
    {"QFileDialog", "My Computer", "Arbeitsplatz"},
    {"QFileSystemModel", "Computer", "Computer"},
    {"QAbstractFileIconProvider", "Folder", "Ordner"},
    {"QFileSystemModel", "Name", "Name"},
    {"QFileSystemModel", "Size", "Größe"},
    {"QFileSystemModel", "Type", "Typ"},
    {"QFileSystemModel", "Date Modified", "Geändert"},
    {"QPlatformTheme", "Open", "Öffnen"},
    {"QPlatformTheme", "Cancel", "Abbrechen"},
    {"QPlatformTheme", "OK", "OK"},
};

} // namespace

QString CdFileDialog::GermanQt::translate(const char *context, const char *sourceText, const char *, int) const
{
    for (const auto &text : GermanTexts)
        if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.text) == 0)
            return QString::fromUtf8(text.german);
    return {};
}

CdChoiceDialog::CdChoiceDialog(const QStringList &found, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CdChoice"));
    setWindowTitle(QStringLiteral("Add-on CD wählen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Es wurden mehrere Add-on CDs gefunden. Welche soll geöffnet werden?")));
    list = new QListWidget(this);
    list->addItems(found);
    list->setCurrentRow(0);
    layout->addWidget(list);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

void CdChoiceDialog::setVisible(bool visible)
{
    // At the browser window's factor on this screen, before its size is taken.
    if (visible && !isVisible())
        fitToOwner(*this);
    QDialog::setVisible(visible);
}

QString CdChoiceDialog::chosen() const
{
    const QListWidgetItem *item = list->currentItem();
    return item ? item->text() : QString();
}

CdFileDialog::CdFileDialog(const QString &folder, QWidget *parent) : QFileDialog(parent)
{
    // Qt's texts turn German for as long as the dialog lives.
    QCoreApplication::installTranslator(&german_);
    setObjectName(QStringLiteral("CdFile"));
    setWindowTitle(QStringLiteral("Add-on CD oder CD-Abbild wählen"));
    // Qt's own dialog, so that the texts are German and images can be chosen.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    // Files, so that an image can be chosen; a folder is taken in accept().
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(QStringLiteral("Add-on CDs und CD-Abbilder (*.iso *.ISO)"));
    setDirectory(folder);
    // The texts now, not only once the dialog's events run.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

CdFileDialog::~CdFileDialog()
{
    // Qt keeps the widths for its next file dialog, which may be drawn at
    // another factor: it keeps them at their design size.
    growColumns(1, scale_);
    QCoreApplication::removeTranslator(&german_);
}

void CdFileDialog::setVisible(bool visible)
{
    const bool opening = visible && !isVisible() && scale_ == 1;
    if (opening) {
        const QSize design = sizeHint();
        fitToOwner(*this);
        scale_ = ownerScale(*this);
        resize(design * scale_);
        growColumns(scale_, 1);
    }
    QFileDialog::setVisible(visible);
    if (opening)
        fitPlaces();
}

void CdFileDialog::growColumns(int times, int by)
{
    // The list's columns and the places beside it have widths of their own,
    // which the font does not reach.
    if (auto *details = findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        // The least width a section may have follows the font, which is the
        // grown one still when the dialog closes: it would hold the columns
        // above their design widths, and they would grow with every dialog.
        const bool shrinking = times < by;
        if (shrinking)
            header->setMinimumSectionSize(0);
        for (int column = 0; column < header->count(); ++column)
            header->resizeSection(column, header->sectionSize(column) * times / by);
        if (shrinking)
            header->setMinimumSectionSize(-1); // from the font again
    }
    if (auto *splitter = findChild<QSplitter *>(QStringLiteral("splitter"))) {
        QList<int> sizes = splitter->sizes();
        for (int &size : sizes)
            size = size * times / by;
        splitter->setSizes(sizes);
    }
}

void CdFileDialog::fitPlaces()
{
    auto *splitter = findChild<QSplitter *>(QStringLiteral("splitter"));
    auto *places = findChild<QListView *>(QStringLiteral("sidebar"));
    if (!splitter || !places || splitter->count() != 2)
        return;
    QList<int> sizes = splitter->sizes();
    const int missing = places->sizeHintForColumn(0) + 2 * places->frameWidth() - sizes[0];
    if (missing > 0 && sizes[1] > missing) {
        sizes[0] += missing;
        sizes[1] -= missing;
        splitter->setSizes(sizes);
    }
}

void CdFileDialog::accept()
{
    // A double click still opens a folder to look inside; "Öffnen" on a
    // chosen folder takes it as the CD, as on a chosen image.
    const QString path = selectedFiles().value(0);
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        chosen_ = QFileInfo(path).absoluteFilePath();
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

std::optional<QString> QtCdPicker::chooseCd(const QStringList &found)
{
    CdChoiceDialog dialog(found);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
        return std::nullopt;
    return dialog.chosen();
}

std::optional<QString> QtCdPicker::browseForCd(const QString &folder)
{
    CdFileDialog dialog(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.chosen().isEmpty())
        return std::nullopt;
    return dialog.chosen();
}

} // namespace jk::menu
