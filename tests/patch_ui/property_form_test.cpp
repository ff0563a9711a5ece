/*
 * Tests the patch property dialog by showing it hand-built records and reading its widgets back. A
 * test builds a TPatch with record(), hands it to the fixture's show(), which sets the form's
 * record pointer and waits for the window, and then inspects the grid, memo, name label and file
 * list. The form keeps a pointer, so the record must outlive its showing. The widgets are filled
 * when the form is shown, which is why tests hide it between records. Besides content, the tests
 * cover fixed fonts and sizes, scroll positions, read-only editing, and which keys close the
 * dialog.
 */
#include "patchmgr/core/patch.h"
#include "patchmgr/grid/string_grid.h"
#include "patchmgr/ui/property_form.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using jk::patch::TPatch;
using jk::tavrin::TPropertyForm;
using Row = std::pair<QString, QString>;

// Properties are "Key=value" lines, taken in the order given; nothing is sorted or checked here.
TPatch record(const QString &name, const QStringList &properties, const QStringList &files = {})
{
    TPatch patch;
    patch.Name = name;
    patch.Properties = properties;
    patch.Files = files;
    return patch;
}

class PropertyFormTest : public ::testing::Test {
protected:
    // Keeps the address of patch, so pass a named record and not a temporary. The pointer is set
    // before form.show(), because showing is what reads it.
    void show(const TPatch &patch)
    {
        form.record = &patch;
        form.show();
        // A failing ASSERT leaves this helper but not the test that called it. Waiting for
        // exposure gives the geometry checks a window that is really laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // The data rows the grid shows under its title row.
    QList<Row> rows() const
    {
        QList<Row> shown;
        // RowCount() includes the title row while Cells() counts data rows from 0, so a count of 4
        // means data rows 0 to 2. Row(), RowHeights() and CellRect() count the title as row 0
        // instead.
        for (int r = 0; r + 1 < form.propertyGrid->RowCount(); ++r)
            shown.append({form.propertyGrid->Cells(0, r), form.propertyGrid->Cells(1, r)});
        return shown;
    }

    TPropertyForm form;
};

// One table entry: the property lines put in, and the grid rows and memo text they must give. The
// text in what is printed when a check fails.
struct RecordCase {
    const char *what;
    QStringList properties;
    QList<Row> rows;
    QString memo;
};

TEST_F(PropertyFormTest, ShowsEachRecordAsItsLinesSay)
{
    // Values are looked up by key and not taken from their own line: with Author=A and Author=B
    // both rows find the first match, A. Lines keyed exactly "Name" or "Description" get no row,
    // but the memo's lookup ignores case, so "description=y" is both a row and the memo's text.
    const QList<RecordCase> cases = {
        {"the example record",
         {"Author=Jo", "Description=Big level", "File Name=big.gob", "Name=Big", "Type=Level"},
         {{"Author", "Jo"}, {"File Name", "big.gob"}, {"Type", "Level"}},
         "Big level"},
        {"a repeated key shows the first value twice",
         {"Author=A", "Author=B", "File Name=a.gob", "Type=Level"},
         {{"Author", "A"}, {"Author", "A"}, {"File Name", "a.gob"}, {"Type", "Level"}},
         ""},
        {"lower-case name and description are rows; the memo still finds the description",
         {"description=y", "File Name=f.gob", "name=x", "Type=Skin"},
         {{"description", "y"}, {"File Name", "f.gob"}, {"name", "x"}, {"Type", "Skin"}},
         "y"},
        {"a line without '=' has an empty key and finds nothing",
         {"File Name=f.gob", "junk", "Type=Skin"},
         {{"File Name", "f.gob"}, {"", ""}, {"Type", "Skin"}},
         ""},
        {"the empty key finds a line that starts with '='",
         {"=odd", "File Name=f.gob", "Type=Skin", "junk"},
         {{"", "odd"}, {"File Name", "f.gob"}, {"Type", "Skin"}, {"", "odd"}},
         ""},
        {"only the first '=' splits; values keep theirs",
         {"Description=a=b", "File Name=f.gob", "Type=x=y"},
         {{"File Name", "f.gob"}, {"Type", "x=y"}},
         "a=b"},
    };
    for (const RecordCase &c : cases) {
        // The record lives for one turn of the loop, and the form is hidden at the end of that
        // turn, before the record goes away.
        const TPatch patch = record(QStringLiteral("Big"), c.properties);
        show(patch);
        EXPECT_EQ(rows(), c.rows) << c.what;
        EXPECT_EQ(form.propertyGrid->RowCount(), c.rows.size() + 1) << c.what;
        EXPECT_EQ(form.descriptionMemo->toPlainText(), c.memo) << c.what;
        EXPECT_EQ(form.nameLabel->text(), "Big") << c.what;
        form.hide();
    }
}

TEST_F(PropertyFormTest, EveryShowingReplacesThePreviousRecord)
{
    // Large, small, large again: seven rows shrink to two and grow back, so leftovers from a
    // longer record and rows missing after a shorter one would both show.
    const TPatch small =
        record(QStringLiteral("Small"), {"Description=tiny", "File Name=s.gob", "Type=Cheat"}, {"s.cog"});
    const TPatch large = record(QStringLiteral("Large"),
                                {"Author=Ann", "Date=1998", "E-Mail=ann@example.org", "File Name=l.gob", "Name=Large",
                                 "Type=Level", "Version=2", "Web=none"},
                                {"a.jkl", "b.mat", "c.3do"});
    const QList<Row> smallRows = {{"File Name", "s.gob"}, {"Type", "Cheat"}};
    const QList<Row> largeRows = {{"Author", "Ann"},      {"Date", "1998"},  {"E-Mail", "ann@example.org"},
                                  {"File Name", "l.gob"}, {"Type", "Level"}, {"Version", "2"},
                                  {"Web", "none"}};

    show(large);
    EXPECT_EQ(rows(), largeRows);
    // Spoils the memo directly, so the next showing has to write the text anew even though no
    // record caused the change.
    form.descriptionMemo->setPlainText(QStringLiteral("changed behind the dialog's back"));
    form.hide();

    show(small);
    EXPECT_EQ(rows(), smallRows);
    EXPECT_EQ(form.propertyGrid->RowCount(), 3);
    EXPECT_EQ(form.descriptionMemo->toPlainText(), "tiny");
    EXPECT_EQ(form.nameLabel->text(), "Small");
    ASSERT_EQ(form.fileList->count(), 1);
    EXPECT_EQ(form.fileList->item(0)->text(), "s.cog");
    form.hide();

    show(large);
    EXPECT_EQ(rows(), largeRows);
    // Large has no description, so the memo must be emptied and not keep "tiny" from the record
    // before.
    EXPECT_EQ(form.descriptionMemo->toPlainText(), "");
    EXPECT_EQ(form.nameLabel->text(), "Large");
    QStringList listed;
    for (int i = 0; i < form.fileList->count(); ++i)
        listed << form.fileList->item(i)->text();
    EXPECT_EQ(listed, large.Files);
}

// Records from disk always hold "Type" and "File Name"; one built without
// them must not cost the grid its title row.
TEST_F(PropertyFormTest, ARecordWithNoGridLinesKeepsTheTitleRow)
{
    // A full record goes first, so that the blank row expected below cannot still hold old values
    // unnoticed.
    const TPatch full = record(QStringLiteral("Full"), {"File Name=f.gob", "Type=Skin"});
    show(full);
    form.hide();
    // The first list has lines but none that becomes a row, the second has no lines at all; both
    // must end in the same grid.
    for (const QStringList &properties : {QStringList{"Description=d", "Name=n"}, QStringList{}}) {
        const TPatch bare = record(QStringLiteral("Bare"), properties);
        show(bare);
        EXPECT_EQ(form.propertyGrid->FixedRows(), 1);
        // The title row plus one blank row, the least the grid is cut down to.
        EXPECT_EQ(form.propertyGrid->RowCount(), 2);
        EXPECT_EQ(rows(), (QList<Row>{{"", ""}}));
        form.hide();
    }
}

TEST_F(PropertyFormTest, GridComesFromItsFormDescription)
{
    const TPatch patch = record(QStringLiteral("P"), {"Author=Jo", "File Name=f.gob", "Type=Skin"});
    show(patch);
    jk::grid::TadStringGrid *grid = form.propertyGrid;
    EXPECT_EQ(grid->objectName(), "PropertyGrid");
    ASSERT_EQ(grid->Columns()->Count(), 2);
    EXPECT_EQ(grid->Columns()->Items(0)->Title()->Caption(), "Property");
    EXPECT_EQ(grid->Columns()->Items(1)->Title()->Caption(), "Value");
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_FALSE(grid->Options() & jk::grid::goEditing);
}

// The dialog keeps its designed 11-pixel font and the rows laid out for it
// whatever the desktop's font, so that five properties fit under the
// title without a scroll bar; a sixth scrolls.
TEST_F(PropertyFormTest, DesignedFontAndRowsWhateverTheDesktopFont)
{
    // The fixture has already built the form, so the larger font set here reaches an existing
    // dialog and must still not change it.
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSizeF(16);
    QApplication::setFont(large);
    // The application font is shared by the whole test program. A destructor puts it back even
    // when an ASSERT leaves the test early.
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{desktop};

    // Seven lines but five grid rows, since Description and Name are shown elsewhere in the
    // dialog.
    QStringList five{"Author=Jo", "Date=1998", "Description=d", "File Name=f.gob", "Name=P", "Type=Skin", "Version=2"};
    const TPatch fits = record(QStringLiteral("Gjq"), five, {"a.mat", "b.mat", "c.mat"});
    show(fits);
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.propertyGrid->font().pixelSize(), 11);
    EXPECT_EQ(form.propertyGrid->TitleFont().font().pixelSize(), 11);
    EXPECT_EQ(form.descriptionMemo->font().pixelSize(), 11);
    EXPECT_EQ(form.fileList->font().pixelSize(), 11);
    // 11 pixels of character height: the whole line is taller.
    EXPECT_GT(QFontMetrics(form.font()).height(), 11);
    EXPECT_EQ(form.nameLabel->font().pixelSize(), 27);
    EXPECT_TRUE(form.nameLabel->font().bold());

    jk::grid::TadStringGrid *grid = form.propertyGrid;
    ASSERT_EQ(grid->RowCount(), 6);
    // The title is 18 pixels high and each data row 17, so the rows take 18 + 5 * 17 = 103 pixels.
    EXPECT_EQ(grid->RowHeights(0), 18);
    for (int row = 1; row < grid->RowCount(); ++row)
        EXPECT_EQ(grid->RowHeights(row), 17) << row;
    EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(grid->verticalScrollBar()->isVisible());
    // Row 5 is the last one with the title counted as row 0; its whole cell must lie inside the
    // visible area.
    const QRect lastRow = grid->CellRect(1, 5);
    EXPECT_TRUE(grid->viewport()->rect().contains(lastRow)) << lastRow.bottom() << " in " << grid->ClientHeight();
    QListWidget *list = form.fileList;
    // The distance between the tops of two neighbouring items is the height of one line in the
    // list.
    EXPECT_EQ(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), 13);
    form.hide();

    // The record made earlier holds its own copy of the list, so appending changes only the new
    // one.
    five.append("Web=none");
    const TPatch six = record(QStringLiteral("Six"), five);
    show(six);
    EXPECT_EQ(grid->RowHeights(6), 17) << "a row beyond the designed ones";
    EXPECT_GT(grid->verticalScrollBar()->maximum(), 0);
}

// Scrolled down in one patch, the dialog still opens the next (or the same
// one again) at its top.
TEST_F(PropertyFormTest, EachPatchOpensAtItsTop)
{
    QStringList lines, files;
    // The numbers are padded to two digits, Key00 to Key19, which gives twenty distinct rows, far
    // more than fit.
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Key%1=v").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 60; ++i)
        files << QStringLiteral("entry%1.mat").arg(i);
    QStringList described = lines;
    described << "Description=" + QStringList(40, QStringLiteral("a line of the description")).join(u'\n');
    const TPatch first = record(QStringLiteral("First"), described, files);
    const TPatch second = record(QStringLiteral("Second"), described, files);
    jk::grid::TadStringGrid *grid = form.propertyGrid;
    for (const TPatch *next : {&second, &second}) {
        show(first);
        // Scroll ranges are set during layout, which can come after the window is exposed. Without
        // the wait, maximum() could still be 0 and the scrolling below would do nothing.
        ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->verticalScrollBar()->maximum() > 0; }));
        // Moves the cursor as well as the scroll bar, so that the reset of Row() and Col() is
        // tested and not just the view's position.
        grid->FocusCell(1, 18);
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QScrollBar *memo = form.descriptionMemo->verticalScrollBar();
        ASSERT_TRUE(QTest::qWaitFor([memo] { return memo->maximum() > 0; }));
        memo->setValue(memo->maximum());
        // The list wraps its items into columns, so its overflow runs sideways and it is the
        // horizontal bar that must go back to 0.
        QScrollBar *list = form.fileList->horizontalScrollBar();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->maximum() > 0; }));
        list->setValue(list->maximum());
        form.hide();

        show(*next);
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0) << next->Name.toStdString();
        // Row 0 is the title, so row 1 is the first property.
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(grid->Col(), 0);
        EXPECT_EQ(memo->value(), 0);
        EXPECT_EQ(list->value(), 0);
        form.hide();
    }
}

// Neither minimise nor maximise in the caption, as becomes a dialog
// without a close box; nor may the frame resize it.
TEST_F(PropertyFormTest, CaptionOffersNoButtons)
{
    const TPatch patch = record(QStringLiteral("P"), {"File Name=f.gob", "Type=Skin"});
    show(patch);
    const Qt::WindowFlags flags = form.windowFlags();
    // Qt's window types share bits, so the type has to be masked out and compared whole; testing
    // for the Tool bits alone could be misled by another type.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "no buttons added by default";
    for (const Qt::WindowType hint :
         {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint,
          Qt::WindowSystemMenuHint, Qt::WindowFullscreenButtonHint})
        EXPECT_FALSE(flags & hint) << std::hex << int(hint);
    // Equal minimum and maximum sizes are what keep the frame from resizing the dialog.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST_F(PropertyFormTest, ValueColumnFillsTheFreeWidth)
{
    const TPatch few = record(QStringLiteral("Few"), {"File Name=f.gob", "Type=Skin"});
    show(few);
    jk::grid::TadStringGrid *grid = form.propertyGrid;
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(grid->ColWidths(1), 267);
    // 64 + 267 + 2 = 333, the full client width: the two columns leave 2 pixels that are not
    // theirs.
    EXPECT_EQ(grid->ColWidths(0) + grid->ColWidths(1) + 2, grid->ClientWidth());
    form.hide();

    // Enough rows for a vertical scroll bar: the value column gives up its width.
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Key%1=v").arg(i, 2, 10, QLatin1Char('0'));
    const TPatch many = record(QStringLiteral("Many"), lines);
    show(many);
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->verticalScrollBar()->isVisible(); }));
    // The scroll bar takes its space from the client width of 333. The first column stays at 64
    // and the same sum must still come out, so the value column alone shrinks.
    EXPECT_LT(grid->ClientWidth(), 333);
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(grid->ColWidths(0) + grid->ColWidths(1) + 2, grid->ClientWidth());
}

TEST_F(PropertyFormTest, FileListWrapsIntoColumnsAsWideAsTheBox)
{
    QStringList files;
    for (int i = 0; i < 30; ++i)
        files << QStringLiteral("entry%1.mat").arg(i);
    const TPatch patch = record(QStringLiteral("P"), {"File Name=f.gob", "Type=Skin"}, files);
    show(patch);
    QListWidget *list = form.fileList;
    ASSERT_EQ(list->count(), 30);
    const QRect first = list->visualItemRect(list->item(0));
    EXPECT_EQ(list->visualItemRect(list->item(1)).top() - first.top(), TPropertyForm::FileItemHeight);
    // Finds the first item that starts further across than item 0, which is the head of the second
    // column and also the number of items in one column.
    int wrap = 1;
    while (wrap < list->count() && list->visualItemRect(list->item(wrap)).left() == first.left())
        ++wrap;
    ASSERT_LT(wrap, list->count()) << "all items in one column";
    const QRect next = list->visualItemRect(list->item(wrap));
    EXPECT_EQ(next.top(), first.top());
    // One column is as wide as the viewport, so the box shows one column at a time and the rest is
    // reached with the horizontal bar.
    EXPECT_EQ(next.left() - first.left(), list->viewport()->width());
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->horizontalScrollBar()->isVisible(); }));
}

TEST_F(PropertyFormTest, TypingInTheMemoChangesNothing)
{
    const TPatch patch = record(QStringLiteral("P"), {"Description=keep me", "File Name=f.gob", "Type=Skin"});
    show(patch);
    QPlainTextEdit *memo = form.descriptionMemo;
    memo->setFocus();
    // With the caret at the end, Backspace has a character it could delete, and the filled
    // clipboard gives Ctrl+V something to insert; otherwise the keys would prove nothing.
    memo->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QStringLiteral("pasted"));

    QTest::keyClicks(memo, QStringLiteral("abc "));
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "keep me");
    EXPECT_TRUE(form.isVisible()) << "Enter in the memo is not the default button";

    // Moving the caret is no typing.
    QTest::keyClick(memo, Qt::Key_Home);
    // The caret goes from position 7, after "keep me", to 0, so the keys that only move it still
    // get through.
    EXPECT_EQ(memo->textCursor().position(), 0);
}

TEST_F(PropertyFormTest, FileListHasNoTypeAheadButEnterPressesOk)
{
    const TPatch patch = record(QStringLiteral("P"), {"File Name=f.gob", "Type=Skin"}, {"alpha.mat", "beta.mat"});
    show(patch);
    QListWidget *list = form.fileList;
    list->setFocus();
    list->setCurrentRow(0);
    // A list widget normally jumps to the item starting with the typed letter, which here would be
    // beta.mat in row 1.
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1) << "arrow keys still move";

    // The list leaves Return to the dialog, where it presses the default button.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(PropertyFormTest, ShowPatchRunsModallyUntilOk)
{
    const TPatch patch = record(QStringLiteral("Modal"), {"File Name=m.gob", "Type=Level"}, {"m.jkl"});
    QString shownName;
    bool wasModal = false;
    // showPatch() does not return until the dialog is closed, so the probe has to be queued
    // beforehand. It runs inside the dialog's own event loop, notes what it sees and clicks OK,
    // without which the test would hang.
    QTimer::singleShot(0, &form, [&] {
        shownName = form.nameLabel->text();
        wasModal = form.isModal() && QApplication::activeModalWidget() == &form;
        form.okButton->click();
    });
    form.showPatch(patch);
    EXPECT_EQ(form.record, &patch);
    EXPECT_EQ(shownName, "Modal");
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

} // namespace

TEST_F(PropertyFormTest, EnterInTheGridPressesOkAndEscapeDoesNotClose)
{
    const TPatch patch = record(QStringLiteral("P"), {"File Name=f.gob", "Type=Skin"});
    show(patch);
    form.propertyGrid->setFocus();
    // Sent to the form and then to the focused grid, since a key can reach the dialog directly or
    // by way of a child that passes it on.
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(form.propertyGrid, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "only OK closes the dialog";
    form.close();
    EXPECT_TRUE(form.isVisible()) << "no close box either";

    // The main Return key and the keypad's Enter are different key codes, and the latter comes
    // with the keypad modifier, so both are tried.
    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
        // Clears the result first, so that an Accepted left from the previous round cannot pass
        // for this one.
        form.setResult(QDialog::Rejected);
        show(patch);
        form.propertyGrid->setFocus();
        QTest::keyClick(form.propertyGrid, key, modifiers);
        EXPECT_FALSE(form.isVisible()) << key;
        EXPECT_EQ(form.result(), QDialog::Accepted) << key;
    }
}

TEST_F(PropertyFormTest, MemoRefusesDeleteAndTheContextMenusPaste)
{
    const TPatch patch = record(QStringLiteral("P"), {"Description=keep me", "File Name=f.gob", "Type=Skin"});
    show(patch);
    QPlainTextEdit *memo = form.descriptionMemo;
    memo->setFocus();
    // Delete removes what follows the caret, so it must stand at the start to have something to
    // remove; the later selectAll() covers deleting a selection.
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Delete, Qt::ControlModifier);
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(memo->toPlainText(), "keep me");

    // The context menu's Paste is what a mouse user reaches for.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // The caller owns the menu that this returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    // Passes when Paste is missing from the menu as well as when it is there but disabled.
    for (QAction *item : menu->actions())
        EXPECT_FALSE(item->objectName() == QLatin1String("edit-paste") && item->isEnabled());
    // Calls the slot directly, past both the key handling and the menu. The selection from
    // selectAll() still stands, so a paste that worked would replace the whole text.
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), "keep me");
    EXPECT_EQ(memo->textCursor().selectedText(), "keep me") << "the text can still be selected to copy";
}
