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
    void show(const TPatch &patch)
    {
        form.record = &patch;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // The data rows the grid shows under its title row.
    QList<Row> rows() const
    {
        QList<Row> shown;
        for (int r = 0; r + 1 < form.propertyGrid->RowCount(); ++r)
            shown.append({form.propertyGrid->Cells(0, r), form.propertyGrid->Cells(1, r)});
        return shown;
    }

    TPropertyForm form;
};

struct RecordCase {
    const char *what;
    QStringList properties;
    QList<Row> rows;
    QString memo;
};

TEST_F(PropertyFormTest, ShowsEachRecordAsItsLinesSay)
{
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
    const TPatch full = record(QStringLiteral("Full"), {"File Name=f.gob", "Type=Skin"});
    show(full);
    form.hide();
    for (const QStringList &properties : {QStringList{"Description=d", "Name=n"}, QStringList{}}) {
        const TPatch bare = record(QStringLiteral("Bare"), properties);
        show(bare);
        EXPECT_EQ(form.propertyGrid->FixedRows(), 1);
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
    // Rows are measured from the font: the title a little taller than the rest.
    const int text = QFontMetrics(grid->font()).height();
    EXPECT_GT(grid->RowHeights(0), grid->RowHeights(1));
    for (int row = 1; row < grid->RowCount(); ++row)
        EXPECT_GE(grid->RowHeights(row), text) << row;
}

// A desktop font of another size carries through to the name, the grid's
// rows and the list's lines, also when it changes while the dialog is open.
TEST_F(PropertyFormTest, MeasurementsFollowTheDesktopFontSize)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << QStringLiteral("entry%1.mat").arg(i);
    const TPatch patch = record(QStringLiteral("Gjq"), {"Author=Jo", "File Name=f.gob", "Type=Skin"}, files);
    show(patch);
    for (const double points : {6.0, 9.0, 16.0}) {
        QFont font = form.font();
        font.setPointSizeF(points);
        form.setFont(font);
        const int text = QFontMetrics(font).height();
        jk::grid::TadStringGrid *grid = form.propertyGrid;
        EXPECT_GE(grid->RowHeights(1), text) << points;
        EXPECT_LE(grid->RowHeights(1), text + 6) << points;
        EXPECT_GT(grid->RowHeights(0), grid->RowHeights(1)) << points;
        QListWidget *list = form.fileList;
        list->doItemsLayout();
        EXPECT_EQ(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), text)
            << points;
        EXPECT_NEAR(form.nameLabel->font().pointSizeF(), points * 27 / 11, 0.5) << points;
        EXPECT_GE(form.nameLabel->height(), QFontMetrics(form.nameLabel->font()).height()) << points;
    }
    // A desktop font given in pixels scales the name all the same.
    QFont pixels = form.font();
    pixels.setPixelSize(22);
    form.setFont(pixels);
    EXPECT_EQ(form.nameLabel->font().pixelSize(), 54);
}

TEST_F(PropertyFormTest, ValueColumnFillsTheFreeWidth)
{
    const TPatch few = record(QStringLiteral("Few"), {"File Name=f.gob", "Type=Skin"});
    show(few);
    jk::grid::TadStringGrid *grid = form.propertyGrid;
    EXPECT_EQ(grid->ColWidths(0), 64);
    EXPECT_EQ(grid->ColWidths(1), 267);
    EXPECT_EQ(grid->ColWidths(0) + grid->ColWidths(1) + 2, grid->ClientWidth());
    form.hide();

    // Enough rows for a vertical scroll bar: the value column gives up its width.
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Key%1=v").arg(i, 2, 10, QLatin1Char('0'));
    const TPatch many = record(QStringLiteral("Many"), lines);
    show(many);
    ASSERT_TRUE(QTest::qWaitFor([grid] { return grid->verticalScrollBar()->isVisible(); }));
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
    EXPECT_EQ(list->visualItemRect(list->item(1)).top() - first.top(), list->fontMetrics().height());
    int wrap = 1;
    while (wrap < list->count() && list->visualItemRect(list->item(wrap)).left() == first.left())
        ++wrap;
    ASSERT_LT(wrap, list->count()) << "all items in one column";
    const QRect next = list->visualItemRect(list->item(wrap));
    EXPECT_EQ(next.top(), first.top());
    EXPECT_EQ(next.left() - first.left(), list->viewport()->width());
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->horizontalScrollBar()->isVisible(); }));
}

TEST_F(PropertyFormTest, TypingInTheMemoChangesNothing)
{
    const TPatch patch = record(QStringLiteral("P"), {"Description=keep me", "File Name=f.gob", "Type=Skin"});
    show(patch);
    QPlainTextEdit *memo = form.descriptionMemo;
    memo->setFocus();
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
    EXPECT_EQ(memo->textCursor().position(), 0);
}

TEST_F(PropertyFormTest, FileListHasNoTypeAheadButEnterPressesOk)
{
    const TPatch patch = record(QStringLiteral("P"), {"File Name=f.gob", "Type=Skin"}, {"alpha.mat", "beta.mat"});
    show(patch);
    QListWidget *list = form.fileList;
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1) << "arrow keys still move";

    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(PropertyFormTest, ShowPatchRunsModallyUntilOk)
{
    const TPatch patch = record(QStringLiteral("Modal"), {"File Name=m.gob", "Type=Level"}, {"m.jkl"});
    QString shownName;
    bool wasModal = false;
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
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(form.propertyGrid, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "only OK closes the dialog";
    form.close();
    EXPECT_TRUE(form.isVisible()) << "no close box either";

    for (const auto &[key, modifiers] : {std::pair{Qt::Key_Return, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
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
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Delete, Qt::ControlModifier);
    memo->selectAll();
    QTest::keyClick(memo, Qt::Key_Delete);
    EXPECT_EQ(memo->toPlainText(), "keep me");

    // The context menu's Paste is what a mouse user reaches for.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    std::unique_ptr<QMenu> menu(memo->createStandardContextMenu());
    for (QAction *item : menu->actions())
        EXPECT_FALSE(item->objectName() == QLatin1String("edit-paste") && item->isEnabled());
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), "keep me");
    EXPECT_EQ(memo->textCursor().selectedText(), "keep me") << "the text can still be selected to copy";
}
