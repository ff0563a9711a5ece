// The real boxes and the real file dialog: every confirmation of both
// programs passes through here, so the buttons and what closing a box
// answers are checked on real widgets.
#include "platform/qt/qt_prompter.h"
#include "support/temp_tree.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using jk::BoxButton;
using jk::BoxIcon;
using jk::QtPrompter;

// Runs `act` on the first modal widget of type T once it is shown and
// `ready` holds for it; the prompter's exec() is blocking, so the answer has
// to come from the loop. Gives up after 15 s, so that a poll left over from
// a failed test never answers the next test's dialog.
template <typename T>
void whenShown(std::function<void(T *)> act, std::function<bool(T *)> ready = {})
{
    auto *poll = new QTimer;
    QDeadlineTimer deadline(15000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, ready, deadline] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        const bool due = w && w->isVisible() && (!ready || ready(w));
        if (due || deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
        }
        if (due)
            act(w);
    });
    poll->start(10);
}

// Closes every modal widget still open after `ms`: a dialog the test could
// not answer then fails the test instead of hanging it.
class Watchdog {
public:
    explicit Watchdog(int ms)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired = true;
            for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->close();
        });
        timer_.start(ms);
    }
    bool fired = false;

private:
    QTimer timer_;
};

QPushButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

TEST(QtPrompter, ShowsTheBoxAsGivenAndAnswersTheClickedButton)
{
    struct Case {
        QString click;
        BoxButton expected;
    };
    for (const Case &c : {Case{"&Yes", BoxButton::Yes}, Case{"&No", BoxButton::No}}) {
        QString caption, text, defaultText;
        QStringList buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenShown<QMessageBox>([&](QMessageBox *box) {
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            buttonWithText(box, c.click)->click();
        });
        QtPrompter prompter;
        const BoxButton answer =
            prompter.ask({BoxIcon::Question, "Confirm", "Delete x.gob?", {BoxButton::Yes, BoxButton::No}});
        EXPECT_EQ(answer, c.expected) << c.click.toStdString();
        EXPECT_EQ(caption, "Confirm");
        EXPECT_EQ(text, "Delete x.gob?");
        EXPECT_EQ(icon, QMessageBox::Question);
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains("&Yes") && buttons.contains("&No"));
        EXPECT_EQ(defaultText, "&Yes");
    }
}

TEST(QtPrompter, ABoxClosedWithoutAButtonAnswersNone)
{
    whenShown<QMessageBox>([](QMessageBox *box) { box->reject(); });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask({BoxIcon::Question, "Confirm", "Go on?", {BoxButton::Yes, BoxButton::No}}), BoxButton::None);
}

TEST(QtPrompter, ABoxWithoutACaptionShowsNoTitle)
{
    // Qt would hand the window system the application's name for an empty
    // title, so a box without a caption gets a blank one.
    QString title = QStringLiteral("unset");
    whenShown<QMessageBox>([&](QMessageBox *box) {
        title = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
        buttonWithText(box, "OK")->click();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask({BoxIcon::None, "", "Installierung abgeschlossen!", {BoxButton::Ok}}), BoxButton::Ok);
    EXPECT_FALSE(title.isEmpty());
    EXPECT_TRUE(title.trimmed().isEmpty()) << title.toStdString();
}

TEST(QtPrompter, ErrorBoxHasOneOkButton)
{
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        buttonWithText(box, "OK")->click();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.ask(jk::errorBox("Cannot open file x.gob")), BoxButton::Ok);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{"OK"});
}

TEST(QtPrompter, TheDialogSetupSeesEveryBoxAndDialogBeforeItShows)
{
    // A program drawn larger (the menu program) sizes its boxes through it;
    // one that sets none (Tavrin) gets Qt's boxes as they are.
    jk::test::TempTree tree;
    QStringList seen;
    QtPrompter prompter;
    prompter.setDialogSetup([&](QWidget &dialog) {
        seen << QString::fromLatin1(dialog.metaObject()->className()) + (dialog.isVisible() ? " (shown)" : "");
        QFont font = dialog.font();
        font.setPixelSize(31);
        dialog.setFont(font);
    });
    int boxPixels = 0, labelPixels = 0;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        boxPixels = box->font().pixelSize();
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        labelPixels = label ? QFontInfo(label->font()).pixelSize() : 0;
        buttonWithText(box, "OK")->click();
    });
    EXPECT_EQ(prompter.ask({BoxIcon::Information, "", "Fertig", {BoxButton::Ok}}), BoxButton::Ok);
    whenShown<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(prompter.chooseFiles({"Import", "GOB Files (*.gob)|*.gob", tree.root()}), std::nullopt);
    whenShown<QInputDialog>([](QInputDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(prompter.askText({"Set", "&Name", "mine", {}}), std::nullopt);
    EXPECT_EQ(seen, (QStringList{"QMessageBox", "QFileDialog", "QInputDialog"}));
    EXPECT_EQ(boxPixels, 31);
    EXPECT_EQ(labelPixels, 31);

    QFont plainFont;
    whenShown<QMessageBox>([&](QMessageBox *box) {
        plainFont = box->font();
        buttonWithText(box, "OK")->click();
    });
    QtPrompter plain;
    plain.ask({BoxIcon::Information, "", "Fertig", {BoxButton::Ok}});
    EXPECT_EQ(plainFont, QApplication::font("QMessageBox"));
}

TEST(QtPrompter, FilterPairsBecomeQtFilters)
{
    struct Case {
        QString windows, qt;
    };
    const Case cases[] = {
        {"GOB Files (*.gob)|*.gob", "GOB Files (*.gob)"},
        {"GOB Files|*.gob", "GOB Files (*.gob)"},
        {"GOB Files (*.gob)|*.gob|All Files (*.*)|*.*", "GOB Files (*.gob);;All Files (*.*)"},
        {"", ""},
        {"Dangling label", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtPrompter::qtFilter(c.windows), c.qt) << c.windows.toStdString();
}

TEST(QtPrompter, CancelledFileDialogAnswersNothing)
{
    jk::test::TempTree tree;
    const jk::OpenFileRequest request{"Import", "GOB Files (*.gob)|*.gob", tree.root(), true, true};

    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        dialog->reject();
    });
    QtPrompter prompter;
    EXPECT_EQ(prompter.chooseFiles(request), std::nullopt);
    EXPECT_EQ(filters, QStringList{"GOB Files (*.gob)"});
}

// The names the dialog's folder view lists; the file system model fills it
// from a thread of its own, so a typed name is answered only once it is there.
QStringList listedNames(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!view || !view->model())
        return {};
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

TEST(QtPrompter, FileDialogAnswersTheTypedNames)
{
    jk::test::TempTree tree;
    tree.write("store/a.gob");
    tree.write("store/b c.gob");
    tree.mkdir("store/sub");
    const QString store = tree.path("store");
    struct Case {
        QString typed;
        bool multiple, mustExist, chooseFolder;
        QStringList expected;
    };
    const Case cases[] = {
        {"a.gob", false, true, false, {store + "/a.gob"}},
        {"\"b c.gob\" \"a.gob\"", true, true, false, {store + "/b c.gob", store + "/a.gob"}},
        {"new.gob", false, false, false, {store + "/new.gob"}},
        {"sub", false, true, true, {store + "/sub"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QStringList shown = c.chooseFolder ? QStringList{"sub"} : QStringList{"a.gob", "b c.gob", "sub"};
        bool answered = false;
        whenShown<QFileDialog>(
            [&](QFileDialog *dialog) {
                answered = true;
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(c.typed);
                static_cast<QDialog *>(dialog)->accept(); // QFileDialog hides the slot it overrides
            },
            [&](QFileDialog *dialog) {
                const QStringList listed = listedNames(dialog);
                return std::all_of(shown.begin(), shown.end(),
                                   [&](const QString &name) { return listed.contains(name); });
            });
        const Watchdog watchdog(10000);
        QtPrompter prompter;
        const auto chosen =
            prompter.chooseFiles({"Import", "GOB Files (*.gob)|*.gob", store, c.multiple, c.mustExist, c.chooseFolder});
        ASSERT_FALSE(watchdog.fired) << "the dialog was still open after 10 s, answered: " << answered;
        EXPECT_EQ(chosen, std::optional<QStringList>(c.expected));
    }
}

} // namespace
