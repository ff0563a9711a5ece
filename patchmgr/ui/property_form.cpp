#include "property_form.h"

#include "resources.h"
#include "screen_fit.h"

#include "patchmgr/core/patch.h"
#include "patchmgr/grid/grid_form.h"
#include "patchmgr/grid/string_grid.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace jk::tavrin {

namespace {

// The grid as the form designer left it: a title row, "Property" at its
// natural width and "Value" stretching over the rest, rows of the heights
// its 11-pixel font gives. The fonts come from the dialog.
const char *const PropertyGridForm = R"(object PropertyGrid: TadStringGrid
  Color = clBtnFace
  ColCount = 2
  DefaultColWidth = 64
  DefaultRowHeight = 17
  FixedCols = 0
  RowCount = 6
  Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing]
  Columns = <
    item
      Ellipsis = True
      Title.Caption = 'Property'
    end
    item
      AutoExpand = True
      Ellipsis = True
      Title.Caption = 'Value'
      Width = '248'
    end>
  Highlight = clHighlight
  HighlightText = clHighlightText
  ColWidths = (
    64
    267)
  RowHeights = (
    18
    17
    17
    17
    17
    17)
end
)";

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// The two-pixel sunken border of the designed controls; the grid's free
// width and the list's column width are measured inside it.
void sunkenBorder(QFrame *frame)
{
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

void useButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    widget->setPalette(palette);
}

// Text before the first "="; a line without one has an empty key.
QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq);
}

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A key that types a character: printable text without Ctrl or Meta
// (AltGr characters count), or Backspace.
bool typesCharacter(const QKeyEvent &key)
{
    if (key.key() == Qt::Key_Backspace)
        return true;
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return !(key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

// Keys that change the memo's text by editing shortcuts.
bool editsText(const QKeyEvent &key)
{
    return key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo)
           || key.matches(QKeySequence::Redo);
}

} // namespace

const QColor TPropertyForm::ClashColour(0xc0, 0, 0);

TPropertyForm::TPropertyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("Patch Properties"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The controls keep their designed places on a page of the designed
    // size; where the screen is smaller the page scrolls.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    page->setFixedSize(DesignedSize);
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("PageScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
    setFixedSize(DesignedSize);

    nameLabel = label(page, QStringLiteral("NameLabel"), QStringLiteral("NameLabel"), QRect(8, 8, 337, 33));
    QFont nameFont(QStringLiteral("Arial"));
    nameFont.setPixelSize(NameFontHeight);
    nameFont.setBold(true);
    nameLabel->setFont(nameFont);
    QPalette maroon = nameLabel->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    nameLabel->setPalette(maroon);

    propertyGrid = new grid::TadStringGrid(page, true);
    grid::readGridForm(*propertyGrid, QString::fromUtf8(PropertyGridForm));
    propertyGrid->setGeometry(8, 52, 337, 112);
    propertyGrid->installEventFilter(this);
    sunkenBorder(propertyGrid);

    descriptionLabel = label(page, QStringLiteral("Label1"), QStringLiteral("Description:"), QRect(8, 169, 125, 13));

    descriptionMemo = new QPlainTextEdit(QStringLiteral("DescriptionMemo"), page);
    descriptionMemo->setObjectName(QStringLiteral("DescriptionMemo"));
    descriptionMemo->setGeometry(8, 185, 337, 65);
    sunkenBorder(descriptionMemo);
    descriptionMemo->setTabChangesFocus(true);
    // Read-only for every way in (Delete, the context menu's Paste), yet
    // the text can still be selected and copied.
    descriptionMemo->setReadOnly(true);
    descriptionMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    descriptionMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    useButtonFace(descriptionMemo);
    descriptionMemo->installEventFilter(this);

    filesLabel = label(page, QStringLiteral("Label2"), QStringLiteral("Files in GOB:"), QRect(8, 256, 125, 13));

    // One column as wide as the box; further items wrap into more columns
    // and the box scrolls sideways, a column at a time.
    fileList = new QListWidget(page);
    fileList->setObjectName(QStringLiteral("FileListBox"));
    fileList->setGeometry(8, 272, 257, 97);
    sunkenBorder(fileList);
    fileList->setFlow(QListView::TopToBottom);
    fileList->setWrapping(true);
    fileList->setResizeMode(QListView::Adjust);
    fileList->setUniformItemSizes(true);
    fileList->setTextElideMode(Qt::ElideNone);
    fileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fileList->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    useButtonFace(fileList);
    fileList->installEventFilter(this);

    okButton = new QPushButton(QStringLiteral("OK"), page);
    okButton->setObjectName(QStringLiteral("Button1"));
    okButton->setGeometry(272, 345, 75, 25);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    // The designed font, not the desktop's: the rows and the list's lines are
    // laid out for it, and a larger desktop font would cost the grid its
    // fifth row. It scales with the screen like every other measure here.
    // Set last, so that the grid's titles take it as a parent's font.
    setFont(dialogFont());
    fileList->setGridSize(QSize(fileList->contentsRect().width(), FileItemHeight));
}

// Where the screen's free area is smaller than the designed size (a small
// screen at scale factor 2), the dialog takes what there is and scrolls.
void TPropertyForm::fitToScreen()
{
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    QSize size = fitSize(DesignedSize, available, frameOf(*this));
    // A page that scrolls up and down needs room for the bar beside it.
    if (size.height() < DesignedSize.height())
        size = fitSize(DesignedSize + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0), available,
                       frameOf(*this))
                   .boundedTo(QSize(QWIDGETSIZE_MAX, size.height()));
    setFixedSize(size);
}

void TPropertyForm::showPatch(const patch::TPatch &patch, std::vector<QStringList> clashes)
{
    record = &patch;
    entryClashes = std::move(clashes);
    exec();
}

void TPropertyForm::fillControls()
{
    if (!record)
        return;
    fillGrid();
    descriptionMemo->setPlainText(record->Value(QStringLiteral("Description")));
    nameLabel->setText(record->Name);
    fileList->clear();
    fileList->addItems(record->Files.toStringList());
    markClashes();
}

// Entries an active patch holds too: in their own colour, the tooltip naming
// the patches. Only item colours and tips change, so the layout stays.
void TPropertyForm::markClashes()
{
    if (entryClashes.size() != size_t(fileList->count()))
        return;
    for (int i = 0; i < fileList->count(); ++i) {
        const QStringList &captions = entryClashes[size_t(i)];
        if (captions.isEmpty())
            continue;
        QListWidgetItem *item = fileList->item(i);
        item->setForeground(ClashColour);
        item->setToolTip(QStringLiteral("Also in the active patch %1").arg(captions.join(QStringLiteral("; "))));
    }
}

// One row per property line except "Name" and "Description", without gaps.
// The grid keeps at least one row under its title: a shorter grid would give
// up its title row for good.
void TPropertyForm::fillGrid()
{
    const QStringList &lines = record->Properties;
    propertyGrid->SetRowCount(qMax(int(lines.size()) + 1, 2));
    int offset = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString key = keyOf(lines[i]);
        if (key == QLatin1String("Name") || key == QLatin1String("Description")) {
            if (propertyGrid->RowCount() > 2)
                propertyGrid->SetRowCount(propertyGrid->RowCount() - 1);
            --offset;
            continue;
        }
        propertyGrid->SetCells(0, i + offset, key);
        propertyGrid->SetCells(1, i + offset, record->Value(key));
    }
    if (lines.size() + offset == 0) {
        propertyGrid->SetCells(0, 0, {});
        propertyGrid->SetCells(1, 0, {});
    }
}

bool TPropertyForm::ignoresKeyPress(QObject *sender, const QKeyEvent &key) const
{
    if (sender == descriptionMemo)
        return typesCharacter(key) || isEnter(key) || editsText(key);
    // In the list Enter is no character: it goes on to the default button.
    return sender == fileList && typesCharacter(key);
}

// Every patch opens at its top: the first property current, the memo and
// the list at their starts, and on a small screen the page at its top.
void TPropertyForm::showFromTheTop()
{
    propertyGrid->FocusCell(0, propertyGrid->FixedRows());
    propertyGrid->verticalScrollBar()->setValue(0);
    descriptionMemo->verticalScrollBar()->setValue(0);
    fileList->horizontalScrollBar()->setValue(0);
    if (auto *scroller = findChild<QScrollArea *>(QStringLiteral("PageScroller")))
        scroller->verticalScrollBar()->setValue(0);
}

void TPropertyForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        fitToScreen();
        fillControls();
        showFromTheTop();
    }
    QDialog::showEvent(event);
}

// Only OK closes the dialog: it has neither Cancel nor a close box, so
// Escape and the window manager's close do nothing.
void TPropertyForm::reject() {}

bool TPropertyForm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid does not edit, so Enter is not its key: it presses OK.
    if (watched == propertyGrid && event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent *>(event))) {
        okButton->click();
        return true;
    }
    if (event->type() == QEvent::KeyPress && ignoresKeyPress(watched, *static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace jk::tavrin
