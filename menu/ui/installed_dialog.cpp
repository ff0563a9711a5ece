/*
 * Shows the journal's installs as rows and removes the selected one. fill() reads the journal into
 * installs_ and builds one row for each entry in the same order, so a row's index leads back to
 * its install. After a removal the notes are shown one by one and the list is read again. The size
 * is set for the screen just before the dialog appears, and centring follows when it is shown.
 */
#include "installed_dialog.h"

#include "platform/files.h"
#include "platform/prompt.h"
#include "resources.h"
#include "screen_centre.h"
#include "window_scale.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace jk::menu {

namespace {

constexpr QSize DialogSize(560, 240);
constexpr int Margin = 8;

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in the list
    // could then press "Entfernen".
    button->setAutoDefault(false);
    return button;
}

} // namespace

InstalledDialog::InstalledDialog(const QString &gameFolder, Prompter &prompter, LeftoverSweep sweep, QWidget *parent)
    : QDialog(parent), journal_(gameFolder), prompter_(prompter), sweep_(std::move(sweep))
{
    setObjectName(QStringLiteral("InstalledDialog"));
    setWindowTitle(QStringLiteral("Installierte Add-ons"));
    setModal(true);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("List"));
    list->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Quelle"), QStringLiteral("Dateien")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    removeButton = button(QStringLiteral("Entfernen"), "Entfernen", this);
    closeButton = button(QStringLiteral("Schließen"), "Schliessen", this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(removeButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    // Needs the layout created above, because setScale() sets that layout's margins.
    setScale(1);

    connect(list, &QTreeWidget::itemSelectionChanged, this, &InstalledDialog::selectionChanged);
    connect(removeButton, &QPushButton::clicked, this, &InstalledDialog::removeSelected);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    fill();
}

void InstalledDialog::setScale(int scale)
{
    drawAtScale(*this, formFont(), scale);
    layout()->setContentsMargins(QMargins(Margin, Margin, Margin, Margin) * scale);
    // At scale 2 the dialog becomes 1120 by 480 pixels.
    resize(DialogSize * scale);
}

void InstalledDialog::setVisible(bool visible)
{
    // Drawn for the screen it opens on before it shows, so that it is
    // centred at that size.
    if (visible && !isVisible())
        setScale(ownerScale(*this));
    QDialog::setVisible(visible);
}

void InstalledDialog::showEvent(QShowEvent *event)
{
    // Runs after setVisible() has set the scaled size, which the centring depends on.
    centreOnScreen(*this);
    QDialog::showEvent(event);
}

void InstalledDialog::fill()
{
    // Read before the list is cleared: if the journal raises, the old rows and installs_ stay and
    // still match.
    installs_ = journal_.installs();
    list->clear();
    for (const InstalledAddOn &install : std::as_const(installs_)) {
        auto *item =
            new QTreeWidgetItem(list, {install.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                       files::displayName(install.source), QString::number(install.files)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(1, files::displayName(install.source));
    }
    // Selects the last row, the newest install, so that repeated removals go backwards in time.
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
    // Called directly so that the button is right even when the list is empty and no selection
    // signal comes.
    selectionChanged();
}

void InstalledDialog::selectionChanged()
{
    removeButton->setEnabled(!list->selectedItems().isEmpty());
}

void InstalledDialog::removeSelected()
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // The row's index picks the install: row 2 is installs_[2]. The id is taken now, before fill()
    // replaces both the rows and installs_.
    const int id = installs_.value(list->indexOfTopLevelItem(selected.first())).id;
    runReported(prompter_, [&] {
        // A removal can end incomplete; its notes are then shown without the closing text that
        // reports it done.
        const RemovalOutcome outcome = removeInstall(journal_, id, sweep_);
        QStringList notes = outcome.notes;
        if (outcome.complete)
            notes << removalDoneText();
        // Each note gets its own box, and the next one waits until ask() returns.
        for (const QString &note : std::as_const(notes)) {
            MessageBox box;
            box.text = note;
            box.buttons = {BoxButton::Ok};
            prompter_.ask(box);
        }
    });
    // Reported separately from the removal, so the list is read again even if the removal failed
    // partway, and a failure to read the journal gets its own error box.
    runReported(prompter_, [&] { fill(); });
}

} // namespace jk::menu
