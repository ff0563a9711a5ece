// What the window shows about shared entries: the conflict cell's tooltip
// and the marks in the properties dialog's file list.

#include "tavrin_world.h"

#include "patchmgr/ui/main_window.h"
#include "patchmgr/ui/property_form.h"
#include "platform/sound.h"
#include "support/recording_shell.h"
#include "support/scripted_prompter.h"

#include <QHelpEvent>
#include <QListWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using jk::tavrin::MainWindow;
using jk::tavrin::TPropertyForm;

class ConflictViewTest : public jk::test::TavrinWindowTest {
protected:
    // Hub clashes with On (active, on two entries) and Off (inactive, on one).
    void hubWorld()
    {
        // The shared names differ in case between patches (a.mat and A.MAT, cog\B.COG and
        // COG\b.cog), so the expected clashes appear only when entries are compared without regard
        // to case. c.mat, off.mat and solo.cog each sit in one patch and must never be reported.
        world.patch(0, QStringLiteral("hub.gob"), "Hub", "Level", {"a.mat", "cog\\B.COG", "c.mat", "d.mat"});
        world.patch(1, QStringLiteral("on.gob"), "On", "Skin", {"A.MAT", "D.MAT"});
        world.patch(0, QStringLiteral("off.gob"), "Off", "Level", {"COG\\b.cog", "off.mat"});
        world.patch(0, QStringLiteral("solo.gob"), "Solo", "Cheat", {"solo.cog"});
    }

    // Builds the rich text the cell must hold, with each line kept unwrapped; a tooltip left as
    // plain text would not compare equal.
    static QString tip(const QString &plain) { return Qt::convertFromPlainText(plain, Qt::WhiteSpaceNoWrap); }
};

TEST_F(ConflictViewTest, HoveringTheConflictCellShowsTheSharedEntries)
{
    hubWorld();
    auto form = open();
    // The texts are the model's (its tests hold the cases); the hover shows them.
    const QRect cell = form->patchList->visualRect(this->cell(*form, rowOf(*form, "Hub"), 2));
    QHelpEvent hover(QEvent::ToolTip, cell.center(), form->patchList->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(form->patchList->viewport(), &hover);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), tip("Off: cog\\B.COG\nOn: a.mat, d.mat"));
    QToolTip::hideText();
}

TEST_F(ConflictViewTest, PropertiesMarkOnlyEntriesAnActivePatchHolds)
{
    hubWorld();
    auto form = open();
    TPropertyForm dialog(form.get());
    form->setPropertyForm(&dialog);
    const QRect listGeometry = dialog.fileList->geometry();

    struct Shown {
        QStringList names, tips;
        QList<bool> marked;
        QRect geometry;
    };
    const auto showRow = [&](const QString &caption) {
        Shown shown;
        select(*form, rowOf(*form, caption));
        QTimer::singleShot(0, &dialog, [&] {
            for (int i = 0; i < dialog.fileList->count(); ++i) {
                const QListWidgetItem *item = dialog.fileList->item(i);
                shown.names.append(item->text());
                shown.tips.append(item->toolTip());
                shown.marked.append(item->foreground().color() == TPropertyForm::ClashColour);
            }
            shown.geometry = dialog.fileList->geometry();
            dialog.accept();
        });
        form->showSelectedProperties();
        return shown;
    };

    const Shown hub = showRow("Hub");
    EXPECT_EQ(hub.names, (QStringList{"a.mat", "cog\\B.COG", "c.mat", "d.mat"}));
    EXPECT_EQ(hub.marked, (QList<bool>{true, false, false, true}));
    EXPECT_EQ(hub.tips, (QStringList{"Also in the active patch On", "", "", "Also in the active patch On"}));
    EXPECT_EQ(hub.geometry, listGeometry);

    // The active patch itself clashes only with inactive ones; the dialog is
    // reused, and nothing of the earlier marks stays.
    const Shown on = showRow("On");
    EXPECT_EQ(on.names, (QStringList{"A.MAT", "D.MAT"}));
    EXPECT_EQ(on.marked, (QList<bool>{false, false}));
    EXPECT_EQ(on.tips, (QStringList{"", ""}));
}

} // namespace
